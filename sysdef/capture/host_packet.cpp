// Packets and capture blocks, in the byte layouts the hosts take and keep.
#include "sysdef/capture/host_packet.h"

#include <algorithm>

#include "platform/crc16.h"

namespace sysdef {

namespace {

constexpr std::size_t kPacketHeader = 4;  // block number (2), kind, index and more-flag

// CRC-16/MODBUS over the bytes, started from 0xFFFF or from a given CRC, so a CRC can be carried
// on across separate pieces.
uint16_t Crc(std::span<const uint8_t> bytes, uint16_t crc = 0xFFFF) {
  return platform::Crc16Modbus(bytes.data(), bytes.size(), crc);
}

// Continues a CRC over a 16-bit value taken as two bytes, low byte first.
uint16_t CrcOfWordLe(uint16_t word, uint16_t crc = 0xFFFF) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
  return Crc(bytes, crc);
}

}  // namespace

HostPacket BuildHostPacket(uint8_t type, std::span<const uint8_t> payload) {
  static constexpr uint8_t kHello[] = {'H', 'i'};
  static constexpr uint8_t kType1[] = {0x80};
  static constexpr uint8_t kType2[] = {0x90};
  static constexpr uint8_t kType3[] = {0xB0, 0x01};
  switch (type) {
    case 0: payload = kHello; break;
    case 1: payload = kType1; break;
    case 2: payload = kType2; break;
    case 3: payload = kType3; break;
    default: break;
  }
  HostPacket packet;
  std::vector<uint8_t>& f = packet.frame;
  // The length counts the type byte with the payload. Type 0 sends "Hi", so the length is 3 and
  // the frame is 7 bytes: 00 03 00 'H' 'i' and two CRC bytes.
  const std::size_t length = payload.size() + 1;
  f.reserve(payload.size() + 5);
  f.push_back(static_cast<uint8_t>(length >> 8));
  f.push_back(static_cast<uint8_t>(length & 0xFF));
  f.push_back(type);
  f.insert(f.end(), payload.begin(), payload.end());
  // The CRC covers the length bytes and the type as well as the payload.
  const uint16_t crc = Crc(f);
  f.push_back(static_cast<uint8_t>(crc & 0xFF));
  f.push_back(static_cast<uint8_t>(crc >> 8));
  return packet;
}

int AppendSectionPackets(HostPacketList& packets, uint8_t kind, std::span<const uint8_t> content, int firstBlock) {
  // The two end bytes belong to the section and are cut with it.
  const std::size_t total = content.size() + 2;
  // Blocks round up. Content of 1000 bytes makes 1002 with the end bytes, so two blocks of 504 and
  // 498, with only the first flagged as having more. Empty content still takes one block of two
  // zero bytes.
  const auto blocks = static_cast<int>((total + kCaptureBlockData - 1) / kCaptureBlockData);
  // The range check runs before any packet is built, so a failing call leaves packets unchanged; a
  // negative firstBlock also fails.
  if (firstBlock < 0 || firstBlock + blocks > kCaptureBlockLimit) return -1;
  std::vector<uint8_t> payload;
  for (int k = 0; k < blocks; ++k) {
    const std::size_t from = static_cast<std::size_t>(k) * kCaptureBlockData;
    const std::size_t length = std::min(kCaptureBlockData, total - from);
    const bool more = from + length < total;
    const int number = firstBlock + k;
    // Each payload starts with the block number low byte first, then the section kind, then a byte
    // holding the block index in bits 3-7 and the more-flag in bit 2.
    payload.assign({static_cast<uint8_t>(number & 0xFF), static_cast<uint8_t>(number >> 8), kind,
                    static_cast<uint8_t>(CaptureBlockIndex(k) << 3 | (more ? 1 << 2 : 0))});
    // Positions past the content are the section's two zero end bytes.
    for (std::size_t i = from; i < from + length; ++i) payload.push_back(i < content.size() ? content[i] : 0);
    packets.push_back(BuildHostPacket(kCapturePacketType, payload));
  }
  return blocks;
}

std::vector<uint8_t> KeptCaptureBlock(const HostPacket& packet) {
  const std::vector<uint8_t>& f = packet.frame;
  // A frame needs the 2 length bytes, the type, the 4-byte packet header and the 2 CRC bytes; the
  // block's data is everything between the header and the CRC.
  if (f.size() < 3 + kPacketHeader + 2 || f[2] != kCapturePacketType) return {};
  const uint8_t* payload = f.data() + 3;
  const std::size_t dataLength = f.size() - 5 - kPacketHeader;
  const auto number = static_cast<uint16_t>(payload[0] | payload[1] << 8);
  const int index = payload[3] >> 3;
  const bool more = (payload[3] & 0x04) != 0;
  const auto word = static_cast<uint16_t>(dataLength | (more ? 1u << 10 : 0u) | static_cast<unsigned>(index) << 11);
  std::vector<uint8_t> block = {'C', payload[2], static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)};
  // The block number is not stored in the kept block but seeds the head CRC. A block checked
  // against another number therefore fails, unless the CRCs agree by chance.
  const uint16_t headCrc = Crc(block, CrcOfWordLe(number));
  // The data CRC runs over the data from 0xFFFF and then over the head CRC, low byte first.
  const uint16_t dataCrc = CrcOfWordLe(headCrc, Crc({payload + kPacketHeader, dataLength}));
  for (uint16_t crc : {headCrc, dataCrc}) {
    block.push_back(static_cast<uint8_t>(crc >> 8));
    block.push_back(static_cast<uint8_t>(crc & 0xFF));
  }
  block.insert(block.end(), payload + kPacketHeader, payload + kPacketHeader + dataLength);
  return block;
}

int CheckKeptCaptureBlock(std::span<const uint8_t> bytes, uint16_t blockNumber, KeptBlockHead* head) {
  if (bytes.size() < kKeptBlockHeader || bytes[0] != 'C') return -1;
  const auto word = static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
  // The low 10 bits could give up to 1023, but anything over 504 is refused as not a kept block;
  // bytes past the data are ignored.
  const std::size_t dataLength = word & 0x3FF;
  if (dataLength > kCaptureBlockData || bytes.size() < kKeptBlockHeader + dataLength) return -1;
  const uint16_t headCrc = Crc(bytes.first(4), CrcOfWordLe(blockNumber));
  if (headCrc != static_cast<uint16_t>(bytes[4] << 8 | bytes[5])) return -2;
  const uint16_t dataCrc = CrcOfWordLe(headCrc, Crc(bytes.subspan(kKeptBlockHeader, dataLength)));
  if (dataCrc != static_cast<uint16_t>(bytes[6] << 8 | bytes[7])) return -3;
  // head may be null when only the result code is wanted.
  if (head) {
    head->kind = bytes[1];
    head->dataLength = static_cast<uint16_t>(dataLength);
    head->more = (word & 0x400) != 0;
    head->index = static_cast<uint8_t>(word >> 11);
  }
  return 0;
}

}  // namespace sysdef
