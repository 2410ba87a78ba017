// The frames that carry unit images and values over the link, and the packing
// of a unit's values (unit_frames.h).
#include "sysdef/image/unit_frames.h"

#include <algorithm>
#include <bit>

#include "devicelink/link/binary_frame.h"
#include "devicelink/link/link_session.h"
#include "platform/crc16.h"

namespace sysdef {

namespace {

// A short frame's length byte carries the payload size plus 63, so the payload is capped at 192
// bytes to keep that byte in range.
constexpr std::size_t kMaxShortPayload = 255 - 63;

// The CRC covers the bytes from `from` to the end and is appended low byte first.
void PutCrc(std::vector<uint8_t>& out, std::size_t from) {
  const uint16_t crc = platform::Crc16Modbus(out.data() + from, out.size() - from);
  out.push_back(static_cast<uint8_t>(crc & 0xFF));
  out.push_back(static_cast<uint8_t>(crc >> 8));
}

// Byte by byte: the optimiser's bounds warnings misread a vector assigned
// from a brace list and then grown.
void AppendHeadAndPayload(std::vector<uint8_t>& frame, std::span<const uint8_t> head, std::span<const uint8_t> payload) {
  frame.reserve(head.size() + payload.size() + 2);
  for (uint8_t byte : head) frame.push_back(byte);
  for (uint8_t byte : payload) frame.push_back(byte);
}

}  // namespace

// The acknowledged head is start, type, a sequence byte left 0, and a big-endian 16-bit length.
// The CRC starts at the length, so the sequence byte can be filled in at send time without redoing
// it. An oversized payload gives an empty frame.
std::vector<uint8_t> BuildUnitFrame(std::span<const uint8_t> payload, bool acknowledged) {
  std::vector<uint8_t> frame;
  if (acknowledged) {
    if (payload.size() > 0xFFFF) return frame;
    const uint8_t head[] = {kFrameStart, kAcknowledgedFrame, 0x00, static_cast<uint8_t>(payload.size() >> 8),
                            static_cast<uint8_t>(payload.size() & 0xFF)};
    AppendHeadAndPayload(frame, head, payload);
    PutCrc(frame, 3);
    return frame;
  }
  if (payload.size() > kMaxShortPayload) return frame;
  // Byte 0 temporarily holds the whole frame size. For a 10-byte payload the frame is 3 + 10 + 2 =
  // 15 bytes, and SendShortFrame checks that 15 before putting the start byte there. The CRC
  // covers the length byte and the payload.
  const uint8_t head[] = {0, kShortFrame, static_cast<uint8_t>(payload.size() + 63)};
  AppendHeadAndPayload(frame, head, payload);
  PutCrc(frame, 2);
  frame[0] = static_cast<uint8_t>(frame.size());
  return frame;
}

devicelink::LinkResult SendAcknowledgedFrame(devicelink::LinkSession& link, std::vector<uint8_t> frame) {
  // An empty frame, which an oversized payload produces, is refused. Each send takes a new
  // sequence number.
  if (frame.size() < 3) return devicelink::LinkResult::Refused;
  frame[2] = devicelink::CommsNextSeq();
  return link.WriteBytes(frame.data(), frame.size());
}

devicelink::LinkResult SendShortFrame(devicelink::LinkSession& link, std::vector<uint8_t> frame) {
  // Only a frame built by BuildUnitFrame(…, false), still carrying its own size in byte 0, is
  // sent.
  if (frame.empty() || frame[0] != frame.size()) return devicelink::LinkResult::Refused;
  frame[0] = kFrameStart;
  return link.WriteBytes(frame.data(), frame.size());
}

// The transfer's first byte is its type. Each chunk starts with kChunkMoreFollows while data
// remains after it, and the last chunk starts with the type. With kChunkData + 1 data bytes, two
// chunks go out. A transfer holding only the type still sends one chunk, because of the do-while.
devicelink::LinkResult SendImageChunks(devicelink::LinkSession& link, std::span<const uint8_t> transfer) {
  if (transfer.empty()) return devicelink::LinkResult::Ok;
  const uint8_t type = transfer[0];
  std::span<const uint8_t> data = transfer.subspan(1);
  std::vector<uint8_t> chunk;
  do {
    const std::size_t n = std::min(data.size(), kChunkData);
    chunk.assign(1, n < data.size() ? kChunkMoreFollows : type);
    chunk.insert(chunk.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    const devicelink::LinkResult sent = SendShortFrame(link, BuildUnitFrame(chunk, false));
    if (sent != devicelink::LinkResult::Ok) return sent;
    data = data.subspan(n);
  } while (!data.empty());
  return devicelink::LinkResult::Ok;
}

// For each group of 64 bytes, one byte marks which of its 8-byte runs exist; then one byte per run
// marks which of its bytes exist. For 70 bytes this gives groups 0xFF, 0x01, then eight runs of
// 0xFF and a last run of 0x3F, followed by the data.
std::vector<uint8_t> BuildMaskBlock(std::span<const uint8_t> data) {
  const std::size_t groups = (data.size() + 63) / 64;
  const std::size_t runs = (data.size() + 7) / 8;
  std::vector<uint8_t> block = {kOccupancyBlockType, static_cast<uint8_t>(groups)};
  for (std::size_t g = 0; g < groups; ++g) {
    const std::size_t rest = data.size() - g * 64;
    block.push_back(rest >= 64 ? 0xFF : static_cast<uint8_t>((1u << ((rest + 7) / 8)) - 1));
  }
  for (std::size_t r = 0; r < runs; ++r) {
    const std::size_t rest = data.size() - r * 8;
    block.push_back(rest >= 8 ? 0xFF : static_cast<uint8_t>((1u << rest) - 1));
  }
  block.insert(block.end(), data.begin(), data.end());
  return block;
}

// Selector s picks value bytes 8s to 8s+7. A selector's highest set bit must fall inside `values`:
// selector 3 with value 0x05 needs 27 values. A rejected call returns 0 and leaves `out`
// unchanged.
std::size_t PackUnitValues(std::span<const uint8_t> selectors, std::span<const uint8_t> values,
                           std::vector<uint8_t>& out, unsigned passMask) {
  if (selectors.empty() || values.empty()) return 0;
  // Each selector's bits must name value bytes there are.
  for (std::size_t s = 0; s < selectors.size(); ++s)
    if (selectors[s] != 0 && 8 * s + static_cast<std::size_t>(std::bit_width(selectors[s])) > values.size()) return 0;

  // One bitmap byte per group of 8 selectors. Leading all-zero groups are
  // left out and counted; the bitmap bytes end at the last non-zero one (a
  // last, incomplete group counts only when it is not zero).
  std::vector<uint8_t> bitmaps((selectors.size() + 7) / 8, 0);
  // Example: non-zero selectors at 9 and 20 give bitmaps[1] = 0x02 and bitmaps[2] = 0x10. With one
  // group skipped and two kept, the header is 0x12.
  for (std::size_t s = 0; s < selectors.size(); ++s)
    if (selectors[s] != 0) bitmaps[s / 8] = static_cast<uint8_t>(bitmaps[s / 8] | 1u << (s % 8));
  std::size_t skipped = 0;
  while (skipped < bitmaps.size() && bitmaps[skipped] == 0) ++skipped;
  std::size_t end = bitmaps.size();
  while (end > skipped && bitmaps[end - 1] == 0) --end;
  // A unit reads at most 8 positions: a longer form would be misread.
  if (skipped + (end - skipped) > static_cast<std::size_t>(kPackedPositions)) return 0;

  const std::size_t start = out.size();
  // Mask bit 1 writes the header and the bitmaps, bit 2 the non-zero selectors, and bit 4 the
  // selected value bytes. The return value counts the bytes appended.
  if (passMask & 1) {
    out.push_back(static_cast<uint8_t>(skipped << 4 | (end - skipped)));
    out.insert(out.end(), bitmaps.begin() + static_cast<std::ptrdiff_t>(skipped),
               bitmaps.begin() + static_cast<std::ptrdiff_t>(end));
  }
  if (passMask & 2)
    for (uint8_t s : selectors)
      if (s != 0) out.push_back(s);
  if (passMask & 4) {
    for (std::size_t s = 0; s < selectors.size(); ++s)
      for (unsigned t = 0; t < 8; ++t)
        if (selectors[s] & (1u << t)) out.push_back(values[8 * s + t]);
  }
  return out.size() - start;
}

// A header of 0 means the header is the first packed byte. The bitmaps, selectors and values are
// all checked to be present before anything is written. Returns 0 on malformed input and 1
// otherwise.
int UnpackUnitValues(std::span<uint8_t> out, std::span<const uint8_t> packed, uint8_t header, std::size_t limit) {
  std::size_t at = 0;
  if (header == 0) {
    if (packed.empty()) return 0;
    header = packed[at++];
  }
  const unsigned skip = header >> 4;
  const unsigned count = header & 0x0F;
  if (skip + count > kPackedPositions) return 0;
  if (packed.size() < at + count) return 0;
  const std::span<const uint8_t> bitmaps = packed.subspan(at, count);
  std::size_t selectorCount = 0;
  for (uint8_t b : bitmaps) selectorCount += static_cast<std::size_t>(std::popcount(b));
  if (packed.size() < at + count + selectorCount) return 0;
  const std::span<const uint8_t> selectors = packed.subspan(at + count, selectorCount);
  std::size_t valueCount = 0;
  for (uint8_t s : selectors) valueCount += static_cast<std::size_t>(std::popcount(s));
  if (packed.size() < at + count + selectorCount + valueCount) return 0;
  const uint8_t* value = packed.data() + at + count + selectorCount;

  limit = std::min(limit, out.size());
  std::size_t selector = 0;
  for (std::size_t g = 0; g < count; ++g) {
    for (unsigned u = 0; u < 8; ++u) {
      if (!(bitmaps[g] & (1u << u))) continue;
      const uint8_t bits = selectors[selector++];
      for (unsigned t = 0; t < 8; ++t) {
        if (!(bits & (1u << t))) continue;
        // This inverts the packing: selector (g+skip)*8+u picks value 8·selector+t. Bytes at or
        // past `limit` are still consumed, so the later values stay aligned.
        const std::size_t index = (g + skip) * 64 + u * 8 + t;
        const uint8_t byte = *value++;
        if (index < limit) out[index] = byte;
      }
    }
  }
  return 1;
}

// Selectors sit in the value image at twice its size, and the values in its first `size` bytes.
// With no room for them, or a size of 0, the frame carries only the three head bytes.
std::vector<uint8_t> BuildUnitValuesFrame(const UnitRecord& record, uint8_t unitId) {
  std::vector<uint8_t> payload = {kValuesMessage, record.networkId, unitId};
  const std::size_t size = record.valueImageSize;
  const std::size_t marksAt = 2 * size;
  if (record.valueImage.size() >= marksAt + record.valueMaskLength && size > 0) {
    const std::span<const uint8_t> image(record.valueImage);
    PackUnitValues(image.subspan(marksAt, record.valueMaskLength), image.first(size), payload);
  }
  return BuildUnitFrame(payload, true);
}

}  // namespace sysdef
