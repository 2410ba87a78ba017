// fwmanage: programs the two-wire x8 RTU through its text bootloader with
// the images and scripts appended to this program's own file.
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tools/fwmanage/fwmanage_main.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return fwmanage::FwManageMain(argc > 0 ? argv[0] : "fwmanage", platform::ExecutablePath(), args);
}
