/*
 * Pads the image to kImageSize with 0xFF before checksumming it, and applies the XOR scrambling in
 * place.
 */
#include "tools/slaveload/slave_image.h"

#include "platform/crc16.h"

namespace slaveload {

uint16_t StoreImageCrc(std::vector<uint8_t>& image) {
  // A shorter image is padded with 0xFF and a longer one is cut, so the two CRC bytes always
  // exist.
  image.resize(kImageSize, 0xFF);
  const uint16_t crc = platform::Crc16Modbus(image.data(), kCrcOffset);
  image[kCrcOffset] = static_cast<uint8_t>(crc);
  image[kCrcOffset + 1] = static_cast<uint8_t>(crc >> 8);
  return crc;
}

void ScrambleImage(uint8_t* bytes, std::size_t size, uint8_t mask) {
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] ^ (i & 0xFF) ^ mask);
}

}  // namespace slaveload
