// Fuzz target of the Intel HEX reader: whatever the text, it stays inside
// the image, never writes the CRC bytes and names a line when it refuses.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/slaveload/intel_hex.h"
#include "tools/slaveload/slave_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> image(slaveload::kImageSize, 0xFF);
  const slaveload::HexReadResult r = slaveload::ReadIntelHex(text, image);
  if (image.size() != slaveload::kImageSize) std::abort();
  if (image[slaveload::kCrcOffset] != 0xFF || image[slaveload::kCrcOffset + 1] != 0xFF) std::abort();
  if (r.status == slaveload::HexReadResult::kOk) {
    if (r.highestAddress >= static_cast<long>(slaveload::kCrcOffset)) std::abort();
  } else if (r.line < 1 || r.reason.empty()) {
    std::abort();
  }
  return 0;
}
