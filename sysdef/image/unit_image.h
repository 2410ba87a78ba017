#pragma once
// The unit image: a unit's cards, I/Os, bit table, declaration stream and
// preset mask in the binary form hosts and units take, and the one-byte
// encoding of value offsets it uses.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sysdef {

// Every image the system builds is of kind 1; the tag says whether it was
// built at load or again for a capture or a unit.
constexpr int kImageKindUnit = 1;
constexpr int kImageTagLoad = 2;
constexpr int kImageTagResend = 1;
constexpr int kImageKindCount = 5;
// The parts each kind carries, by mask bit: card slots, I/O entries,
// parameter entries, bit table, declaration stream, value mask.
constexpr uint8_t kImagePartMasks[kImageKindCount] = {0x03, 0x3B, 0x0C, 0x03, 0x05};
constexpr uint8_t kPartCardSlots = 0x01;
constexpr uint8_t kPartIoEntries = 0x02;
constexpr uint8_t kPartParameters = 0x04;
constexpr uint8_t kPartBitTable = 0x08;
constexpr uint8_t kPartStream = 0x10;
constexpr uint8_t kPartValueMask = 0x20;

// Header: kind, tag, L (u16), CRC (u16), value image size (u16), option
// word (u16), bit area size, part count, then the part offsets (u16).
constexpr std::size_t kImageHeaderSize = 12;

constexpr int kMaxValueOffset = 510;
constexpr int kMaxBitAreaBytes = 32;
constexpr int kMaxUnitIos = 64;
constexpr int kMaxUnitParameters = 257;

// Offsets 0..510, all even, in one byte: below 256 as they are, above as
// offset - 255 (odd).
constexpr uint8_t EncodeImageOffset(int offset) {
  return static_cast<uint8_t>(offset < 256 ? offset : offset - 255);
}
constexpr int DecodeImageOffset(uint8_t byte) { return (byte & 1) ? byte + 255 : byte; }

// The bit area in front of a unit's values: the groups 8..255 and then
// 0..7, each taking whole bytes for its bits; the bytes of groups whose
// number has bit 2 set are preset by the host.
struct BitArea {
  std::array<int, 256> groupStart{};  // first byte of each group
  std::vector<uint8_t> presetBytes;   // per byte in use: 1 preset
  int usedBytes = 0;
  int size = 0;  // rounded up to even
};
BitArea LayOutBitArea(const std::array<int, 256>& bitsPerGroup);

// The address and length of part `index` of an image of at least `size`
// bytes; the last part runs to L + 4 (0 bytes when it is empty). Null for an
// index outside the kind's parts, and for a part whose offsets do not lie
// inside the image.
const uint8_t* GetImagePart(const uint8_t* image, std::size_t size, int index, int* length);

}  // namespace sysdef
