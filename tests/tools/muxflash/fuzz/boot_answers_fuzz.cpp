// Fuzz target: the boot-mode programmer against a target whose every answer
// is fuzz input. The first byte chooses options ("-div", "-hurry!") and how
// many questions are answered yes before a no; the rest is what the board
// sends, in the chunks of the fuzz line. Whatever it sends, the run ends
// with one of its exit codes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/fuzzline/fuzz_line.h"
#include "tools/muxflash/muxflash_main.h"

namespace {

// A small build: tiny kernels and two modules, the second in serial flash.
const muxflash::BuildTables& Tables() {
  static const std::vector<uint8_t> micro = {0xA1, 0xA2, 0xA3, 0xA4};
  static const std::vector<uint8_t> kernel = {0xB1, 0xB2};
  static const std::vector<uint8_t> first = [] {
    std::vector<uint8_t> bytes(40);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
  }();
  static const std::vector<uint8_t> second(20, 0x5A);
  static const muxflash::FirmwareModule modules[2] = {{{first.data(), first.size()}, 0},
                                                      {{second.data(), second.size()}, 0x3C0010}};
  static const muxflash::BuildTables tables = [] {
    muxflash::BuildTables t;
    t.buildName = "FuzzBuild";
    t.modules = modules;
    t.moduleCount = 2;
    for (auto& type : t.kernels) {
      for (int k = 0; k < muxflash::kKernelCount; ++k) {
        const std::vector<uint8_t>& code = k == muxflash::kMicroKernel ? micro : kernel;
        type[k] = {code.data(), code.size()};
      }
    }
    return t;
  }();
  return tables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  testsupport::FuzzLine& line = testsupport::FuzzLine::Get();
  static std::FILE* sink = std::fopen("/dev/null", "w");
  static const bool ports = ::setenv("CORVANE_PORTS", ("7=" + line.Path()).c_str(), 1) == 0;
  if (!sink || !ports) std::abort();
  const uint8_t options = data[0];
  std::vector<std::string> args = {"-port", "com7", "-speed", "115200"};
  if (options & 1) args.push_back("-div");
  if (options & 2) args.push_back("-hurry!");
  int yes = (options >> 2) & 3;
  line.Load(data + 1, size - 1);

  muxflash::Console console(sink);
  console.SetKeySource([&yes] { return yes-- > 0 ? 'y' : 'n'; });
  const int code = muxflash::MuxflashMain(args, Tables(), console);
  if (code < 0 || code > 51) std::abort();
  return 0;
}
