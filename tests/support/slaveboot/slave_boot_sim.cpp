/*
 * Plays a page loader on the pseudo-terminal. Loop reads what the program sends and passes each
 * character to Handle under mutex_, and mode_ decides what the character means. The device starts
 * as an echoing application, an idle loader or mute. A "reset" line or a wake-up blank brings it
 * to Ready through Announce, where three-character commands pick a page to write or a page whose
 * CRC to report. The getters copy memory and counters under the same lock, so a test sees them
 * between characters.
 */
#include "tests/support/slaveboot/slave_boot_sim.h"

#include <cstdio>
#include <cstdlib>

#include "platform/crc16.h"

namespace testsupport {

SlaveBootSim::SlaveBootSim(PtyPair& pty, const SlaveBootConfig& config)
    : pty_(pty), config_(config), invalidLeft_(config.invalidReplies), memory_(kMemorySize, 0xFF),
      pageWrites_(kMemorySize / 64, 0) {
  mode_ = config.start == SlaveBootStart::Application ? Mode::Application
          : config.start == SlaveBootStart::Silent    ? Mode::Silent
                                                      : Mode::Idle;
  thread_ = std::thread([this] { Loop(); });
}

SlaveBootSim::~SlaveBootSim() { Stop(); }

void SlaveBootSim::Stop() {
  stop_ = true;
  busy_.Ended();
  if (thread_.joinable()) thread_.join();
}

void SlaveBootSim::Loop() {
  while (!stop_) {
    const std::string in = busy_.ReadSome(20);
    std::lock_guard<std::mutex> lock(mutex_);
    for (char c : in) Handle(c);
  }
  busy_.Ended();
}

void SlaveBootSim::Send(const std::string& text) { pty_.WriteAll(text); }

// Every announcement counts and drops any half-typed command, so tests can see how often the
// loader started afresh.
void SlaveBootSim::Announce() {
  ++announcements_;
  mode_ = Mode::Ready;
  command_.clear();
  Send("ok\r\n");
}

void SlaveBootSim::Handle(char c) {
  switch (mode_) {
    case Mode::Silent: return;
    case Mode::Application:
      waiting_ += c;
      Send(std::string(1, c));
      // The line is judged at LF, and CR is echoed but kept out of it, so "reset\r\n" restarts
      // into the loader.
      if (c == '\n') {
        // Restarts into the loader once the whole "reset" line is in.
        if (line_ == "reset") Announce();
        line_.clear();
      } else if (c == '\r') {
      } else {
        line_ += c;
      }
      return;
    case Mode::Idle:
      waiting_ += c;
      // Only a blank wakes the idle loader, and each configured "invalid" reply uses up one blank.
      // With invalidReplies 2, the third blank announces.
      if (c == ' ') {
        if (invalidLeft_ > 0) {
          --invalidLeft_;
          Send("invalid\r\n");
        } else {
          Announce();
        }
      }
      return;
    case Mode::PageData: {
      Send(std::string(1, c));
      data_ += c;
      // 128 hex characters make one 64-byte page; each character is echoed as it arrives.
      if (data_.size() < 128) return;
      // The mode returns to Ready before decoding, so a bad hex pair leaves the page unwritten and
      // the loader ready for the next command.
      mode_ = Mode::Ready;
      std::vector<uint8_t> bytes;
      for (std::size_t i = 0; i < 64; ++i) {
        char* end = nullptr;
        const std::string pair = data_.substr(2 * i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) {
          Send("\r\nerror\r\n");
          return;
        }
        bytes.push_back(static_cast<uint8_t>(v));
      }
      // Flips the lowest bit of byte 5, so a later "c" query reports a CRC that differs from the
      // data sent.
      if (page_ == config_.corruptPage) bytes[5] ^= 0x01;
      // Page 10 lands at memory offset 640.
      std::copy(bytes.begin(), bytes.end(), memory_.begin() + page_ * 64);
      ++pageWrites_[static_cast<std::size_t>(page_)];
      Send("\r\nok\r\n");
      return;
    }
    case Mode::Ready: break;
  }
  if (c == ' ' && command_.empty()) {
    Announce();  // woken again: a new attempt
    return;
  }
  if (c == '\r' || c == '\n') return;
  command_ += c;
  // The first two characters are echoed at once; the third completes the command and is echoed
  // together with the reply.
  if (command_.size() < 3) {
    Send(std::string(1, c));
    return;
  }
  const std::string cmd = command_;
  command_.clear();
  char* end = nullptr;
  const long page = std::strtol(cmd.c_str() + 1, &end, 16);
  // Both characters after the letter must be hex, and the page must be below 112, since 112 pages
  // of 64 bytes fill the 7168-byte memory.
  const bool valid = end == cmd.c_str() + 3 && page >= 0 && page < 112;
  if (cmd[0] == 'f' && valid) {
    // The wrong echo happens only once. The '?' sends the loader back to Idle, where the program
    // must wake it again with a blank.
    const bool wrong = page == config_.wrongEchoPage && !wrongEchoDone_;
    if (wrong) wrongEchoDone_ = true;
    Send(std::string(1, wrong ? '?' : c) + "\r\n");
    page_ = static_cast<int>(page);
    data_.clear();
    mode_ = wrong ? Mode::Idle : Mode::PageData;
  } else if (cmd[0] == 'c' && valid) {
    char reply[24];
    std::snprintf(reply, sizeof reply, "%c\r\n%04X\r\nok\r\n", c,
                  platform::Crc16Modbus(memory_.data() + page * 64, 64));
    Send(reply);
  } else {
    Send(std::string(1, c) + "\r\n??\r\n");
  }
}

std::vector<uint8_t> SlaveBootSim::Memory() {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_;
}

std::vector<int> SlaveBootSim::PageWrites() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pageWrites_;
}

int SlaveBootSim::Announcements() {
  std::lock_guard<std::mutex> lock(mutex_);
  return announcements_;
}

std::string SlaveBootSim::ReceivedWhileWaiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

}  // namespace testsupport
