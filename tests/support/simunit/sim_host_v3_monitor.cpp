/*
 * Simulates a host as its monitor interface sees it. Attach registers text rules on a SimUnit for
 * polling, unit selection, the base's direct reads, the listings and memory peeks, and installs
 * Answer as the frame handler. Answer sorts each acknowledged frame: the program's
 * acknowledgements and type-153 tasks are kept, capture requests get "Err042", and anything else
 * is kept as a unit frame and acknowledged. Rules, frame handling and the test's setters share
 * state under mutex_; the getters return copies of what the unit's thread recorded.
 */
#include "tests/support/simunit/sim_host_v3_monitor.h"

#include <algorithm>
#include <cstdio>

namespace testsupport {

namespace {
constexpr uint8_t kTaskType = 153;
constexpr uint8_t kAcknowledge = 0xAC;
constexpr uint8_t kCaptureRequest = 0xB4;
}  // namespace

SimHostV3Monitor::SimHostV3Monitor() {
  // Each of these listings starts as an empty listing ("Total=0" then "ok") until SetListing or
  // SetReply replaces it; "show " lines absent from replies_ answer "Bad command".
  for (const char* c : {"show nets", "show units", "show rssi", "show temp", "show vbatt", "show diag", "show arecs",
                        "show cards", "show di", "show do", "show ai", "show ao", "show hailers fresh", "show stats",
                        "check route", "show cfg", "show tvz"})
    replies_[c] = "Total=0\r\nok\r\n";
}

void SimHostV3Monitor::SetListing(const std::string& command, const std::string& lines, bool withEnd) {
  std::lock_guard lock(mutex_);
  // Total counts '\n' characters, so two CR LF lines give "Total=2".
  replies_[command] =
      withEnd ? lines + "Total=" + std::to_string(std::count(lines.begin(), lines.end(), '\n')) + "\r\nok\r\n" : lines;
}

void SimHostV3Monitor::SetMemory(uint32_t address, const std::vector<uint8_t>& bytes) {
  std::lock_guard lock(mutex_);
  // Each byte lands at its own address, overwriting any earlier byte there.
  for (std::size_t i = 0; i < bytes.size(); ++i) memory_[address + static_cast<uint32_t>(i)] = bytes[i];
}

void SimHostV3Monitor::SetSelectOk(bool on) {
  std::lock_guard lock(mutex_);
  selectOk_ = on;
}

std::vector<std::string> SimHostV3Monitor::UnitCommands() const {
  std::lock_guard lock(mutex_);
  return unitCommands_;
}

int SimHostV3Monitor::Peeks() const {
  std::lock_guard lock(mutex_);
  return peeks_;
}

void SimHostV3Monitor::SetReply(const std::string& command, const std::string& reply) {
  std::lock_guard lock(mutex_);
  replies_[command] = reply;
}

void SimHostV3Monitor::SetPending(uint16_t mask, int mem) {
  std::lock_guard lock(mutex_);
  pending_ = mask;
  mem_ = mem;
}

void SimHostV3Monitor::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

int SimHostV3Monitor::Polls() const {
  std::lock_guard lock(mutex_);
  return polls_;
}

void SimHostV3Monitor::SetCycle(int cycle) {
  std::lock_guard lock(mutex_);
  cycle_ = cycle;
}

void SimHostV3Monitor::SetFrequency(unsigned long frequency) {
  std::lock_guard lock(mutex_);
  frequency_ = frequency;
}

void SimHostV3Monitor::SetTaskReply(const std::string& line) {
  std::lock_guard lock(mutex_);
  taskReply_ = line;
}

void SimHostV3Monitor::SetAcknowledgeFrames(bool on) {
  std::lock_guard lock(mutex_);
  acknowledge_ = on;
}

std::vector<SimFrame> SimHostV3Monitor::Tasks() const {
  std::lock_guard lock(mutex_);
  return tasks_;
}

std::vector<SimFrame> SimHostV3Monitor::UnitFrames() const {
  std::lock_guard lock(mutex_);
  return unitFrames_;
}

std::vector<SimFrame> SimHostV3Monitor::Acknowledgements() const {
  std::lock_guard lock(mutex_);
  return acks_;
}

void SimHostV3Monitor::SendFrame(SimUnit& unit, const std::vector<uint8_t>& payload) {
  uint8_t sequence;
  {
    // Only taking the sequence number is locked, so it cannot clash with Answer's increments; Send
    // is called after the lock is released.
    std::lock_guard lock(mutex_);
    sequence = sequence_++;
  }
  unit.Send(UnitFrame(sequence, payload));
}

std::string SimHostV3Monitor::Answer(const SimFrame& frame) {
  std::lock_guard lock(mutex_);
  // Short (0xD1) frames and empty payloads get no answer and are not recorded.
  if (frame.type != 0xD8 || frame.payload.empty()) return "";
  // The program's acknowledgement of one of our frames: 0xAC first.
  if (frame.bytes.size() > 5 && frame.bytes[5] == kAcknowledge) {
    acks_.push_back(frame);
    return "";
  }
  // Tasks are recorded even when no reply is set; a reply is sent as a text line with CR LF added.
  if (frame.payload[0] == kTaskType) {
    tasks_.push_back(frame);
    return taskReply_.empty() ? "" : taskReply_ + "\r\n";
  }
  // A capture request: this host keeps no capture (the main dialog asks
  // while it identifies the host).
  if (frame.payload[0] == kCaptureRequest)
    return UnitFrame(sequence_++, {kCaptureRequest, 'E', 'r', 'r', '0', '4', '2'});
  unitFrames_.push_back(frame);
  if (!acknowledge_) return "";
  // The acknowledgement carries the frame's sequence with the top bit cleared: sequence 0x85 gives
  // 0x05.
  return UnitFrame(sequence_++, {kAcknowledge, static_cast<uint8_t>(frame.sequence & 0x7F)});
}

void SimHostV3Monitor::Attach(SimUnit& unit) {
  unit.AddRule({"poll", "", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
                  std::lock_guard lock(mutex_);
                  ++polls_;
                  // A silent host still counts the poll.
                  if (silent_) return std::string();
                  char line[64];
                  // With mask 0x2A and mem 1000 the reply is "Pending=0x002A Mem=1000".
                  std::snprintf(line, sizeof line, "Pending=0x%04X Mem=%d\r\n", pending_, mem_);
                  return std::string(line);
                },
                -1});
  // These are prefix rules, so "net 1" and "unit 7" both match; with selectOk_ off they are
  // neither answered nor recorded.
  for (const char* select : {"net ", "unit "})
    unit.AddRule({select, "", SimRule::Match::Prefix, [this](SimUnit&, const std::string& line) {
                    std::lock_guard lock(mutex_);
                    if (!selectOk_) return std::string();
                    unitCommands_.push_back(line);
                    return std::string("ok\r\n");
                  },
                  -1});
  // These reads are always answered "ok" and recorded, whatever selectOk_ is.
  for (const char* get : {"batt fail get", "batt good get", "octest get"})
    unit.AddRule({get, "", SimRule::Match::Exact, [this](SimUnit&, const std::string& line) {
                    std::lock_guard lock(mutex_);
                    unitCommands_.push_back(line);
                    return std::string("ok\r\n");
                  },
                  -1});
  // Prefix rules with an empty fixed reply: any line starting with one of these, such as "debug
  // 3", is taken without an answer.
  for (const char* quiet : {"host monitor", "base poll", "p2h", "h2p", "p1h", "h1p", "host pc=1", "global",
                            "host unsol", "debug ", "host ctrl=test"})
    unit.AddRule({quiet, "", SimRule::Match::Prefix, nullptr, -1});
  unit.AddRule({"show ", "", SimRule::Match::Prefix, [this](SimUnit&, const std::string& line) {
                  std::lock_guard lock(mutex_);
                  // The whole line must match a key exactly: "show units " with a trailing space
                  // answers "Bad command".
                  const auto at = replies_.find(line);
                  return at == replies_.end() ? std::string("Bad command\r\n") : at->second;
                },
                -1});
  unit.AddRule({"check route", "", SimRule::Match::Exact, [this](SimUnit&, const std::string& line) {
                  std::lock_guard lock(mutex_);
                  // operator[] answers an empty string, not "Bad command", if the entry was never
                  // set; the constructor sets it.
                  return replies_[line];
                },
                -1});
  unit.AddRule({"ivc show", "", SimRule::Match::Exact, [this](SimUnit&, const std::string& line) {
                  std::lock_guard lock(mutex_);
                  const auto at = replies_.find(line);
                  return at == replies_.end() ? std::string("Bad command\r\n") : at->second;
                },
                -1});
  // "peek a:b": 16 bytes of the unit memory at a << 16 | b, "ok" after.
  unit.AddRule({"peek ", "", SimRule::Match::Prefix, [this](SimUnit&, const std::string& line) {
                  std::lock_guard lock(mutex_);
                  unsigned high = 0, low = 0;
                  // "peek 1:32" gives address 0x10020; the low part is masked to 16 bits, and only
                  // parsed peeks are counted.
                  if (std::sscanf(line.c_str(), "peek %u:%u", &high, &low) != 2) return std::string("Bad command\r\n");
                  const uint32_t address = high << 16 | (low & 0xFFFF);
                  ++peeks_;
                  char text[16];
                  // The reply starts with the address in hex, as "10020:", followed by 16
                  // two-digit bytes, unset ones as 00.
                  std::snprintf(text, sizeof text, "%X:", address);
                  std::string reply = text;
                  for (uint32_t i = 0; i < 16; ++i) {
                    const auto at = memory_.find(address + i);
                    std::snprintf(text, sizeof text, " %02X", at == memory_.end() ? 0 : at->second);
                    reply += text;
                  }
                  return reply + "\r\nok\r\n";
                },
                -1});
  unit.AddRule({"cycle get", "", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
                  std::lock_guard lock(mutex_);
                  return "Net 1 Unit 1 has cycle " + std::to_string(cycle_) + "\r\n";
                },
                -1});
  unit.AddRule({"freq get", "", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
                  std::lock_guard lock(mutex_);
                  return "Net 1 Unit 1 has Frequency = " + std::to_string(frequency_) + "\r\n";
                },
                -1});
  // Fixed replies that no setter changes.
  unit.AddRule({"power get", "Net 1 Unit 1 has power = 27.5\r\n", SimRule::Match::Exact, nullptr, -1});
  unit.AddRule({"free get", "Net 1 Unit 1 has free mem = 2048\r\n", SimRule::Match::Exact, nullptr, -1});
  unit.SetFrameHandler([this](SimUnit&, const SimFrame& frame) { return Answer(frame); });
}

}  // namespace testsupport
