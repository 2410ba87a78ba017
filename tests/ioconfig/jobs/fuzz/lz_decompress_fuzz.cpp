// Fuzz target: the archive decoder on arbitrary streams must stay inside its
// buffers and answer with a count within the limit or limit + 1; a stream
// made by the compressor must decode back to its input.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ioconfig/jobs/lz77.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace ioconfig;
  if (size == 0) return 0;
  const std::size_t limit = data[0] * 16u;
  std::vector<uint8_t> out(limit);
  const std::size_t n = LzDecompress(data + 1, out.data(), size - 1, limit);
  if (n > limit + 1) std::abort();

  std::vector<uint8_t> packed(LzWorstCaseSize(size));
  // The compressor's work memory (256 KiB and more) is kept from input to
  // input: setting it up anew each time cost more than the codec's own work.
  static std::vector<int32_t> work;
  if (work.size() < LzFastWorkEntries(size)) work.resize(LzFastWorkEntries(size));
  const std::size_t packedSize = LzCompressFast(data, packed.data(), size, work.data());
  if (packedSize > packed.size()) std::abort();
  std::vector<uint8_t> back(size);
  if (LzDecompress(packed.data(), back.data(), packedSize, size) != size || back != std::vector<uint8_t>(data, data + size))
    std::abort();
  return 0;
}
