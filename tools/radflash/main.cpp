// Entry point of every radflash build; the build's image comes from the
// generated build_image.cpp beside it.
#include <string>
#include <vector>

#include "tools/radflash/radflash_run.h"

namespace radflash {
const FirmwareImage& BuildImage();
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return radflash::RadflashMain(args, radflash::BuildImage());
}
