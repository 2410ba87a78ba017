// The writable side of SimHostV3: the erase commands and the capture
// packets a write sends. The kept form is made here from the packet's own
// fields, apart from the program's code, so a write read back through the
// program's reader checks both ends.
#include "tests/support/simunit/sim_host_v3.h"

#include "platform/crc16.h"

namespace testsupport {

namespace {

constexpr int kBlocksPerSector = 4;

// 'C', the kind, index | more | length bits 8-9, length bits 0-7, the head
// check and the data check, both high byte first, then the data.
std::vector<uint8_t> KeptForm(int block, const std::vector<uint8_t>& payload) {
  // payload: 0xC0, block (2), kind, flags, data.
  const std::size_t length = payload.size() - 5;
  std::vector<uint8_t> kept = {'C', payload[3],
                               static_cast<uint8_t>((payload[4] & 0xFC) | ((length >> 8) & 0x03)),
                               static_cast<uint8_t>(length & 0xFF)};
  const uint8_t head[] = {static_cast<uint8_t>(block & 0xFF), static_cast<uint8_t>(block >> 8),
                          kept[0], kept[1], kept[2], kept[3]};
  const uint16_t headCheck = platform::Crc16Modbus(head, sizeof head);
  const uint8_t headLowFirst[] = {static_cast<uint8_t>(headCheck & 0xFF), static_cast<uint8_t>(headCheck >> 8)};
  uint16_t dataCheck = platform::Crc16Modbus(payload.data() + 5, length);
  dataCheck = platform::Crc16Modbus(headLowFirst, sizeof headLowFirst, dataCheck);
  kept.push_back(static_cast<uint8_t>(headCheck >> 8));
  kept.push_back(static_cast<uint8_t>(headCheck & 0xFF));
  kept.push_back(static_cast<uint8_t>(dataCheck >> 8));
  kept.push_back(static_cast<uint8_t>(dataCheck & 0xFF));
  kept.insert(kept.end(), payload.begin() + 5, payload.end());
  return kept;
}

}  // namespace

void SimHostV3::DropAcks(int block, int times) {
  std::lock_guard lock(mutex_);
  dropAcks_[block] = times;
}

void SimHostV3::SetPacketReply(const std::string& reply) {
  std::lock_guard lock(mutex_);
  packetReply_ = reply;
}

std::vector<int> SimHostV3::Erased() const {
  std::lock_guard lock(mutex_);
  return erased_;
}

std::vector<int> SimHostV3::Written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

std::vector<std::vector<uint8_t>> SimHostV3::Store() const {
  std::lock_guard lock(mutex_);
  return blocks_;
}

std::string SimHostV3::Erase(int sector) {
  std::lock_guard lock(mutex_);
  erased_.push_back(sector);
  if (dirty_.size() < blocks_.size()) dirty_.resize(blocks_.size(), true);
  for (int b = sector * kBlocksPerSector; b < (sector + 1) * kBlocksPerSector; ++b) {
    const auto at = static_cast<std::size_t>(b);
    if (at < blocks_.size()) blocks_[at].clear();
    if (at < dirty_.size()) dirty_[at] = false;
  }
  return "ok\r\n";
}

std::string SimHostV3::StorePacket(const SimFrame& frame) {
  // A frame the host cannot take is not acknowledged: the program waits.
  if (!frame.crcOk || frame.payload.size() < 5) return "";
  const int block = frame.payload[1] | frame.payload[2] << 8;
  if (auto drop = dropAcks_.find(block); drop != dropAcks_.end() && drop->second != 0) {
    if (drop->second > 0) --drop->second;
    return "";
  }
  const auto at = static_cast<std::size_t>(block);
  if (dirty_.size() < blocks_.size()) dirty_.resize(blocks_.size(), true);
  if (at < dirty_.size() && dirty_[at]) return "Flash not erased\r\n";
  if (blocks_.size() <= at) blocks_.resize(at + 1);
  if (dirty_.size() <= at) dirty_.resize(at + 1, false);
  blocks_[at] = KeptForm(block, frame.payload);
  noCapture_ = false;  // a host that has been written holds a capture
  dirty_[at] = true;
  written_.push_back(block);
  return packetReply_;
}

}  // namespace testsupport
