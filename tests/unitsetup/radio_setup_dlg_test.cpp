// The default compliance dialog and the surveyor setup, driven offscreen as
// a user would, the surveyor simulated on a real pseudo-terminal and the
// compliance read from the built catalogue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "platform/profile.h"
#include "tests/support/simunit/commands_since.h"
#include "tests/support/simunit/radio_setup_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"
#include "unitsetup/radiosetup/compliance_dlg.h"
#include "unitsetup/radio/compliance.h"
#include "unitsetup/radiosetup/surveyor_dlg.h"

namespace unitsetup {
namespace {

// The fixture gives each test a private home folder and a fresh profile file, installed as the app
// profile. It also resets the link state and the compliance slots. TearDown closes the port first,
// then undoes the rest, so no test sees another's link or profile.
class RadioSetupDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("CORVANE_HOME", temp_.Path().c_str(), 1);
    profile_ = std::make_unique<platform::Profile>(temp_.File("Corvane.ini"));
    platform::SetAppProfile(profile_.get());
    devicelink::ResetLinkState();
    radio::ComplianceLimits() = {};
  }
  void TearDown() override {
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
    platform::SetAppProfile(nullptr);
    radio::ComplianceLimits() = {};
    unsetenv("CORVANE_HOME");
  }
  testsupport::TempFolder temp_;
  std::unique_ptr<platform::Profile> profile_;
  testsupport::ScriptedUi script_;
};

