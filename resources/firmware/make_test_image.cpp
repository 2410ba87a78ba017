// Writes a TEST image for a programmer build: a readable label saying it is
// not firmware, then deterministic pseudo-random bytes up to the size asked
// for. Builds embed these when no folder of real images was configured, so
// every build and test works without the maker's data.
//
//   make_test_image <output file> <size in bytes> <label>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_test_image <output> <size> <label>\n");
    return 2;
  }
  const std::string label = argv[3];
  char* end = nullptr;
  const unsigned long size = std::strtoul(argv[2], &end, 0);
  if (end == argv[2] || *end != '\0' || size > 16UL * 1024 * 1024) {
    std::fprintf(stderr, "make_test_image: bad size %s\n", argv[2]);
    return 2;
  }
  std::string header = "CORVANE TEST IMAGE - NOT FIRMWARE - " + label + "\n";
  std::vector<unsigned char> bytes(size);
  // FNV-1a of the label seeds an xorshift generator: different builds get
  // different bytes, and the same build always the same ones.
  uint32_t state = 2166136261u;
  for (unsigned char c : label) state = (state ^ c) * 16777619u;
  if (state == 0) state = 1;
  for (unsigned long i = 0; i < size; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes[i] = i < header.size() ? static_cast<unsigned char>(header[i]) : static_cast<unsigned char>(state >> 11);
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "make_test_image: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
