// CRC-32 over a buffer, fed in pieces of any size (crc32.h).
#include "configdb/utilities/crc32.h"

#include <climits>
#include <zlib.h>

namespace configdb {

uint32_t Crc32Update(uint32_t previous, const void* bytes, std::size_t length) {
  uLong crc = previous;
  const auto* data = static_cast<const Bytef*>(bytes);
  // zlib takes lengths as uInt: feed very large buffers in pieces.
  while (length > 0) {
    const uInt piece = length > UINT_MAX ? UINT_MAX : static_cast<uInt>(length);
    crc = crc32(crc, data, piece);
    data += piece;
    length -= piece;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace configdb
