// Fuzz target: the reader of a host's mapping "list" reply and the reader
// of a mapping file. The first byte picks the cycle and the interface;
// lines end at CR or LF. Whatever the input, every stored value obeys the
// value rule and every point name stays within its 29 characters.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hostcfg/logic/fieldbus/interface_map_file.h"
#include "hostcfg/logic/fieldbus/interface_mapping.h"

namespace {

void CheckValues(const hostcfg::MappingDirections& d, bool muxAllowed) {
  for (const hostcfg::MappingDirection& dir : d)
    for (const auto& row : dir.table->value)
      for (uint16_t v : row) {
        if (v == 0) continue;
        const int b = v / 1000, r = v % 1000;
        if (b > 8 || r > 256 || (b != 0 && !muxAllowed)) std::abort();
      }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int cycle = data[0] & 127;
  const int which = (data[0] >> 7) & 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  hostcfg::MappingTable out, in;
  std::vector<std::string> outNames = hostcfg::DefaultPointNames("Modbus Output", 256);
  std::vector<std::string> inNames = hostcfg::DefaultPointNames("Modbus Input", 256);
  hostcfg::MappingDirections d = which ? hostcfg::ParallelDirections() : hostcfg::ModbusDirections();
  d[0].table = &out;
  d[1].table = &in;
  d[0].names = &outNames;
  d[1].names = &inNames;

  hostcfg::MappingReplyReader reader({cycle, "v1.60"}, d);
  int section = 0;
  reader.BeginSection(section);
  std::size_t start = 0;
  while (start <= text.size() && section < 2) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, std::min<std::size_t>(end - start, 79));
    start = end + 1;
    const auto step = reader.Take(line);
    if (step == hostcfg::MappingReplyReader::Step::Failed) break;
    if (step == hostcfg::MappingReplyReader::Step::SectionDone && ++section < 2) reader.BeginSection(section);
    if (reader.RowsRead() > 17) std::abort();
  }
  CheckValues(d, true);

  const hostcfg::InterfaceDescriptor iface = which ? hostcfg::ParallelInterface(1) : hostcfg::ModbusInterface();
  hostcfg::ReadInterfaceMapFile(text, iface, d, {1, 0, false}, true);
  CheckValues(d, true);
  for (const auto* names : {&outNames, &inNames}) {
    if (names->size() != 256) std::abort();
    for (const std::string& n : *names)
      if (n.size() > hostcfg::kPointNameMax) std::abort();
  }
  return 0;
}
