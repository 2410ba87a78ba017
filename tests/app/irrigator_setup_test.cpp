// A new user's path to the irrigation sequences: Connect to the Kestrum
// unit, "&Irrigator Setup", then "Ad&d" under the defined valves.
#include <gtest/gtest.h>

#include <memory>

#include "app/corvane_dlg.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "hostcfg/add_valve_dlg.h"
#include "hostcfg/seq_cfg_dlg.h"
#include "tests/app/main_program_fixture.h"
#include "tests/support/simunit/sim_irrigation_host.h"
#include "ui/user_input.h"

namespace {

using namespace app;

// The profile selects a Kestrum system and a host unit on kUnitPort, which ScopedPorts maps to the
// simulated unit's path.
class IrrigatorSetup : public MainProgram {
protected:
  void SetUp() override {
    MainProgram::SetUp();
    Settle();
    profile_->WriteString("Comms", "System", "Kestrum");
    profile_->WriteString("Comms", "Device", "Host unit");
    profile_->WriteInt("Comms", "Port", kUnitPort);
    devicelink::Comms().kestrumOption = true;
    testsupport::SimSequence s;
    s.weekdays = {"Wed"};
    s.valves = {{"Orchard", 2, 11, 0, 30, 0}};
    host_.Store(0, s);
    // The same sequence gets a second valve, so slot 0 holds Orchard alone and slot 3 holds
    // Orchard and Vines.
    s.valves.push_back({"Vines", 2, 11, 1, 45, 5});
    host_.Store(3, s);
  }
  void TearDown() override {
    // The dialog is destroyed before the port is closed.
    dlg_.reset();
    devicelink::CommsClosePort();
    MainProgram::TearDown();
  }
  testsupport::SimIrrigationHost host_;  // outlives the unit
  testsupport::SimUnit unit_{testsupport::IrrigationHostDialect(host_)};
  ScopedPorts ports_{unit_.Path()};
  std::unique_ptr<CorvaneDlg> dlg_;
};

TEST_F(IrrigatorSetup, ConnectThenIrrigatorSetupThenAddAValve) {
  dlg_ = std::make_unique<CorvaneDlg>();
  ASSERT_TRUE(dlg_->Create());
  dlg_->ShowWindow(true);
  // A Kestrum unit is always asked about its clock after a connection.
  ui_.ExpectDialog("Synchronise date/time", [](ui::Dialog& d) { d.EndDialog(ui::IDCANCEL); });
  ASSERT_TRUE(ui::user::Click(*dlg_, kConnectId));
  ASSERT_TRUE(devicelink::CommsIsConnected());
  // The role button is found by caption because its id among kRoleButtonIds is not fixed. A result
  // of 0 means none matched.
  int irrigator = 0;
  for (int id : kRoleButtonIds)
    if (dlg_->GetItemText(id) == "&Irrigator Setup") irrigator = id;
  ASSERT_NE(irrigator, 0);
  ASSERT_TRUE(dlg_->Item(irrigator).IsEnabled());

  std::string position, valves;
  // Both handlers are queued before the click. "Add Valve" opens from inside the sequences dialog,
  // before that dialog is cancelled.
  ui_.ExpectDialog("Irrigator Sequences", [&](ui::Dialog& d) {
    EXPECT_EQ(d.Template().id, 403);
    position = d.GetItemText(hostcfg::kSeqPosition);
    valves = d.CheckList(hostcfg::kSeqValves).GetItemText(1);
    ASSERT_TRUE(ui::user::Click(d, hostcfg::kSeqValveAdd));
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  ui_.ExpectDialog("Add Valve", [](ui::Dialog& d) {
    EXPECT_EQ(d.Template().id, 405);
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  ASSERT_TRUE(ui::user::Click(*dlg_, irrigator));
  // The two stored sequences show as "2 of 2", with list item 1 being Vines. Its stored field 1
  // appears as O:2.
  EXPECT_EQ(position, "2 of 2");
  EXPECT_EQ(valves, "   Vines (N:2, U:11, O:2, Water:45, Fert:5)");
  EXPECT_EQ(unit_.CountCommand("irrigate seq show 3"), 1);
  EXPECT_TRUE(devicelink::CommsIsConnected()) << "the editor releases the line without closing it";
}

}  // namespace
