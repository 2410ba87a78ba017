// The battery report of a Kestrum unit: its lines, then the dialog against
// a simulated unit on a pseudo-terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"
#include "unitsetup/system/batt_chg_dlg.h"
#include "unitsetup/system/battery_charge.h"

namespace unitsetup {
namespace {

// Each case pairs a reply line with the text BatteryChargeText is expected to give. In the third
// case, unit 259 shows as #3 and charge 300 as 44%, which matches both numbers wrapping at 256.
TEST(BatteryCharge, LinesGiveLocalAndRemoteTexts) {
  struct Case {
    const char* line;
    const char* text;  // "" for a line that is passed over
  };
  const Case cases[] = {
      {"Batt C=87", "Local 87%"},
      {"Unit=3: V=12.1 C=55", "Remote #3 - 55%"},
      {"Unit=259: C=300", "Remote #3 - 44%"},
      {"V:12 Unit=3 C=60", "Local 60%"},  // the ':' comes first
      {"Unit=0: C=20", "Local 20%"},
      {"Unit=3: V=12.1", ""},
      {"C=5", ""},
      {"Unit=3: C=", "Remote #3 - 0%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto text = BatteryChargeText(c.line);
    // value_or("") lets a passed-over line, which gives no text at all, match the "" entries of
    // the table.
    EXPECT_EQ(text.value_or(""), c.text);
  }
}

class BattChgDlgTest : public ::testing::Test {
protected:
  // Each test starts from a reset link and a fresh simulated unit that answers the batt command
  // with the given reply. An ASSERT that fails here only returns from Start, so the calling test
  // carries on.
  void Start(const std::string& reply) {
    devicelink::ResetLinkState();
    unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::Host());
    ASSERT_TRUE(unit_->Ok());
    unit_->Add("batt", reply);
    devicelink::ConnectionSettings s;
    s.port = unit_->Path();
    s.deviceType = s.linkType = devicelink::DeviceType::Kestrum;
    devicelink::ApplyConnectionSettings(s);
    ASSERT_EQ(devicelink::CommsOpenPort(0), 0);
  }
  // Closing the port and resetting the link here means the next test's Start opens a port from a
  // clean link state.
  void TearDown() override {
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
  }
  std::vector<std::string> Shown(ui::Dialog& d) {
    std::vector<std::string> lines;
    for (int i = 0; i < d.ListBox(kBattChgList).GetCount(); ++i) lines.push_back(d.ListBox(kBattChgList).GetItemText(i));
    return lines;
  }
  std::unique_ptr<testsupport::SimUnit> unit_;
  testsupport::ScriptedUi script_;
};

// The list keeps the order the lines arrived in, remote unit 7 first, and the reply ends at the ok
// line.
TEST_F(BattChgDlgTest, ChargesInArrivalOrderUntilOk) {
  Start("Unit=7: C=40\r\nBatt C=87\r\nUnit=3: C=55\r\nok\r\n");
  script_.ExpectDialog("Battery Charge %", [&](ui::Dialog& d) {
    EXPECT_EQ(Shown(d), (std::vector<std::string>{"Remote #7 - 40%", "Local 87%", "Remote #3 - 55%"}));
    testsupport::CheckReadableScreenshot(d, "battery_charge");
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  BattChgDlg dlg(nullptr);
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_TRUE(devicelink::LinkPortOpen()) << "released, not closed";
}

TEST_F(BattChgDlgTest, OkAloneLeavesAnEmptyListAndASilentUnitIsConnectionLost) {
  Start("ok\r\n");
  script_.ExpectDialog("Battery Charge %", [&](ui::Dialog& d) {
    EXPECT_TRUE(Shown(d).empty());
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  {
    // The braces end the first dialog before the unit is silenced, so the second run builds a new
    // dialog against a unit that answers nothing.
    BattChgDlg dlg(nullptr);
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  }
  unit_->SetSilent(true);
  // Against the silent unit the Connection lost box is dismissed, the dialog still opens, DoModal
  // returns IDCANCEL and the port ends up closed.
  script_.ExpectBox("Connection lost", ui::IDOK);
  script_.ExpectDialog("Battery Charge %", [](ui::Dialog&) {});
  BattChgDlg dlg(nullptr);
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_FALSE(devicelink::LinkPortOpen());
}

}  // namespace
}  // namespace unitsetup
