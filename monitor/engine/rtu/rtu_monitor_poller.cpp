// The opening handshake of a two-wire RTU's monitor ("qqq", the way out of
// a mode that answers "error") and one poll (rtu_monitor_poller.h).
#include "monitor/engine/rtu/rtu_monitor_poller.h"

namespace monitor {

namespace {

using devicelink::LinkResult;
using devicelink::SendFlag;

constexpr int kHandshakeLineSize = 128;
constexpr uint32_t kHandshakeTimeoutMs = 3500;
constexpr int kPlainLineSize = 32;
constexpr int kX8LineSize = 100;
constexpr uint32_t kPollTimeoutMs = 300;
constexpr int kByteTries = 3;

bool Holds(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

}  // namespace

bool RtuMonitorPoller::Handshake(devicelink::LinkSession& link) {
  (void)link.Flush();
  if (link.Send("qqq") != LinkResult::Ok) Fail();
  std::string line;
  bool error = false;
  while (!Failed()) {
    if (link.ReadLine(line, kHandshakeLineSize, kHandshakeTimeoutMs) != LinkResult::Ok) {
      Fail();
      break;
    }
    if (Holds(line, "??")) break;
    if (Holds(line, "error")) {
      error = true;
      break;
    }
  }
  if (error && !Failed()) {
    // The unit is in another mode: its byte answer says when it has left it.
    (void)link.Flush();
    bool errorAgain = false;
    for (int attempt = 0; attempt < kByteTries && !errorAgain && !Failed(); ++attempt) {
      if (link.WriteChar('q') != LinkResult::Ok) {
        Fail();
        break;
      }
      while (link.ReadLine(line, kHandshakeLineSize, kHandshakeTimeoutMs) == LinkResult::Ok) {
        if (Holds(line, "error")) {
          errorAgain = true;
          break;
        }
      }
    }
    if (errorAgain && link.Send("q00") != LinkResult::Ok) Fail();
  }
  return !Failed();
}

void RtuMonitorPoller::OnErrorLine(devicelink::LinkSession& link) {
  if (!bytePoll_.load()) {
    bytePoll_.store(true);
    (void)link.Flush();
  } else {
    bytePoll_.store(false);
    if (link.Send("q00") != LinkResult::Ok) Fail();
  }
}

RtuPollResult RtuMonitorPoller::Poll(devicelink::LinkSession& link) {
  RtuPollResult result;
  if (Failed()) return result;
  if (bytePoll_.load()) {
    if (link.WriteChar('q') != LinkResult::Ok) Fail();
  } else if (kind_ == RtuKind::Plain) {
    (void)link.Send("status 0");
  } else {
    (void)link.Send("status", SendFlag::None);
  }
  if (Failed()) return result;

  const int size = kind_ == RtuKind::Plain ? kPlainLineSize : kX8LineSize;
  std::string line;
  while (link.ReadLine(line, size, kPollTimeoutMs) == LinkResult::Ok) {
    if (Holds(line, "??")) break;
    if (Holds(line, "error")) {
      OnErrorLine(link);
      result = RtuPollResult{};  // nothing of this tick is shown
      break;
    }
    if (kind_ == RtuKind::Plain) {
      if (Holds(line, "St=")) {
        result.status = ReadRtuStatusLine(line);
        break;
      }
    } else if (Holds(line, "StO:")) {
      if (auto words = ReadRtuX8OutputLine(line)) result.outputs = words;
    } else if (Holds(line, "StI:")) {
      if (auto counts = ReadRtuX8InputLine(line)) result.inputs = counts;
    }
  }

  if (!bytePoll_.load() && !Failed()) {
    std::lock_guard lock(pendingLock_);
    if (!pending_.empty()) {
      // The leading CR only clears the unit's line. It echoes as CR LF, which
      // no echo check of the whole text could match, so the check covers
      // the command after it.
      std::string command = pending_;
      if (command.front() == '\r') {
        if (link.WriteChar('\r') != LinkResult::Ok) Fail();
        command.erase(0, 1);
      }
      if (!Failed() && link.Send(command) != LinkResult::Ok && link.Lost()) Fail();
      result.commandSent = pending_;
      pending_.clear();
    }
  }
  return result;
}

void RtuMonitorPoller::SetPending(const std::string& command) {
  std::lock_guard lock(pendingLock_);
  pending_ = command.substr(0, 31);
}

std::string RtuMonitorPoller::Pending() const {
  std::lock_guard lock(pendingLock_);
  return pending_;
}

}  // namespace monitor