TEST_F(RadioSetupDlgTest, ComplianceButtonsApplyTheSchemesTheyDescribe) {
  // Scheme 6 is stored before the dialog opens. No button stands for it.
  profile_->WriteInt("Radio", "Compliance", 6);
  // A scheme from the country that no button stands for stays on OK.
  script_.ExpectDialog("Radio Compliance", [&](ui::Dialog& d) {
    // -1 means no radio button is checked, which matches ComplianceButtonOf(6) giving -1.
    EXPECT_EQ(d.GetCheckedRadio(kComplianceFirstRadioId), -1);
    testsupport::CheckReadableScreenshot(d, "compliance_dlg");
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  {
    ComplianceDlg dlg(nullptr, temp_.Path());
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  }
  // OK with nothing checked keeps the stored 6 and makes its catalogue scheme the default
  // compliance.
  EXPECT_EQ(profile_->GetInt("Radio", "Compliance", -1), 6);
  EXPECT_EQ(radio::DefaultCompliance().schemeName, "US FCC");

  script_.ExpectDialog("Radio Compliance", [&](ui::Dialog& d) {
    // Button 4 maps to scheme 2. The stored value and the default slot both change on OK.
    ASSERT_TRUE(ui::user::Click(d, kComplianceFirstRadioId + 4));  // "U.K."
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  {
    ComplianceDlg dlg(nullptr, temp_.Path());
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  }
  EXPECT_EQ(profile_->GetInt("Radio", "Compliance", -1), 2);
  EXPECT_EQ(radio::DefaultCompliance().schemeName, "UK");
  EXPECT_EQ(radio::DefaultCompliance().freqMin, 458500000u);

  script_.ExpectDialog("Radio Compliance", [&](ui::Dialog& d) {
    // On reopening, the stored scheme 2 checks button 4 again.
    EXPECT_EQ(d.GetCheckedRadio(kComplianceFirstRadioId), 4);
    ASSERT_TRUE(ui::user::Click(d, kComplianceFirstRadioId + 2));  // "CE  (EU)"
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  {
    ComplianceDlg dlg(nullptr, temp_.Path());
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  }
  // A choice made before Cancel does not reach the profile.
  EXPECT_EQ(profile_->GetInt("Radio", "Compliance", -1), 2) << "Cancel stores nothing";
}

// Runs a simulated surveyor on a pseudo-terminal and opens a Surveyor link to it. Slot 0 is set to
// AUS CE by hand, so the dialog's band and power limit do not depend on the catalogue.
class SurveyorDlgTest : public RadioSetupDlgTest {
protected:
  void SetUp() override {
    RadioSetupDlgTest::SetUp();
    unit_ = std::make_unique<testsupport::SimUnit>(
        testsupport::SimDialect::Radio().With(testsupport::SurveyorSetupRules(surveyor_)));
    devicelink::ConnectionSettings s;
    s.port = unit_->Path();
    s.deviceType = s.linkType = devicelink::DeviceType::Surveyor;
    devicelink::ApplyConnectionSettings(s);
    ASSERT_EQ(devicelink::CommsOpenPort(0), 0);
    radio::ComplianceSlot& aus = radio::ComplianceLimits()[0];
    aus.schemeName = "AUS CE", aus.freqMin = 433050000, aus.freqMax = 434790000, aus.maxPower = 14;
  }
  // Returns the commands the simulated unit received from index first onward.
  std::vector<std::string> CommandsSince(std::size_t first) { return testsupport::CommandsSince(*unit_, first); }
  std::shared_ptr<testsupport::SimSurveyorState> surveyor_ = std::make_shared<testsupport::SimSurveyorState>();
  std::unique_ptr<testsupport::SimUnit> unit_;
};

TEST_F(SurveyorDlgTest, TypedFrequencyAndPowerAreProgrammed) {
  // The simulated surveyor reports power 40, above the AUS CE limit of 14. The combo offers 15
  // items and selects 7.
  unit_->Change([&] { surveyor_->power = 40; });
  std::size_t first = 0;
  script_.ExpectDialog("Setup Tavix Surveyor", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetCaption(), "Setup Tavix Surveyor - AUS CE compliance");
    EXPECT_EQ(d.GetItemText(kSurveyorRangeId), "433.050 - 434.790 MHz");
    EXPECT_EQ(d.Combo(kSurveyorPowerId).GetCount(), 15) << "nothing above the compliance's power";
    EXPECT_EQ(d.Combo(kSurveyorPowerId).GetCurSel(), 7) << "40 is above the limit";
    EXPECT_EQ(d.GetItemText(kSurveyorFrequencyId), "434.75000");
    // One spin click down takes 434.75 MHz to 434.7375 MHz, one 12.5 kHz channel.
    ASSERT_TRUE(ui::user::ClickSpin(d, kSurveyorSpinId, -1));
    EXPECT_EQ(d.GetItemText(kSurveyorFrequencyId), "434.73750") << "one click, one 12.5 kHz channel";
    testsupport::CheckReadableScreenshot(d, "surveyor_dlg");
    // The count is taken after the dialog has loaded, so only the commands sent on OK are
    // compared.
    first = unit_->Commands().size();
    ASSERT_TRUE(ui::user::TypeText(d, kSurveyorFrequencyId, "434.0125"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  SurveyorDlg dlg(nullptr);
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // The power is written first, then the typed 434.0125 MHz, which is already on the grid, and
  // then two resets.
  EXPECT_EQ(CommandsSince(first), (std::vector<std::string>{"set dbm limit 7", "set freq 434012500", "reset", "reset"}));
}

TEST_F(SurveyorDlgTest, NoChangeNoCommandAndAFrequencyOutsideTheBandIsRefused) {
  std::size_t first = 0;
  script_.ExpectDialog("Setup Tavix Surveyor", [&](ui::Dialog& d) {
    first = unit_->Commands().size();
    // 450 MHz lies outside the band. The first OK shows the refusal box and sends nothing.
    ASSERT_TRUE(ui::user::TypeText(d, kSurveyorFrequencyId, "450.0"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    EXPECT_TRUE(d.HasWindow()) << "the refusal keeps the dialog open";
    // 434.75 MHz is the frequency the unit already has, so OK programs nothing.
    ASSERT_TRUE(ui::user::TypeText(d, kSurveyorFrequencyId, "434.75"));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  // ExpectBox matches a fragment of the box text and answers it with OK.
  script_.ExpectBox("outside the AUS CE compliance", ui::IDOK);
  SurveyorDlg dlg(nullptr);
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(CommandsSince(first), std::vector<std::string>{});
}

}  // namespace
}  // namespace unitsetup
