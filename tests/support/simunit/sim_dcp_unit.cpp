/*
 * Simulates a unit that takes text commands through Rules() and binary frames through Attach, with
 * memory, card ESNs, the value CRC and counters all under one mutex. Tests can therefore set it up
 * and inspect it from another thread. After "reg erase", or SetStructure with an empty image, the
 * next completed frame block is read as a structure block. Its image waits as pending until a
 * build frame copies it into memory. Later blocks are value blocks, whose CRC is reported by
 * "reset". "show <address>" reads memory back eight bytes at a time. The rules and frame handler
 * capture this, so the object must stay alive while the unit can call them.
 */
#include "tests/support/simunit/sim_dcp_unit.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "devicelink/unit/unit_version.h"
#include "platform/crc16.h"

namespace testsupport {

namespace {

// Payload type bytes: a chunk is appended and answers nothing, a last chunk closes the block, and
// a build request installs the pending image.
constexpr uint8_t kChunkMore = 0x34;
constexpr uint8_t kBlockLast = 0x35;
constexpr uint8_t kBuild = 0x36;

}  // namespace

// Memory starts erased to 0xFF, with six card slots of which the first two hold ESNs.
SimDcpUnit::SimDcpUnit() {
  memory_.fill(0xFF);
  cards_ = {"7420000000000321", "7760000000000322", "", "", "", ""};
}

void SimDcpUnit::SetFirmware(const std::string& version) {
  std::lock_guard lock(mutex_);
  firmware_ = version;
}

void SimDcpUnit::SetCard(int slot, const std::string& esn) {
  std::lock_guard lock(mutex_);
  // at() throws std::out_of_range for a slot outside 0 to 5.
  cards_.at(static_cast<std::size_t>(slot)) = esn;
}

void SimDcpUnit::SetByteDumps(bool bytes) {
  std::lock_guard lock(mutex_);
  byteDumps_ = bytes;
}

// The image is truncated to kMemory and the rest stays 0xFF. An empty image means the unit waits
// for a structure block; otherwise the next blocks count as values.
void SimDcpUnit::SetStructure(const std::vector<uint8_t>& image) {
  std::lock_guard lock(mutex_);
  memory_.fill(0xFF);
  std::copy_n(image.begin(), std::min(image.size(), kMemory), memory_.begin());
  structureExpected_ = image.empty();
}

void SimDcpUnit::SetValueCrc(const std::string& crc) {
  std::lock_guard lock(mutex_);
  valueCrc_ = crc;
}

// Queued lines are appended and are served by Dump ahead of memory, one per request.
void SimDcpUnit::QueueDumpLines(std::vector<std::string> lines) {
  std::lock_guard lock(mutex_);
  dumpLines_.insert(dumpLines_.end(), lines.begin(), lines.end());
}

// Each erase or reset lowers a positive round count by one. A negative count never reaches zero,
// so the override then stays for good.
void SimDcpUnit::SetFirstByte(uint8_t value, int rounds) {
  std::lock_guard lock(mutex_);
  firstByte_ = value;
  firstByteRounds_ = rounds;
}

void SimDcpUnit::BadArgumentsFor(int times) {
  std::lock_guard lock(mutex_);
  badArguments_ = times;
}

void SimDcpUnit::SetBuildsTake(bool take) {
  std::lock_guard lock(mutex_);
  buildsTake_ = take;
}

std::vector<uint8_t> SimDcpUnit::Structure() const {
  std::lock_guard lock(mutex_);
  return {memory_.begin(), memory_.end()};
}
std::string SimDcpUnit::ValueCrc() const {
  std::lock_guard lock(mutex_);
  return valueCrc_;
}
std::vector<uint8_t> SimDcpUnit::LastStructureBlock() const {
  std::lock_guard lock(mutex_);
  return lastStructureBlock_;
}
std::vector<uint8_t> SimDcpUnit::LastValueBlock() const {
  std::lock_guard lock(mutex_);
  return lastValueBlock_;
}
std::vector<uint8_t> SimDcpUnit::LastBuildRequest() const {
  std::lock_guard lock(mutex_);
  return lastBuildRequest_;
}
int SimDcpUnit::Erases() const {
  std::lock_guard lock(mutex_);
  return erases_;
}
int SimDcpUnit::Resets() const {
  std::lock_guard lock(mutex_);
  return resets_;
}
int SimDcpUnit::Builds() const {
  std::lock_guard lock(mutex_);
  return builds_;
}
int SimDcpUnit::StructureBlocks() const {
  std::lock_guard lock(mutex_);
  return structureBlocks_;
}
int SimDcpUnit::ValueBlocks() const {
  std::lock_guard lock(mutex_);
  return valueBlocks_;
}
int SimDcpUnit::DumpRequests() const {
  std::lock_guard lock(mutex_);
  return dumps_;
}

std::string SimDcpUnit::Ready() const {
  // Callers hold mutex_. Firmware from 3.16 on answers "arec=0001"; older firmware answers "ui
  // ready".
  return devicelink::VersionAtLeast(firmware_, "3.16") ? "arec=0001\r\n" : "ui ready\r\n";
}

void SimDcpUnit::PassRound() {
  if (firstByteRounds_ > 0) --firstByteRounds_;
}

// Called with mutex_ held. Queued lines also count as dump requests.
std::string SimDcpUnit::Dump(unsigned address) {
  ++dumps_;
  if (!dumpLines_.empty()) {
    std::string line = dumpLines_.front();
    dumpLines_.pop_front();
    return line + "\r\n";
  }
  // The read needs all 8 bytes inside the image; testing the lower bound first keeps the unsigned
  // subtraction below from wrapping.
  if (address < kImageAddress || address + 8 > kImageAddress + kMemory) return "Bad address\r\n";
  std::array<uint8_t, 8> bytes{};
  std::copy_n(memory_.begin() + (address - kImageAddress), 8, bytes.begin());
  // The override covers only the first byte at the image start.
  if (address == kImageAddress && firstByteRounds_ != 0) bytes[0] = firstByte_;
  char text[64];
  std::snprintf(text, sizeof text, "mem %X: ", address);
  std::string line = text;
  // Byte mode prints eight "XX " groups; otherwise four big-endian words, so bytes 12 34 print as
  // "1234". The address is printed in hex: "show 4096" gives "mem 1000: ".
  for (std::size_t i = 0; i < 8; i += byteDumps_ ? 1 : 2) {
    if (byteDumps_) std::snprintf(text, sizeof text, "%02X ", bytes[i]);
    else std::snprintf(text, sizeof text, "%04X ", bytes[i] << 8 | bytes[i + 1]);
    line += text;
  }
  return line + "\r\n";
}

RuleTable SimDcpUnit::Rules() {
  RuleTable t;
  t.Add("debug 0", "");
  t.Add("unsol 0", "");
  t.AddFunction("esn ", SimRule::Match::Prefix, [this](SimUnit&, const std::string& line) -> std::string {
    std::lock_guard lock(mutex_);
    // Each of the next badArguments_ requests is refused without reading a card.
    if (badArguments_ > 0) {
      --badArguments_;
      return "Bad Argument for Command: esn\r\n";
    }
    const int slot = std::atoi(line.c_str() + 4);
    if (slot < 0 || slot >= static_cast<int>(cards_.size()) || cards_[static_cast<std::size_t>(slot)].empty())
      return "Card " + std::to_string(slot) + " not present\r\n";
    return "ESN #" + std::to_string(slot) + " = " + cards_[static_cast<std::size_t>(slot)] + "\r\n";
  });
  t.AddFunction("show ", SimRule::Match::Prefix, [this](SimUnit&, const std::string& line) {
    std::lock_guard lock(mutex_);
    // The address after "show " is parsed as decimal.
    return Dump(static_cast<unsigned>(std::strtoul(line.c_str() + 5, nullptr, 10)));
  });
  t.AddFunction("reg erase", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard lock(mutex_);
    ++erases_;
    PassRound();
    memory_.fill(0xFF);
    pendingImage_.clear();
    // After an erase, the next completed block is read as the structure.
    structureExpected_ = true;
    return Ready();
  });
  t.AddFunction("reset", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
    std::lock_guard lock(mutex_);
    ++resets_;
    PassRound();
    // Reports firmware, value CRC and the number of value blocks received, then the ready line.
    return "Tavix DCP " + firmware_ + "\r\nCrc=" + valueCrc_ + "(" + std::to_string(valueBlocks_) + ")\r\n" + Ready();
  });
  return t;
}

