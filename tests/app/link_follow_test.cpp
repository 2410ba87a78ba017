// The main dialog's timer follows the link while a feature's worker may hold
// the port: a worker that closes and reopens the port (the monitors do now
// and then) is not a lost link, and a port closed and released is one.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/button_roles.h"
#include "app/corvane_dlg.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/port_lock.h"
#include "sysdef/state/control_mode.h"
#include "tests/app/host_main_dialog_fixture.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/support/simunit/sim_unit.h"
#include "ui/interaction.h"

namespace {

using namespace app;

class LinkFollow : public HostMainDialog {
protected:
  void SetUp() override {
    HostMainDialog::SetUp();
    profile_->WriteString("Comms", "System", "TavixV1");
  }
  // The role buttons as the window shows them: caption, shown, enabled.
  std::vector<std::string> RoleButtons() const {
    std::vector<std::string> out;
    for (int id : kRoleButtonIds) {
      const ui::Control button = dlg_->Item(id);
      out.push_back(dlg_->GetItemText(id) + (button.IsVisible() ? " shown" : " hidden") +
                    (button.IsEnabled() ? " enabled" : " disabled"));
    }
    return out;
  }
  // Until the main dialog's timer has run `ticks` more times.
  bool PumpTicks(int ticks) {
    const int until = dlg_->TimerTicks() + ticks;
    return ui::PumpUntil([&] { return dlg_->TimerTicks() >= until; }, 30000);
  }
};

TEST_F(LinkFollow, APortReopenedByAWorkerIsNoLossAndAPortClosedAndReleasedIs) {
  testsupport::HostIdentity identity;
  identity.version = "v1.86";
  testsupport::SimUnit unit(testsupport::RadioHostIdentRules(identity));
  ScopedPorts ports(unit.Path());
  ASSERT_TRUE(OpenMainConnected());
  CorvaneDlg& dlg = *dlg_;
  sysdef::ControlModes().controlMode = sysdef::kControlKestrum;
  dlg.SetKestrumHostId(7);
  ASSERT_TRUE(PumpTicks(1));
  const std::string caption = dlg.GetCaption();
  ASSERT_NE(caption.find(" - connected)"), std::string::npos) << caption;
  ASSERT_EQ(dlg.GetItemText(kConnectId), "Disco&nnect");
  const std::vector<std::string> buttons = RoleButtons();

  {
    SCOPED_TRACE("a worker holds the port closed for three ticks, then reopens it");
    std::atomic<bool> closed{false}, reopen{false}, reopened{false};
    std::thread worker([&] {
      std::lock_guard<devicelink::PortLock> port(devicelink::CommsPortLock());
      devicelink::CommsClosePort();
      closed = true;
      // Released by the test once the window has ticked; a failed test
      // releases it too, so the wait cannot outlive the test.
      while (!reopen.load()) std::this_thread::yield();
      reopened = devicelink::CommsOpenPort(0) == 0;
    });
    const bool wasClosed = ui::PumpUntil([&] { return closed.load(); }, 30000);
    const bool ticked = wasClosed && PumpTicks(3);
    const std::string captionWhileHeld = dlg.GetCaption();
    const std::string connectWhileHeld = dlg.GetItemText(kConnectId);
    reopen = true;
    worker.join();
    ASSERT_TRUE(wasClosed);
    ASSERT_TRUE(ticked);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(captionWhileHeld, caption);
    EXPECT_EQ(connectWhileHeld, "Disco&nnect");
    ASSERT_TRUE(PumpTicks(3));
    EXPECT_TRUE(devicelink::CommsIsConnected());
    EXPECT_EQ(dlg.GetCaption(), caption);
    EXPECT_EQ(dlg.GetItemText(kConnectId), "Disco&nnect");
    EXPECT_EQ(RoleButtons(), buttons);
    EXPECT_EQ(sysdef::ControlModes().controlMode.load(), sysdef::kControlKestrum);
    EXPECT_EQ(dlg.KestrumHostId(), 7);
  }
  {
    SCOPED_TRACE("a worker closes the port and releases it");
    std::thread worker([] {
      std::lock_guard<devicelink::PortLock> port(devicelink::CommsPortLock());
      devicelink::CommsClosePort();
    });
    worker.join();
    ASSERT_TRUE(PumpTicks(2));
    EXPECT_EQ(dlg.GetItemText(kConnectId), "Co&nnect");
    EXPECT_NE(dlg.GetCaption().find(" - disconnected)"), std::string::npos) << dlg.GetCaption();
    EXPECT_EQ(sysdef::ControlModes().controlMode.load(), sysdef::kControlNone);
    EXPECT_EQ(dlg.KestrumHostId(), -1);
  }
}

}  // namespace
