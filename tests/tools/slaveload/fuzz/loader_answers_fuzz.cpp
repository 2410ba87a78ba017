// Fuzz target: the page loader against a unit whose every answer is fuzz
// input: the lines while waiting for it, the echoes of pages and the page
// checksums. Whatever it sends, the run ends with exit code 0 or 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/serial_port.h"
#include "tests/support/fuzzline/fuzz_line.h"
#include "tools/slaveload/slave_image.h"
#include "tools/slaveload/slave_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  testsupport::FuzzLine& line = testsupport::FuzzLine::Get();
  static std::FILE* sink = std::fopen("/dev/null", "w");
  static std::vector<uint8_t> image = [] {
    std::vector<uint8_t> bytes(slaveload::kImageSize, 0xFF);
    for (std::size_t i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
    slaveload::StoreImageCrc(bytes);
    return bytes;
  }();
  if (!sink) std::abort();
  line.Load(data, size);
  platform::SerialPort port;
  if (!slaveload::OpenLoaderPort(port, line.Path(), sink)) std::abort();
  slaveload::SlaveLoader loader(port, sink, sink);
  const int code = loader.Run(image);
  if (code != 0 && code != 1) std::abort();
  return 0;
}
