/*
 * Keeps, for each terminal device, a callback saying whether a simulated target still owes an
 * answer, so that a clock polling the program's descriptors can ask before it counts silence.
 * BusyTargetState registers its own Busy for the pair's slave device while it lives, and derives
 * its answer from the Reading, Waiting and Ended calls of the target's thread.
 */
#include "tests/support/busy_targets.h"

#include <map>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include "tests/support/pty_pair.h"

namespace testsupport {
namespace {

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<dev_t, std::function<bool()>>& Registry() {
  static std::map<dev_t, std::function<bool()>> targets;
  return targets;
}

}  // namespace

// A second registration for the same device replaces the first.
void RegisterBusyTarget(dev_t device, std::function<bool()> busy) {
  std::lock_guard lock(RegistryMutex());
  Registry()[device] = std::move(busy);
}

void UnregisterBusyTarget(dev_t device) {
  std::lock_guard lock(RegistryMutex());
  Registry().erase(device);
}

bool AnyTargetBusy(const pollfd* fds, nfds_t count) {
  // The lock is held across the callbacks, which is how UnregisterBusyTarget waits for a call in
  // progress.
  std::lock_guard lock(RegistryMutex());
  if (Registry().empty()) return false;
  for (nfds_t i = 0; i < count; ++i) {
    struct stat st {};
    // Closed descriptors, a failed fstat and anything but a character device are skipped; a pty
    // end is matched by its st_rdev.
    if (fds[i].fd < 0 || ::fstat(fds[i].fd, &st) != 0 || !S_ISCHR(st.st_mode)) continue;
    auto found = Registry().find(st.st_rdev);
    if (found != Registry().end() && found->second()) return true;
  }
  return false;
}

BusyTargetState::BusyTargetState(PtyPair& pty) : pty_(pty), device_(pty.SlaveDevice()) {
  // A device of 0 registers nothing, so Busy is never asked.
  if (device_ != 0) RegisterBusyTarget(device_, [this] { return Busy(); });
}

BusyTargetState::~BusyTargetState() {
  if (device_ != 0) UnregisterBusyTarget(device_);
}

std::string BusyTargetState::ReadSome(int waitMs) {
  // Marking it as reading first makes the target count as busy while it takes in the bytes.
  Reading();
  std::string in = pty_.ReadSome(0);
  // Only an empty read waits; the poll's outcome is not used, because the caller reads again.
  if (in.empty()) {
    Waiting();
    pollfd p{pty_.MasterFd(), POLLIN, 0};
    ::poll(&p, 1, waitMs);
  }
  return in;
}

bool BusyTargetState::Busy() const {
  if (ended_) return false;
  // Reading, or working on what it read, counts as busy.
  if (!listening_) return true;
  int unread = 0;
  const int fd = pty_.MasterFd();
  // Waiting counts as busy only while the master end holds bytes not yet read.
  return fd >= 0 && ::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0;
}

}  // namespace testsupport
