#pragma once
// The bytes that carry unit images and unit values over the link: the
// acknowledged frame (a values message, a capture request), the short frame
// and the chunked image transfer built on it, the occupancy block of an
// image, and the packed form of a unit's values. The dialogs that talk to
// units own the exchanges (timing, replies, retries); this owns the bytes.
// CRCs are CRC-16/MODBUS from 0xFFFF, low byte first; lengths big-endian.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "devicelink/link/link_session.h"
#include "sysdef/model/system_records.h"

namespace sysdef {

constexpr uint8_t kFrameStart = 0x1F;
constexpr uint8_t kAcknowledgedFrame = 0xD8;
constexpr uint8_t kShortFrame = 0xD1;
constexpr uint8_t kChunkMoreFollows = 52;  // the type of every chunk but a transfer's last
constexpr std::size_t kChunkData = 28;
constexpr uint8_t kOccupancyBlockType = 53;
constexpr uint8_t kValuesMessage = 0xB0;
// A packed form covers value images of up to 8 x 64 bytes.
constexpr int kPackedPositions = 8;

// With `acknowledged`: 0x1F, 0xD8, a sequence byte of 0 (the sender fills
// it), the payload's length, the payload and the CRC over length and
// payload. Without: the short frame 0x1F, 0xD1, c + 63, the c payload
// bytes and the CRC over c + 63 and the payload, returned as c + 5 bytes
// whose byte 0 holds that length in place of 0x1F. An empty vector for a
// payload no frame can carry (short frames take up to 192 bytes).
std::vector<uint8_t> BuildUnitFrame(std::span<const uint8_t> payload, bool acknowledged);

// Sends an acknowledged frame with the link's next sequence number.
devicelink::LinkResult SendAcknowledgedFrame(devicelink::LinkSession& link, std::vector<uint8_t> frame);
// Sends a short frame as BuildUnitFrame returned it.
devicelink::LinkResult SendShortFrame(devicelink::LinkSession& link, std::vector<uint8_t> frame);

// Sends `transfer` (its type byte, then the data) in short frames of at
// most 28 data bytes: each carries the type 52 while more follows and the
// transfer's own type last. Stops at the first write that fails.
devicelink::LinkResult SendImageChunks(devicelink::LinkSession& link, std::span<const uint8_t> transfer);

// Type 53, G = ceil(n / 64), G group bytes, one byte per 8-byte run, then
// the n data bytes.
std::vector<uint8_t> BuildMaskBlock(std::span<const uint8_t> data);

// Packs the value bytes the selectors mark (selector s bit t: value byte
// 8s + t). Pass mask bit 0 writes the header and bitmap bytes, bit 1 the
// selectors, bit 2 the values; callers pass 7. Returns the bytes appended
// to `out`; 0 without selectors or values, or when the selectors reach past
// what a packed form can address (8 positions of 64 bytes) or past the
// values.
std::size_t PackUnitValues(std::span<const uint8_t> selectors, std::span<const uint8_t> values,
                           std::vector<uint8_t>& out, unsigned passMask = 7);

// Reads a packed form from `packed` (bytes from a unit): its header is the
// first byte when `header` is 0, else `header` itself. Stores each carried
// value byte at its index in `out` when the index is below `limit` (and
// `out`'s size). Returns 1; 0, with `out` untouched, when the header's
// nibbles add up to more than 8 or the packed form runs past `packed`.
int UnpackUnitValues(std::span<uint8_t> out, std::span<const uint8_t> packed, uint8_t header, std::size_t limit);

// The values message of a unit, as an acknowledged frame: 0xB0, the unit's
// network id and unit id, then its changed value bytes packed (selectors:
// the change marks behind the value image; values: the value image).
std::vector<uint8_t> BuildUnitValuesFrame(const UnitRecord& record, uint8_t unitId);

}  // namespace sysdef
