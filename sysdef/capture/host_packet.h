#pragma once
// The binary messages the program sends a host, and the capture's blocks:
// a capture is cut into blocks of at most 504 data bytes numbered over the
// whole capture, each sent as one packet of type 0xC0; the host keeps each
// block in its own form and returns it in that form when asked.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sysdef {

// One ready message: the big-endian length (payload + 1), the type, the
// payload and its CRC-16/MODBUS, low byte first.
struct HostPacket {
  std::vector<uint8_t> frame;
  std::size_t FrameSize() const { return frame.size(); }  // payload + 5
};
using HostPacketList = std::vector<HostPacket>;

// Types 0 to 3 carry fixed payloads and ignore the given one: 0 "Hi", 1 the
// byte 0x80, 2 the byte 0x90, 3 the bytes 0xB0 0x01. Every other type
// carries the payload.
HostPacket BuildHostPacket(uint8_t type, std::span<const uint8_t> payload = {});

constexpr uint8_t kCapturePacketType = 0xC0;
constexpr std::size_t kCaptureBlockData = 504;
constexpr int kCaptureBlockLimit = 1536;  // block numbers 0..1535

// The block index of the k-th block of a section: 0, then 1..31, then 1 again.
constexpr int CaptureBlockIndex(int k) { return k == 0 ? 0 : (k - 1) % 31 + 1; }

// Appends the packets of one section, its content followed by the two zero
// bytes that end every section, numbered from firstBlock. Returns the
// number of blocks; -1, and nothing appended, when they would take a block
// number from kCaptureBlockLimit on.
int AppendSectionPackets(HostPacketList& packets, uint8_t kind, std::span<const uint8_t> content, int firstBlock);

// A capture block as the host keeps it: 'C', the section kind, a word of
// data length (bits 0-9), more-flag (bit 10) and block index (bits 11-15),
// a CRC word over the block number and those four bytes, a CRC word over
// the data continued over the first CRC, then the data. Words big-endian.
constexpr std::size_t kKeptBlockHeader = 8;
struct KeptBlockHead {
  uint8_t kind = 0;
  uint16_t dataLength = 0;
  bool more = false;
  uint8_t index = 0;
};
// The kept form of a capture packet's block; empty for a packet that is no
// capture block.
std::vector<uint8_t> KeptCaptureBlock(const HostPacket& packet);
// Checks a block a host returned for block number `blockNumber`: 0 with
// the head filled in, -1 when it is shorter than its head says or not a
// kept block, -2 when its head CRC fails, -3 when its data CRC fails.
int CheckKeptCaptureBlock(std::span<const uint8_t> bytes, uint16_t blockNumber, KeptBlockHead* head);

}  // namespace sysdef
