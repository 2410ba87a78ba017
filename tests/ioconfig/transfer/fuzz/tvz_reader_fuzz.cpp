// Fuzz target: an archive from outside, unpacked and, when it unpacks,
// replayed into an in-memory database; neither may read or write outside
// its buffers, and a text that unpacks must match its CRC's size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ioconfig/transfer/archive/tvz_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace ioconfig;
  const std::string archive(reinterpret_cast<const char*>(data), size);
  std::string text;
  const int code = UnpackTvz(archive, text);
  if (code != kTvzOk && code != kTvzBadData && code != kTvzBadSize) std::abort();
  if (code != kTvzOk && !text.empty()) std::abort();
  // The bytes themselves as a text, too: the replay's shape check and
  // authorizer face any line.
  const int replay = ReplayTvzText(code == kTvzOk ? text : archive, ":memory:");
  if (replay != kTvzOk && replay != kTvzBadData) std::abort();
  return 0;
}
