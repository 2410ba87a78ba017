/*
 * Simulates a host that holds a capture: Attach hooks a "show tvz" rule, a "flash erase" rule and
 * the frame handler Answer onto a SimUnit. The setters record per-block faults in maps, and Answer
 * applies them to each capture request in a fixed order: silence, then stray replies, then
 * choosing the kept bytes, then corruption. The setters and Answer lock mutex_, since the unit's
 * thread answers while the test thread configures.
 */
#include "tests/support/simunit/sim_host_v3.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace {

constexpr uint8_t kCaptureRequest = 0xB4;
constexpr uint8_t kAcknowledge = 0xAC;

// The bytes of a NUL-terminated string without its terminator, so "Err042" gives six bytes.
std::vector<uint8_t> Text(const char* text) { return std::vector<uint8_t>(text, text + std::char_traits<char>::length(text)); }

}  // namespace

SimHostV3::SimHostV3(std::vector<std::vector<uint8_t>> keptBlocks) : blocks_(std::move(keptBlocks)) {}

void SimHostV3::SetListing(const std::string& lines, bool withEnd) {
  std::lock_guard lock(mutex_);
  // Total counts '\n' characters, so "A\r\nB\r\n" gives "Total=2"; a last line without LF is not
  // counted.
  listing_ = withEnd ? lines + "Total=" + std::to_string(std::count(lines.begin(), lines.end(), '\n')) + "\r\nok\r\n"
                     : lines;
}

void SimHostV3::CorruptBlock(int block, int times) {
  std::lock_guard lock(mutex_);
  corrupt_[block] = times;
}

void SimHostV3::ReplaceBlock(int block, std::vector<uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  replaced_[block] = std::move(bytes);
}

void SimHostV3::SetNoCapture(bool none) {
  std::lock_guard lock(mutex_);
  noCapture_ = none;
}

void SimHostV3::SilentFrom(int block) {
  std::lock_guard lock(mutex_);
  silentFrom_ = block;
}

void SimHostV3::StrayReplies(int block, int times) {
  std::lock_guard lock(mutex_);
  stray_[block] = times;
}

std::vector<int> SimHostV3::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string SimHostV3::Answer(const SimFrame& frame) {
  std::lock_guard lock(mutex_);
  // The program's acknowledgements of our frames need no answer.
  if (frame.type != 0xD8 || !frame.crcOk || frame.payload.size() < 3 || frame.payload[0] == kAcknowledge) return "";
  // Store packets go to StorePacket with mutex_ already held, as it expects, before the
  // capture-request check would drop them.
  if (frame.payload[0] == 0xC0) return StorePacket(frame);
  if (frame.payload[0] != kCaptureRequest) return "";
  // The block number is low byte first: payload B4 05 01 gives block 261. It is recorded before
  // any fault, so silenced and stray-answered requests still appear in Requests().
  const int block = frame.payload[1] | frame.payload[2] << 8;
  requests_.push_back(block);
  // silentFrom_ of -1 answers every block.
  if (silentFrom_ >= 0 && block >= silentFrom_) return "";
  std::vector<uint8_t> payload = {kCaptureRequest};
  // Each stray answer uses up one count and sends a 0xB0 frame instead of the capture reply.
  if (auto stray = stray_.find(block); stray != stray_.end() && stray->second != 0) {
    --stray->second;
    return UnitFrame(sequence_++, {0xB0, 0x01});
  }
  std::vector<uint8_t> kept;
  // Precedence: no capture, then a replacement, then the kept block; an erased (empty) or
  // out-of-range block answers "Err041".
  if (noCapture_) kept = Text("Err042");
  else if (auto r = replaced_.find(block); r != replaced_.end()) kept = r->second;
  else if (block < static_cast<int>(blocks_.size()) && !blocks_[static_cast<std::size_t>(block)].empty())
    kept = blocks_[static_cast<std::size_t>(block)];
  else kept = Text("Err041");
  // Only answers over 8 bytes are corrupted, so the six-byte error texts never use up the count; a
  // negative count is never decremented and corrupts every answer.
  if (auto c = corrupt_.find(block); c != corrupt_.end() && c->second != 0 && kept.size() > 8) {
    if (c->second > 0) --c->second;
    kept.back() ^= 0x5A;  // the data no longer matches its check
  }
  payload.insert(payload.end(), kept.begin(), kept.end());
  return UnitFrame(sequence_++, payload);
}

void SimHostV3::Attach(SimUnit& unit) {
  unit.AddRule({"show tvz", "", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
                  std::lock_guard lock(mutex_);
                  return listing_;
                },
                -1});
  unit.AddRule({"flash erase ", "", SimRule::Match::Prefix, [this](SimUnit&, const std::string& line) {
                  // The sector number starts after the 12 characters of "flash erase "; text that
                  // is no number gives sector 0.
                  return Erase(std::atoi(line.c_str() + 12));
                },
                -1});
  unit.SetFrameHandler([this](SimUnit&, const SimFrame& frame) { return Answer(frame); });
}

}  // namespace testsupport
