#pragma once
// One poll of a two-wire RTU connected to the PC, and the handshake that
// opens its monitor. A unit busy in another mode answers "error"; the
// poller then asks it with the single byte 'q' until it says "error" again,
// when "q00" returns it to text commands. An output command the user asked
// for waits until the unit takes text commands again.
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "devicelink/link/link_session.h"
#include "monitor/engine/rtu/rtu_status_lines.h"

namespace monitor {

enum class RtuKind { Plain, X8 };

struct RtuPollResult {
  std::optional<RtuStatus> status;          // plain RTU
  std::optional<RtuX8OutputWords> outputs;  // RTUx8
  std::optional<std::array<int, 16>> inputs;
  std::string commandSent;  // the output command this poll sent, if any
};

class RtuMonitorPoller {
public:
  explicit RtuMonitorPoller(RtuKind kind) : kind_(kind) {}

  // "qqq" and the wait for the unit's "??"; false (and failed) when the
  // unit did not answer.
  bool Handshake(devicelink::LinkSession& link);
  RtuPollResult Poll(devicelink::LinkSession& link);

  // Any thread: the command the next poll in text mode sends.
  void SetPending(const std::string& command);
  std::string Pending() const;

  bool Failed() const { return failed_.load(); }
  bool BytePolling() const { return bytePoll_.load(); }

private:
  // An "error" line: into byte polling, or out of it with "q00".
  void OnErrorLine(devicelink::LinkSession& link);
  void Fail() { failed_.store(true); }

  RtuKind kind_;
  std::atomic<bool> failed_{false};
  std::atomic<bool> bytePoll_{false};
  mutable std::mutex pendingLock_;
  std::string pending_;
};

}  // namespace monitor
