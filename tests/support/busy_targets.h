#pragma once
// A pseudo-terminal hands the program's bytes to the other end at once,
// where a serial line would still be carrying them to the device: a drain
// returns before the simulated target has read anything. On a loaded
// machine the target may then still be reading, or working on, what the
// program sent when the program's wait for its answer begins, and a fake
// clock that counts a silent real slice as the whole wait would turn that
// delay into a time-out no device gives. A simulated target registers here
// for its line; the fake clock asks before it counts a poll as silent.
#include <atomic>
#include <functional>
#include <string>
#include <poll.h>
#include <sys/types.h>

namespace testsupport {

// `busy` answers whether the target behind the terminal device `device`
// (the st_rdev of the program's end) still owes the program an answer to
// what it sent. It is called from the program's threads until the target is
// unregistered; unregistering waits for a call in progress.
void RegisterBusyTarget(dev_t device, std::function<bool()> busy);
void UnregisterBusyTarget(dev_t device);

// Whether a registered target behind any of these descriptors is busy.
bool AnyTargetBusy(const pollfd* fds, nfds_t count);

class PtyPair;

// What a simulated target's reading thread keeps: whether it waits for the
// program with nothing left unread. It is registered for the pair's line
// while the object lives; the target's thread must have ended before it goes.
class BusyTargetState {
public:
  explicit BusyTargetState(PtyPair& pty);
  ~BusyTargetState();
  BusyTargetState(const BusyTargetState&) = delete;
  BusyTargetState& operator=(const BusyTargetState&) = delete;

  // Called by the target's thread just before each read of the line, and
  // after a read found nothing, just before it waits.
  void Reading() { listening_ = false; }
  void Waiting() { listening_ = true; }
  // For a target that takes what has arrived at once: the program's bytes
  // read, or "" after waiting up to waitMs for some.
  std::string ReadSome(int waitMs);
  // The thread ended or is ending: it owes nothing more.
  void Ended() { ended_ = true; }

private:
  bool Busy() const;

  PtyPair& pty_;
  dev_t device_;
  std::atomic<bool> listening_{false};
  std::atomic<bool> ended_{false};
};

}  // namespace testsupport
