// slaveload: programs the two-wire RTU's application through its page
// loader, from the built-in image or an Intel HEX file.
#include <string>
#include <vector>

#include "tools/slaveload/slaveload_main.h"

namespace slaveload {
extern const unsigned char kBuiltinScrambled[];
extern const unsigned char kBuiltinMask;
}  // namespace slaveload

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return slaveload::SlaveloadMain(args, {slaveload::kBuiltinScrambled, slaveload::kBuiltinMask});
}