void SimDcpUnit::Attach(SimUnit& unit) {
  unit.SetFrameHandler([this](SimUnit&, const SimFrame& frame) { return OnFrame(frame); });
}

std::string SimDcpUnit::OnFrame(const SimFrame& frame) {
  std::lock_guard lock(mutex_);
  // Only 0xD1 frames with a good CRC and a non-empty payload are handled; anything else gets an
  // empty reply.
  if (frame.type != 0xD1 || !frame.crcOk || frame.payload.empty()) return "";
  const uint8_t type = frame.payload[0];
  if (type == kBuild) {
    // Recorded even when the request is then ignored.
    lastBuildRequest_ = frame.payload;
    if (pendingImage_.empty()) return "";
    // From 3.21 the request must carry the check of the structure.
    if (devicelink::VersionAtLeast(firmware_, "3.21") && (frame.payload.size() != 23 || frame.payload[2] != 0x0A))
      return "";
    // Refused requests never get here and keep the pending image for a later build.
    ++builds_;
    if (buildsTake_) {
      memory_.fill(0xFF);
      // Memory gets the pending image truncated to kMemory, with 0xFF after it; with buildsTake_
      // false, memory is left as it was.
      std::copy_n(pendingImage_.begin(), std::min(pendingImage_.size(), kMemory), memory_.begin());
    }
    pendingImage_.clear();
    structureExpected_ = false;
    return Ready();
  }
  if (type != kChunkMore && type != kBlockLast) return "";
  // The type byte is dropped and the rest appended, so any number of chunks can precede the last
  // one.
  assembling_.insert(assembling_.end(), frame.payload.begin() + 1, frame.payload.end());
  if (type == kChunkMore) return "";
  return OnBlock();
}

