#pragma once
// What every simulated programming target on the master side of a real
// pseudo-terminal shares: its thread (started by the target's constructor,
// stopped and joined by Stop() or at the latest by the target's destructor),
// the reader of the bytes the program sends, and telling a fake clock while
// the target is still busy with them (busy_targets.h).
#include <atomic>
#include <cstdint>
#include <thread>

#include "tests/support/busy_targets.h"
#include "tests/support/pty_pair.h"

namespace testsupport {

class PtyTarget {
public:
  explicit PtyTarget(PtyPair& pty) : pty_(pty) {}
  virtual ~PtyTarget();
  PtyTarget(const PtyTarget&) = delete;
  PtyTarget& operator=(const PtyTarget&) = delete;

  // Ends the target's thread and waits for it. A target calls it first in
  // its own destructor, before its members go.
  void Stop();
  // Bytes read from the program so far.
  uint64_t BytesIn() const { return bytesIn_.load(); }

protected:
  // Runs Loop() on the target's thread: the last step of its constructor.
  void Start();
  virtual void Loop() = 0;
  // The next byte the program sent; false on a time-out (real milliseconds),
  // on Stop() or when the line is gone.
  bool ReadByte(uint8_t& out, int timeoutMs);
  bool Stopping() const { return stop_.load(); }

  PtyPair& pty_;

private:
  std::atomic<bool> stop_{false};
  BusyTargetState busy_{pty_};
  std::atomic<uint64_t> bytesIn_{0};
  std::thread thread_;
};

}  // namespace testsupport
