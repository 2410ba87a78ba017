// Everything a two-wire RTU says to its monitors, line by line, through the
// status-line readers and what the monitors show of a line read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "monitor/engine/common/format_scaled.h"
#include "monitor/engine/rtu/rtu_status_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string line;
  std::size_t shown = 0;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != '\n') {
      line.push_back(static_cast<char>(data[i]));
      continue;
    }
    if (const auto s = monitor::ReadRtuStatusLine(line)) {
      shown += monitor::FormatScaled(s->lineTenths, 1).size() + monitor::FormatScaled(s->charge2Tenths, 1).size();
      shown += std::string(monitor::RtuOutputStateText(s->state1)).size();
      shown += std::string(monitor::RtuOutputStateText(s->state2)).size();
    }
    if (const auto words = monitor::ReadRtuX8OutputLine(line)) {
      for (int n = 1; n <= 16; ++n) shown += monitor::RtuX8OutputText(*words, n, (n & 1) != 0).size();
      for (int tenths : words->capacitorTenths) shown += monitor::RtuX8CapacitorText(tenths).size();
    }
    if (const auto counts = monitor::ReadRtuX8InputLine(line))
      for (int count : *counts) shown += count >= 0 && count < 256 ? 0 : 1000;  // a count is one byte
    line.clear();
  }
  if (shown > (std::size_t{1} << 40)) __builtin_trap();
  return 0;
}
