/*
 * Restarts the host through the device link while a busy box shows its progress, using a new box
 * under the main dialog when none is given, then reconnects, clears the abort flag and identifies
 * the unit unless kRestartNoReconnect is set.
 */
#include "app/restart_host.h"

#include <memory>

#include "app/corvane_dlg.h"
#include "app/identification.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "dialogs/progress_box.h"

namespace app {

void BusyProgress::Start(const std::string& caption, const std::string& text, int steps) {
  if (box_) box_->Start(caption, text, steps);
}

void BusyProgress::Step() {
  if (box_) box_->Step();
}

bool RestartHostSystem(dialogs::BusyDlg* box, unsigned flags) {
  std::unique_ptr<dialogs::BusyDlg> own;
  if (!box) {
    own = std::make_unique<dialogs::BusyDlg>(CorvaneDlg::Current());
    own->Create();
    box = own.get();
  }
  BusyProgress progress(box);
  bool announced = false;
  {
    // Scoped so the link session ends before the reconnect below.
    devicelink::LinkSession link;
    announced = devicelink::RestartHost(link, UnitInfo().unitVersion, Health(), flags, progress);
  }
  if (!(flags & devicelink::kRestartNoReconnect)) {
    devicelink::CommsConnect();
    devicelink::CommsAbortFlag().store(0);
    IdentifyConnectedDevice();
    progress.Step();
  }
  return announced;
}

}  // namespace app