std::string SimDcpUnit::OnBlock() {
  std::vector<uint8_t> block;
  // Swapping empties the assembly buffer for the next block.
  block.swap(assembling_);
  if (structureExpected_) {
    ++structureBlocks_;
    lastStructureBlock_ = block;
    // The group count, a byte per group marking its used 8-byte runs, a
    // byte per run marking its used bytes, then the image.
    if (block.empty()) return "";
    // Worked: block 02 03 01 FF 0F 01 ... gives 2 groups and 2 + 1 = 3 runs. The image starts at 6
    // and is 8 + 4 + 1 = 13 bytes long. A block cut short fails a bound check and leaves
    // pendingImage_ unchanged.
    const std::size_t groups = block[0];
    if (1 + groups > block.size()) return "";
    std::size_t runs = 0;
    for (std::size_t g = 1; g <= groups; ++g) runs += static_cast<std::size_t>(std::popcount(block[g]));
    const std::size_t imageAt = 1 + groups + runs;
    if (imageAt > block.size()) return "";
    std::size_t length = 0;
    for (std::size_t r = 1 + groups; r < imageAt; ++r) length += static_cast<std::size_t>(std::popcount(block[r]));
    if (imageAt + length > block.size()) return "";
    pendingImage_.assign(block.begin() + static_cast<std::ptrdiff_t>(imageAt),
                         block.begin() + static_cast<std::ptrdiff_t>(imageAt + length));
    return "Unbuilt\r\n";
  }
  ++valueBlocks_;
  lastValueBlock_ = block;
  // The packed form: header (skipped << 4 | bitmap count), the bitmaps,
  // one selector per set bitmap bit, then the selected values in order;
  // the unit's CRC runs over those values.
  if (block.empty()) return "";
  // Only the low nibble, the bitmap count, is used here. Header 0x01 with bitmap 0x03 gives 2
  // selectors; selectors 01 03 give 3 values, taken from index 4.
  const std::size_t count = block[0] & 0x0F;
  std::size_t selectors = 0;
  // These loops stop at the block's end; a short block is caught by the check on the values' end
  // below.
  for (std::size_t i = 1; i <= count && i < block.size(); ++i) selectors += static_cast<std::size_t>(std::popcount(block[i]));
  std::size_t values = 0;
  for (std::size_t i = 1 + count; i < 1 + count + selectors && i < block.size(); ++i)
    values += static_cast<std::size_t>(std::popcount(block[i]));
  const std::size_t from = 1 + count + selectors;
  if (from + values > block.size()) return "";
  const uint16_t crc = platform::Crc16Modbus(block.data() + from, values);
  char text[8];
  // The CRC becomes four uppercase hex digits, which the next "reset" reports.
  std::snprintf(text, sizeof text, "%04X", crc);
  valueCrc_ = text;
  return "HBexit\r\n";
}

}  // namespace testsupport
