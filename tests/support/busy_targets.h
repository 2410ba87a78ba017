#pragma once
// A pseudo-terminal hands the program's bytes to the other end at once,
// where a serial line would still be carrying them to the device: a drain
// returns before the simulated target has read anything. On a loaded
// machine the target may then still be reading, or working on, what the
// program sent when the program's wait for its answer begins, and a fake
// clock that counts a silent real slice as the whole wait would turn that
// delay into a time-out no device gives. A simulated target registers here
// for its line; the fake clock asks before it counts a poll as silent.
#include <functional>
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

}  // namespace testsupport
