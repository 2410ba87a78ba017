// Fuzz target: the readers of a data-collection unit's dump and "Crc="
// lines, each input line tried for every address of the image. A read
// line names its address, and a CRC text is four characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "unitsetup/capture/dcp_unit_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    for (unsigned offset = 0; offset < capture::kDcpImageMax; offset += capture::kDcpDumpBytes) {
      const unsigned address = capture::kDcpImageAddress + offset;
      if (capture::ParseDumpLine(line, address) && !capture::IsDumpLineFor(line, address)) std::abort();
    }
    if (auto crc = capture::ParseCrcLine(line); crc && crc->size() != 4) std::abort();
    from = end + 1;
  }
  return 0;
}
