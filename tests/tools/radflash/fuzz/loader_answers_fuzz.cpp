// Fuzz target: a whole radflash run against a bootstrap loader whose every
// answer is fuzz input: synchronisation bytes, acknowledgements, data frames
// with their checksums, the loader's information block. The first byte
// chooses the actions, the rest comes in the chunks of the fuzz line;
// whatever the loader sends, the run ends with exit code 0 or 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/fuzzline/fuzz_line.h"
#include "tools/radflash/radflash_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  testsupport::FuzzLine& line = testsupport::FuzzLine::Get();
  static const bool ports = ::setenv("CORVANE_PORTS", ("7=" + line.Path()).c_str(), 1) == 0;
  // Two small segments: one that crosses into the upper 64 KiB and the
  // vector area that holds the password.
  static const std::vector<uint8_t> low = [] {
    std::vector<uint8_t> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    return bytes;
  }();
  static const std::vector<uint8_t> vectors(64, 0x24);
  static const radflash::FirmwareImage image = [] {
    radflash::FirmwareImage i;
    i.buildName = "FuzzBuild";
    i.segments[0] = {0xFF80, low.data(), low.size()};
    i.segments[1] = {0xFFC0, vectors.data(), vectors.size()};
    return i;
  }();
  if (!ports) std::abort();
  // The action letters of the command line, as the first byte picks them.
  static const char* const kActions[] = {"", "+epvr", "+aepv", "-verify", "+ecpv", "+fpv", "+uepv", "+e"};
  std::vector<std::string> args = {"-port", "com7"};
  if (const char* actions = kActions[data[0] & 7]; *actions) args.push_back(actions);
  if (data[0] & 8) args.insert(args.end(), {"-speed", "38400"});
  line.Load(data + 1, size - 1);
  const int code = radflash::RadflashMain(args, image);
  if (code != 0 && code != 1) std::abort();
  return 0;
}
