#pragma once
// Restarting a host and waiting until it announces itself again. The host
// may first need to be kept out of its safe mode (too many restarts in a
// short time): then the restart counter is reset or the program waits until
// the host has been alive long enough. Every wait runs on the program's
// clock and is counted on the progress the caller gives, one step a second.
#include <string>

#include "devicelink/link/link_session.h"
#include "devicelink/unit/unit_identity.h"

namespace devicelink {

enum RestartFlags : unsigned {
  kRestartKeepSettings = 0x1,  // "reset save" where the host has it
  kRestartNoReconnect = 0x4,   // the caller does not connect and identify afterwards
  kRestartOnlyWait = 0x8,      // send no reset, only wait for the host
  kRestartTwoWireHost = 0x20,
};

// The caller's progress box; each method may do nothing.
class RestartProgress {
public:
  virtual ~RestartProgress() = default;
  virtual void Start(const std::string& caption, const std::string& text, int steps) = 0;
  virtual void Step() = 0;
};

// What the restart of one host kind needs: whether "reset save" exists and
// the seconds a host of that version takes beyond the usual.
struct RestartKind {
  bool resetSave = false;
  int extraSeconds = 0;
};
RestartKind RestartKindOf(const std::string& version, bool twoWireHost);

// "Wait 2 minutes to avoid Safe mode" and its like; "" when no wait is due.
std::string SafeModeWaitText(const HostHealth& health);

// The restart that puts a host's pending settings in force: "reset save",
// then four seconds counted on the progress before the caller connects again.
void RestartForPendingSettings(LinkSession& link, RestartProgress& progress);

// Sends the restart and counts down until the host's banner comes back.
// True when it came before the count-down ran out. Connecting again is the
// caller's (kRestartNoReconnect only tells the caller).
bool RestartHost(LinkSession& link, const std::string& version, const HostHealth& health, unsigned flags,
                 RestartProgress& progress);

}  // namespace devicelink
