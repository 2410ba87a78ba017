/*
 * Drives one run of the tool from start to finish. It checks the argument count and fills a
 * kImageSize image, pre-set to 0xFF, either from the HEX file or by unscrambling the built-in
 * copy. It then stores and prints the image CRC, opens the port and passes the image to
 * SlaveLoader, whose result becomes the exit code. Every failure before the session returns 1
 * after a message on standard error.
 */
#include "tools/slaveload/slaveload_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/serial_port.h"
#include "tools/slaveload/intel_hex.h"
#include "tools/slaveload/slave_image.h"
#include "tools/slaveload/slave_loader.h"

namespace slaveload {
namespace {

void Banner() {
  std::fprintf(stderr, "slaveload\n(c) Ostrana Labs 2006\nBuild: %s %s\nUsage: bootload comport\n", __DATE__, __TIME__);
}

// Fills `image` from the file; false after the error texts.
bool LoadHexFile(const std::string& name, std::vector<uint8_t>& image) {
  std::string text;
  if (!platform::ReadWholeFile(name, text)) {
    // Falls back to ENOENT when the read failed without setting errno.
    std::fprintf(stderr, "%s: %s\n", name.c_str(), std::strerror(errno ? errno : ENOENT));
    std::fprintf(stderr, "Error reading hex file\n");
    return false;
  }
  const HexReadResult r = ReadIntelHex(text, image);
  if (r.status != HexReadResult::kOk) {
    std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), r.line, r.reason.c_str());
    // A bad record checksum refuses the file: its data cannot be trusted
    // to go into the unit.
    std::fprintf(stderr, "%s", r.status == HexReadResult::kTooLong       ? "Error: hex file too long\n"
                               : r.status == HexReadResult::kBadChecksum ? "Error: bad checksum in hex file\n"
                                                                         : "Error reading hex file\n");
    return false;
  }
  // On success some data was always stored, so this prints highestAddress + 2. For example, data
  // up to 0x1BFF prints "Length: 0x1c01".
  std::printf("Length: 0x%04lx\n", r.highestAddress >= 0 ? r.highestAddress + 2 : 0L);
  return true;
}

}  // namespace

int SlaveloadMain(const std::vector<std::string>& args, const BuiltinImage& builtin) {
  // Unbuffered, so the "Page n of 112\r" progress lines appear as soon as they are written.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (args.empty() || args.size() > 2) {
    Banner();
    return 1;
  }
  // Bytes that no data record writes stay 0xFF. ReadIntelHex also needs the full size to check its
  // limits.
  std::vector<uint8_t> image(kImageSize, 0xFF);
  if (args.size() == 2) {
    if (!LoadHexFile(args[1], image)) return 1;
  } else {
    // builtin.scrambled must hold at least kImageSize bytes.
    image.assign(builtin.scrambled, builtin.scrambled + kImageSize);
    ScrambleImage(image.data(), image.size(), builtin.mask);
  }
  // The CRC is computed after either source is loaded, so it covers exactly what will be
  // programmed.
  const uint16_t crc = StoreImageCrc(image);
  std::printf("CRC: 0x%04x\n", crc);
  platform::SerialPort port;
  if (!OpenLoaderPort(port, args[0], stderr)) return 1;
  SlaveLoader loader(port, stdout, stderr);
  return loader.Run(image);
}

}  // namespace slaveload
