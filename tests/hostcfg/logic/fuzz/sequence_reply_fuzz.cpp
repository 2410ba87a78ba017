// Fuzz target: the reader of a host's "irrigate seq show" reply. Lines end
// at CR or LF; the first byte picks the sequence number. Whatever the lines,
// the block keeps its 16 slots and three start times, every slot names a
// valve of the list or none, and the list holds no valve twice.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hostcfg/logic/irrigation/field_text.h"
#include "hostcfg/logic/irrigation/sequence_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int number = data[0] & 15;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<hostcfg::IrrigationValve> valves;
  hostcfg::SequenceReplyReader reader(number, valves);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    reader.Take(line);
    // The same line typed into the editor's fields.
    hostcfg::ParseDayMonth(line);
    hostcfg::ParseHourMinute(line);
    hostcfg::ParseNumber(line, 1, 255);
  }
  const hostcfg::SequenceBlock& b = reader.Block();
  for (int32_t slot : b.slots)
    if (slot < -1 || slot >= static_cast<int32_t>(valves.size())) std::abort();
  for (std::size_t i = 0; i < valves.size(); ++i) {
    if (valves[i].Name().size() > hostcfg::kValveNameMax) std::abort();
    for (std::size_t j = i + 1; j < valves.size(); ++j)
      if (valves[i].SameValve(valves[j].Block())) std::abort();
  }
  for (std::size_t k = 0; k < 3; ++k)
    if (b.startSet[k] && (b.startTimes[k].hour > 23 || b.startTimes[k].minute > 59)) std::abort();
  if (b.startMonth > 12 || b.endMonth > 12 || b.startDay > 31 || b.endDay > 31) std::abort();
  return 0;
}
