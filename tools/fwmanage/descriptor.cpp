/*
 * Converts a 64-byte descriptor to and from its fields: name in bytes 0 to 31, signatures or
 * actions in 32 to 47, then creation time, version, flags, length and magic from offset 48.
 * Decoding fills both views of the shared 16 bytes; encoding writes the view the magic selects.
 * All integers are little-endian.
 */
#include "tools/fwmanage/descriptor.h"

#include <algorithm>
#include <cstring>

namespace fwmanage {
namespace {

// Low byte first.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

Descriptor DecodeDescriptor(const uint8_t* bytes) {
  Descriptor d;
  // The name may lack its terminator in a damaged file; never read past it.
  const void* nul = std::memchr(bytes, 0, kNameSize);
  // Without a NUL in the 32 bytes, only 31 are taken, the most encoding can write.
  const std::size_t nameLength = nul ? static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - bytes) : kNameSize - 1;
  d.name.assign(reinterpret_cast<const char*>(bytes), nameLength);
  for (int i = 0; i < 8; ++i) d.signatures[i] = Get16(bytes + 32 + 2 * i);
  // The same 16 bytes are copied raw, so actions keep their byte order.
  std::memcpy(d.actions.data(), bytes + 32, 16);
  d.created = Get32(bytes + 48);
  d.version = Get16(bytes + 52);
  d.flags = Get16(bytes + 54);
  d.length = Get32(bytes + 56);
  d.magic = Get32(bytes + 60);
  return d;
}

std::array<uint8_t, kDescriptorSize> EncodeDescriptor(const Descriptor& d) {
  std::array<uint8_t, kDescriptorSize> out{};
  // out starts zeroed, so the name is NUL-padded and byte 31 always stays zero.
  std::memcpy(out.data(), d.name.data(), std::min(d.name.size(), kNameSize - 1));
  // Only the script magic writes the action bytes; every other descriptor writes its signatures.
  if (d.magic == kScriptMagic) {
    std::memcpy(out.data() + 32, d.actions.data(), 16);
  } else {
    for (int i = 0; i < 8; ++i) Put16(out.data() + 32 + 2 * i, d.signatures[i]);
  }
  Put32(out.data() + 48, d.created);
  Put16(out.data() + 52, d.version);
  Put16(out.data() + 54, d.flags);
  Put32(out.data() + 56, d.length);
  Put32(out.data() + 60, d.magic);
  return out;
}

}  // namespace fwmanage
