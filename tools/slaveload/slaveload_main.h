#pragma once
// The run of the slave loader: image from the built-in copy or an Intel HEX
// file, its CRC, the port and the loader session.
#include <cstdint>
#include <string>
#include <vector>

namespace slaveload {

struct BuiltinImage {
  const uint8_t* scrambled;  // kImageSize bytes
  uint8_t mask;
};

// args: the port, optionally a HEX file. Returns the exit code.
int SlaveloadMain(const std::vector<std::string>& args, const BuiltinImage& builtin);

}  // namespace slaveload
