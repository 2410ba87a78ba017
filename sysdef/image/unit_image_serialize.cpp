// The unit image in its binary form: header, part offsets, the parts of the
// kind, each padded to an even offset, and the CRC over everything after
// the first six bytes.
#include <algorithm>
#include <bit>

#include "platform/crc16.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_image.h"

namespace sysdef {

namespace {

// Writes little-endian into the fixed image buffer. Bytes past its end are dropped but still
// advance the position and set the overflow flag, so the caller checks once after writing
// everything.
class ImageWriter {
public:
  explicit ImageWriter(std::array<uint8_t, kImageBufferSize>& buffer) : buffer_(buffer) {}
  void Put8(int value) {
    if (at_ < buffer_.size())
      buffer_[at_] = static_cast<uint8_t>(value);
    else
      overflow_ = true;
    ++at_;
  }
  void Put16(int value) {  // little-endian
    Put8(value & 0xFF);
    Put8((value >> 8) & 0xFF);
  }
  // Patches two reserved bytes without moving the position. Ignored when they would fall outside
  // the buffer.
  void PutAt16(std::size_t at, int value) {
    if (at + 1 < buffer_.size()) {
      buffer_[at] = static_cast<uint8_t>(value & 0xFF);
      buffer_[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
  }
  void PadToEven() {
    if (at_ % 2) Put8(0);
  }
  std::size_t Position() const { return at_; }
  bool Overflowed() const { return overflow_; }

private:
  std::array<uint8_t, kImageBufferSize>& buffer_;
  std::size_t at_ = 0;
  bool overflow_ = false;
};

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Writes the 12-byte header with L and CRC as zeros and reserves one offset slot per part. It then
// writes each part the kind's mask selects, in mask-bit order, recording each part's start in the
// next slot. L and the CRC are patched in last. Returns the total length, or -1 for an unknown
// kind or an overflow.
int SystemCompiler::SerializeUnitImage(const UnitRecord& record, int kind, int tag) {
  if (kind < 0 || kind >= kImageKindCount) return -1;
  const uint8_t mask = kImagePartMasks[kind];
  // Kind 1's mask 0x3B gives 5 parts: card slots, I/O entries, bit table, stream and value mask,
  // with no parameter entries.
  const int parts = std::popcount(mask);
  compile.imageOptionWord = kImageOptionWord;
  compile.imageBuffer.fill(0);
  ImageWriter out(compile.imageBuffer);
  out.Put8(kind);
  out.Put8(tag);
  out.Put16(0);  // L
  out.Put16(0);  // CRC
  out.Put16(record.valueImageSize);
  out.Put16(compile.imageOptionWord);
  out.Put8(record.bitAreaSize);
  out.Put8(parts);
  const std::size_t offsetsAt = out.Position();
  for (int i = 0; i < parts; ++i) out.Put16(0);

  int part = 0;
  for (uint8_t bit = 1; bit < 0x40; bit = static_cast<uint8_t>(bit << 1)) {
    if (!(mask & bit)) continue;
    out.PutAt16(offsetsAt + 2 * static_cast<std::size_t>(part++), static_cast<int>(out.Position()));
    switch (bit) {
      case kPartCardSlots:
        for (const CardSlot& card : record.cards) {
          out.Put8(card.ioCount);
          out.Put8(card.firstIo);
          out.Put8(card.cardKind);
          out.Put8(card.variant);
          out.Put8(card.firstBitParameter);
        }
        break;
      case kPartIoEntries:
        for (const IoEntry& io : record.ioEntries) {
          out.Put8(io.parameterCount);
          out.Put8(io.firstParameter);
          out.Put8(io.ioClass);
          out.Put8(io.ioType);
          out.Put8(io.valueOffset);
          // Option bit 0 makes each I/O entry 6 bytes instead of 5.
          if (compile.imageOptionWord & 1) out.Put8(io.variableSize);
        }
        break;
      case kPartParameters:
        for (const ParameterEntry& p : record.parameterEntries) {
          out.Put8(p.descriptor);
          out.Put8(p.size);
          out.Put8(p.valueOffset);
          out.Put8(0);
        }
        break;
      case kPartBitTable:
        for (uint8_t b : record.bitTable) out.Put8(b);
        break;
      case kPartStream:
        for (uint8_t b : record.declarationStream) out.Put8(b);
        break;
      case kPartValueMask:
        for (std::size_t i = 0; i < record.valueMaskLength && i < record.valueMask.size(); ++i)
          out.Put8(record.valueMask[i]);
        break;
    }
    out.PadToEven();
  }
  if (out.Overflowed()) return -1;
  // L leaves out kind, tag, L and CRC, and the CRC covers exactly the bytes L counts. A 140-byte
  // image has L 134 and returns 140.
  const auto length = static_cast<int>(out.Position()) - 6;
  out.PutAt16(2, length);
  out.PutAt16(4, platform::Crc16Modbus(compile.imageBuffer.data() + 6, static_cast<std::size_t>(length)));
  return length + 6;
}

// Gets the part count from the kind byte and the part's start from the offset table. A part ends
// where the next one starts.
const uint8_t* GetImagePart(const uint8_t* image, std::size_t size, int index, int* length) {
  if (!image || size < kImageHeaderSize || image[0] >= kImageKindCount) return nullptr;
  const int parts = std::popcount(kImagePartMasks[image[0]]);
  if (index < 0 || index >= parts || size < kImageHeaderSize + 2 * static_cast<std::size_t>(parts)) return nullptr;
  const int offset = Read16(image + kImageHeaderSize + 2 * index);
  const int end = index + 1 < parts ? Read16(image + kImageHeaderSize + 2 * (index + 1)) : Read16(image + 2) + 4;
  if (static_cast<std::size_t>(offset) > size || static_cast<std::size_t>(end) > size) return nullptr;
  // The last part reads two bytes short of the image's end: an empty one
  // (a unit without values has no mask) has no bytes rather than fewer.
  if (index + 1 < parts && end < offset) return nullptr;
  // A last part starting past L + 4 gets length 0 instead of failing.
  if (length) *length = std::max(end - offset, 0);
  return image + offset;
}

}  // namespace sysdef
