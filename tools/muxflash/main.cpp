// Entry point of every muxflash build; the build's modules and kernels come
// from the generated build_tables.cpp beside it.
#include <string>
#include <vector>

#include "tools/muxflash/muxflash_main.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  muxflash::Console console;
  return muxflash::MuxflashMain(args, muxflash::BuildFirmware(), console);
}
