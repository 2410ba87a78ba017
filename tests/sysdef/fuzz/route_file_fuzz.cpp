// Fuzz target: the route file reader on arbitrary file contents over a few
// units. Every read ends with a known result; a failed read leaves an empty
// route table and a good one a table whose entries and slots agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "sysdef/system_compiler.h"

namespace {

// Names the broken expectation before stopping.
#define Check(condition)                                              \
  do {                                                                \
    if (!(condition)) {                                               \
      std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                   \
    }                                                                 \
  } while (false)

const std::set<int> kCodes = {0,    -249, -251, -252, -253, -254, -255, -256,
                              -257, -258, -259, -261, -262};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  sysdef::SystemCompiler model;
  for (const char* esn : {"7420000000000012", "7420000000000013", "7690000000030012", "7420000000000001",
                          "7420000000000002", "7420000000000003"}) {
    model.units.emplace_back();
    model.units.back().esnText = esn;
  }
  static const uint8_t kEmpty[1] = {0};
  std::FILE* file = fmemopen(const_cast<uint8_t*>(size ? data : kEmpty), size ? size : 1, "rb");
  Check(file != nullptr);
  if (size == 0) std::fgetc(file);
  const int rc = model.ReadRouteStream(file, "fuzz_route.rte");
  std::fclose(file);
  Check(kCodes.count(rc) == 1);

  const sysdef::RouteTable& route = model.route;
  Check(route.entryCount >= 0 && route.entryCount <= sysdef::kRouteSlots);
  if (rc < 0) {
    Check(route.entryCount == 0 && route.groupMask == 0 && route.cycle == sysdef::kDefaultCycle);
    for (uint8_t s : route.slots) Check(s == sysdef::kSlotFree);
    return 0;
  }
  for (int i = 0; i < route.entryCount; ++i) {
    const sysdef::RouteEntry& e = route.entries[static_cast<std::size_t>(i)];
    Check(e.unitIndex < model.units.size());
    Check(e.routeNumber != 0 && route.slots[e.slot] == e.routeNumber);
    Check(route.groups[e.slot / 8u] != sysdef::kGroupFree);
  }
  return 0;
}
