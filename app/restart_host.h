#pragma once
// Restarts the connected host from the main program: the device link's
// restart with a progress box, then (unless kRestartNoReconnect) a new
// connection and identification. Used by the main dialog and by the host
// dialogs; UI thread.
#include "devicelink/unit/host_restart.h"

namespace dialogs {
class BusyDlg;
}

namespace app {

// A restart's progress on a busy box (none: nothing shown).
class BusyProgress final : public devicelink::RestartProgress {
public:
  explicit BusyProgress(dialogs::BusyDlg* box) : box_(box) {}
  void Start(const std::string& caption, const std::string& text, int steps) override;
  void Step() override;

private:
  dialogs::BusyDlg* box_;
};

// `box` may be null: a box of its own is shown under the main dialog then.
// True when the host announced itself again in time.
bool RestartHostSystem(dialogs::BusyDlg* box, unsigned flags);

}  // namespace app
