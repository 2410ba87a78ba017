#pragma once
// The main dialog in-process over a host unit on the test's port, in a
// settled program folder: what the tests of the host's buttons share.
#include <memory>
#include <string>

#include "app/button_roles.h"
#include "app/corvane_dlg.h"
#include "devicelink/link/connection.h"
#include "sysdef/state/control_mode.h"
#include "tests/app/main_program_fixture.h"
#include "ui/user_input.h"

namespace app {

class HostMainDialog : public MainProgram {
protected:
  void SetUp() override {
    MainProgram::SetUp();
    Settle();
    profile_->WriteString("Comms", "Device", "Host unit");
    profile_->WriteInt("Comms", "Port", kUnitPort);
  }
  void TearDown() override {
    dlg_.reset();
    devicelink::CommsClosePort();
    sysdef::SetControlMode(sysdef::kControlNone);
    MainProgram::TearDown();
  }
  CorvaneDlg& OpenMain() {
    dlg_ = std::make_unique<CorvaneDlg>();
    EXPECT_TRUE(dlg_->Create());
    dlg_->ShowWindow(true);
    return *dlg_;
  }
  // Opens the main dialog and connects it with "Connect" to the unit on the
  // test's port; false, with the failure said, when the link did not come up.
  bool OpenMainConnected() {
    OpenMain();
    if (!ui::user::Click(*dlg_, kConnectId)) {
      ADD_FAILURE() << "the main dialog's Connect could not be clicked";
      return false;
    }
    if (!devicelink::CommsIsConnected()) {
      ADD_FAILURE() << "the main dialog did not connect to the unit on its port";
      return false;
    }
    return true;
  }
  // The shown role button with `caption`; a failure naming those shown when
  // there is none.
  int RoleButton(const std::string& caption) {
    std::string shown;
    for (int id : kRoleButtonIds) {
      if (dlg_->GetItemText(id) == caption && dlg_->Item(id).IsVisible()) return id;
      shown += " [" + dlg_->GetItemText(id) + "]";
    }
    ADD_FAILURE() << "no role button " << caption << " among" << shown;
    return 0;
  }
  std::unique_ptr<CorvaneDlg> dlg_;
};

}  // namespace app
