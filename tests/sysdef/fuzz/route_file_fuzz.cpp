// Fuzz target: the route file reader on arbitrary file contents over a few
// units. Every read ends with a known result; a failed read leaves an empty
// route table and a good one a table whose entries and slots agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "sysdef/model/system_compiler.h"
#include "tests/sysdef/fuzz/fuzz_input.h"

namespace {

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
  std::FILE* file = OpenInput(data, size);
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
