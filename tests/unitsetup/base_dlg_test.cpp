// The radio setup dialog driven offscreen as a user would: mode 0 on a
// simulated radio on a real pseudo-terminal (compliance, programming, the
// factory panel), modes 1 and 2 as another dialog uses them.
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
#include "unitsetup/radiosetup/base_dlg.h"
#include "unitsetup/radio/compliance.h"

namespace unitsetup {
namespace {

using testsupport::SimRadioState;
using Commands = std::vector<std::string>;

// Each test gets its own temporary home and profile, a cleared link state, and one compliance slot
// covering 402 to 474 MHz at power 27 under No Scheme, all before any radio is connected.
class BaseDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Points CORVANE_HOME at the per-test folder and installs a profile file inside it as the app
    // profile, which the compliance test later reads back.
    setenv("CORVANE_HOME", temp_.Path().c_str(), 1);
    profile_ = std::make_unique<platform::Profile>(temp_.File("Corvane.ini"));
    platform::SetAppProfile(profile_.get());
    devicelink::ResetLinkState();
    // Limits fills only slot 0, so the whole table is cleared first, leaving no slot from a
    // previous test.
    radio::ComplianceLimits() = {};
    Limits("No Scheme", 0, 402000000, 474000000, 27);
    // The default radio_ is a remote, so its thresholds are set within a remote's limits before
    // any dialog opens.
    RemoteThresholds(*radio_);
  }
  // Within a remote's limits (good at most 8.0 V).
  static void RemoteThresholds(SimRadioState& r) { r.good = 75, r.warn = 60, r.low = 50, r.fail = 40; }
  void TearDown() override {
    // Cancel in mode 0 stops the link's waits; the opener lifts that again.
    devicelink::CommsAbortFlag().store(0);
    // Closing the port here lets the next test's Connect open it again.
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
    platform::SetAppProfile(nullptr);
    radio::ComplianceLimits() = {};
    unsetenv("CORVANE_HOME");
  }
  // Writes one compliance scheme into slot 0: its name, its id, the frequency band in Hz and the
  // maximum power setting.
  static void Limits(const char* name, int id, uint32_t low, uint32_t high, int power) {
    radio::ComplianceSlot& s = radio::ComplianceLimits()[0];
    s.schemeName = name, s.schemeId = id, s.freqMin = low, s.freqMax = high, s.maxPower = power;
  }
  void Connect() {
    // The simulated unit's rules hold the same SimRadioState as radio_, so whatever the dialog
    // programs shows up in radio_, and whatever a test sets there is what the radio reports.
    unit_ = std::make_unique<testsupport::SimUnit>(
        testsupport::SimDialect::Radio().With(testsupport::RadioSetupRules(radio_)));
    devicelink::ConnectionSettings s;
    s.port = unit_->Path();
    // Dcp radios use the DcpRadio type for both the device and the link; every other kind uses
    // Radio.
    s.deviceType = s.linkType = radio_->kind == SimRadioState::Kind::Dcp ? devicelink::DeviceType::DcpRadio
                                                                          : devicelink::DeviceType::Radio;
    devicelink::ApplyConnectionSettings(s);
    // Opening must return 0, or the test stops here, because every mode 0 dialog works over the
    // link.
    ASSERT_EQ(devicelink::CommsOpenPort(0), 0);
  }
  // The dialog in mode 0 on the simulated radio.
  std::unique_ptr<CBaseDlg> Radio() {
    auto d = std::make_unique<CBaseDlg>(nullptr);
    // Role 1 for a base and 2 otherwise; the caption the tests expect, Tavix Base or Tavix Remote,
    // follows it.
    d->unitRole = radio_->kind == SimRadioState::Kind::Base ? 1 : 2;
    d->unitVariant = radio_->kind == SimRadioState::Kind::TwoByTwo ? devicelink::kVariant2x2 : 0;
    d->linkType = radio_->kind == SimRadioState::Kind::Dcp ? devicelink::DeviceType::DcpRadio
                                                           : devicelink::DeviceType::Radio;
    // Version 3.30 packed into a word: 3 in the high byte and 30 in the low byte, 798 in all,
    // matching versionText.
    d->versionWord = 3 * 256 + 30;
    d->versionText = "v3.30";
    d->productIndex = radio_->kind == SimRadioState::Kind::Base ? 8 : 3;
    return d;
  }
  // Returns the commands the unit received from index first onward; tests record first just before
  // clicking, so commands sent while the dialog opened are not counted.
  Commands CommandsSince(std::size_t first) { return testsupport::CommandsSince(*unit_, first); }
  static bool Shown(ui::Dialog& d, int id) { return d.Item(id).IsVisible(); }
  // Collects, in id order, the texts of the shown boxes among count consecutive ids starting at
  // first, so a test can compare which positions a layout shows.
  static std::vector<std::string> ShownBoxes(ui::Dialog& d, int first, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
      if (Shown(d, first + i)) names.push_back(d.GetItemText(first + i));
    return names;
  }

  testsupport::TempFolder temp_;
  std::unique_ptr<platform::Profile> profile_;
  testsupport::ScriptedUi script_;
  // Shared with the simulated unit's rules; a test that replaces it must do so before Connect.
  std::shared_ptr<SimRadioState> radio_ = std::make_shared<SimRadioState>();
  std::unique_ptr<testsupport::SimUnit> unit_;
};

TEST_F(BaseDlgTest, ARemoteIsMovedIntoTheComplianceAfterTheLastChance) {
  // 450 MHz lies above the AUS CE band of 433.05 to 434.79 MHz, so the dialog warns and moves the
  // radio to 434.7875 MHz, shown as 434.78750.
  radio_->frequency = 450000000;
  Limits("AUS CE", 1, 433050000, 434790000, 14);
  Connect();
  std::size_t first = 0;
  script_.ExpectBox("WARNING\n\nThis radio has been operating at 450.0000 MHz\nbut will be moved to 434.7875 MHz to "
                    "comply\nwith the AUS CE compliance set in Corvane!",
                    ui::IDOK);
  script_.ExpectBox("These settings should ONLY be changed", ui::IDOK);
  script_.ExpectDialog("Setup Tavix Remote", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetCaption(), "Setup Tavix Remote - AUS CE compliance");
    EXPECT_EQ(d.GetItemText(kBaseBandId), "433.050 - 434.788 MHz");
    EXPECT_EQ(d.GetItemText(kBaseFrequencyId), "434.78750");
    EXPECT_EQ(d.Combo(kBasePowerId).GetCount(), 15);
    EXPECT_EQ(ShownBoxes(d, kBaseFirstDoutId, radio::kDoutPositions).size(), 9u);
    EXPECT_EQ(ShownBoxes(d, kBaseFirstDinId, radio::kDinPositions).size(), 10u);
    EXPECT_TRUE(Shown(d, kBaseFireId) && Shown(d, kBaseIdleId) && Shown(d, kBaseDiOverId));
    EXPECT_FALSE(Shown(d, kBaseRadioUpId));
    testsupport::CheckReadableScreenshot(d, "radio_setup_remote");
    // Taken just before OK, so only the programming commands are compared.
    first = unit_->Commands().size();
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  // Answering Yes to the last chance goes on with programming; the new frequency is sent, followed
  // by two resets.
  script_.ExpectBox("LAST CHANCE WARNING !", ui::IDYES);
  auto dlg = Radio();
  EXPECT_EQ(dlg->DoModal(), ui::IDOK);
  EXPECT_TRUE(dlg->Programmed());
  EXPECT_FALSE(dlg->Lost());
  const Commands sent = CommandsSince(first);
  ASSERT_GE(sent.size(), 3u);
  // Only the first three commands are fixed; any later ones are not checked.
  EXPECT_EQ(Commands(sent.begin(), sent.begin() + 3), (Commands{"set freq 434787500", "reset", "reset"}));
  EXPECT_EQ(radio_->frequency, 434787500u);
  // The programmed frequency is also stored under Radio/Frequency in the test's profile.
  EXPECT_EQ(profile_->GetInt("Radio", "Frequency", 0), 434787500);
}

TEST_F(BaseDlgTest, NoOrUnknownCompliantFrequencyLocksTheFrequency) {
  struct Case {
    const char* what;
    bool knowsFrequency;
    uint32_t low, high;
    const char* scheme;
    uint32_t schemeLow, schemeHigh;
    const char* warning;
    const char* band;
  };
  // In the first case the radio's band lies wholly outside the UK scheme, so no compliant
  // frequency exists; in the second the radio answers no frequency commands, so no band is shown
  // and nothing is warned.
  const Case cases[] = {
      {"disallowed", true, 433050000, 434790000, "UK", 458500000, 459100000, "DISALLOWED ON RADIO NETWORK",
       "(no compliant frequency)"},
      {"no frequency commands", false, 0, 0, "No Scheme", 402000000, 474000000, nullptr, "402.000 - 474.000 MHz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh radio state before Connect, so the new simulated unit uses
    // that state and the other case's settings do not carry over.
    radio_ = std::make_shared<SimRadioState>();
    RemoteThresholds(*radio_);
    radio_->knowsFrequency = c.knowsFrequency;
    if (c.knowsFrequency) radio_->rangeMin = c.low, radio_->rangeMax = c.high, radio_->frequency = c.low;
    Limits(c.scheme, 2, c.schemeLow, c.schemeHigh, 27);
    Connect();
    if (c.warning) script_.ExpectBox(c.warning, ui::IDOK);
    script_.ExpectBox("These settings should ONLY be changed", ui::IDOK);
    std::size_t first = 0;
    script_.ExpectDialog("Setup Tavix Remote", [&](ui::Dialog& d) {
      if (c.knowsFrequency) { EXPECT_EQ(d.GetItemText(kBaseBandId), c.band); }
      EXPECT_EQ(Shown(d, kBaseBandId), c.knowsFrequency);
      EXPECT_FALSE(d.Item(kBaseFrequencyId).IsEnabled());
      EXPECT_FALSE(d.Item(kBaseChannelSpinId).IsEnabled());
      EXPECT_FALSE(d.Item(kBaseOffsetId).IsEnabled());
      first = unit_->Commands().size();
      ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    });
    auto dlg = Radio();
    EXPECT_EQ(dlg->DoModal(), ui::IDOK);
    if (!c.knowsFrequency) {
      EXPECT_EQ(dlg->Reported().rangeMin, 402000000u) << "the whole band, narrowed to the scheme";
      EXPECT_FALSE(dlg->Reported().freqSettable);
    }
    EXPECT_EQ(CommandsSince(first), Commands{}) << "unchanged: nothing sent, nothing asked";
    // Closing after each case lets the next case's Connect open the port again.
    devicelink::CommsClosePort();
  }
}

TEST_F(BaseDlgTest, ABaseProgramsLoweredThresholdsInTheOrderItKeeps) {
  radio_->kind = SimRadioState::Kind::Base;
  // Base thresholds of 11.5, 10.0, 8.0 and 7.0 V, held in tenths.
  radio_->good = 115, radio_->warn = 100, radio_->low = 80, radio_->fail = 70;
  Connect();
  std::size_t first = 0;
  script_.ExpectBox("These settings should ONLY be changed", ui::IDOK);
  script_.ExpectDialog("Setup Tavix Base", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kBaseGoodId), "11.5");
    EXPECT_EQ(d.GetItemText(kBaseFailId), "7.0");
    for (int id : {int{kBaseFireId}, int{kBaseIdleId}, int{kBaseRepOverId}, int{kBaseOcGroupId}, int{kBaseAsapGroupId}})
      EXPECT_FALSE(Shown(d, id)) << id;
    EXPECT_TRUE(ShownBoxes(d, kBaseFirstDoutId, radio::kDoutPositions).empty());
    testsupport::CheckReadableScreenshot(d, "radio_setup_base");
    first = unit_->Commands().size();
    // Each below the old value of the one under it: the radio, keeping
    // its order after every command, takes them from the bottom up.
    ASSERT_TRUE(ui::user::ClickSpin(d, kBaseFailSpinId, -15));
    // Low goes from 8.0 to 6.5, below fail's old 7.0, so fail's new 5.5 has to reach the radio
    // before it.
    ASSERT_TRUE(ui::user::ClickSpin(d, kBaseLowSpinId, -15));
    ASSERT_TRUE(ui::user::ClickSpin(d, kBaseWarnSpinId, -25));
    ASSERT_TRUE(ui::user::ClickSpin(d, kBaseGoodSpinId, -25));
    // 11.5 minus 25 steps of 0.1 V gives 9.0.
    EXPECT_EQ(d.GetItemText(kBaseGoodId), "9.0");
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  auto dlg = Radio();
  EXPECT_EQ(dlg->DoModal(), ui::IDOK);
  EXPECT_EQ(CommandsSince(first),
            (Commands{"batt fail 5.5", "batt low 6.5", "batt warn 7.5", "batt good 9.0"}))
      << "no last chance and no reset for thresholds";
}

TEST_F(BaseDlgTest, EditingKeepsFrequencyThresholdsAndRatesInRange) {
  Connect();
  script_.ExpectBox("These settings should ONLY be changed", ui::IDOK);
  script_.ExpectDialog("Setup Tavix Remote", [&](ui::Dialog& d) {
    auto& dlg = static_cast<CBaseDlg&>(d);
    // The typed text is read as MHz while it is typed: 434.7563 gives 434756250 Hz, and OK stays
    // disabled until the edit is left.
    ASSERT_TRUE(ui::user::TypeText(d, kBaseFrequencyId, "434.7563"));
    EXPECT_EQ(dlg.EditFrequency(), 434756250u);
    EXPECT_FALSE(d.Item(ui::IDOK).IsEnabled()) << "while the frequency is typed";
    ASSERT_TRUE(ui::user::FocusControl(d, kBaseFrequencyId));
    // Leaving the frequency edit settles it at 434.75 MHz, rewrites it with five decimals and
    // enables OK again.
    ASSERT_TRUE(ui::user::FocusControl(d, kBaseNetIdId));
    EXPECT_EQ(dlg.EditFrequency(), 434750000u);
    EXPECT_EQ(d.GetItemText(kBaseFrequencyId), "434.75000");
    EXPECT_TRUE(d.Item(ui::IDOK).IsEnabled());
    // Digits without a point are still read as MHz: 4347 gives 434.7 MHz.
    ASSERT_TRUE(ui::user::TypeText(d, kBaseFrequencyId, "4347"));
    EXPECT_EQ(dlg.EditFrequency(), 434700000u);
    ASSERT_TRUE(ui::user::ClickSpin(d, kBaseChannelSpinId, 1));
    EXPECT_EQ(d.GetItemText(kBaseFrequencyId), "434.71250") << "one 12.5 kHz channel up";
    // Low (5.0) raised to Warn (6.0) stops just below it.
    ASSERT_TRUE(ui::user::ClickSpin(d, kBaseLowSpinId, 20));
    // Twenty steps of 0.1 V would reach 7.0; the value stops at 5.9, one step below warn.
    EXPECT_EQ(d.GetItemText(kBaseLowId), "5.9");
    // Forty steps up stop at 30, and the report interval's hundred steps stop at 60 in the same
    // way.
    ASSERT_TRUE(ui::user::ClickSpin(d, kBaseDiOverSpinId, 40));
    EXPECT_EQ(d.GetItemText(kBaseDiOverId), "30");
    ASSERT_TRUE(ui::user::ClickSpin(d, kBaseRepAfterSpinId, 100));
    EXPECT_EQ(d.GetItemText(kBaseRepAfterId), "60");
    // Stepping the repeat override 30 steps down runs past its lowest value, which is shown as
    // Off.
    ASSERT_TRUE(ui::user::ClickSpin(d, kBaseRepOverSpinId, -30));
    EXPECT_EQ(d.GetItemText(kBaseRepOverId), "Off");
    ASSERT_TRUE(ui::user::ClickSpin(d, kBaseIdleSpinId, 1));
    EXPECT_EQ(d.GetItemText(kBaseIdleId), "6:00") << "the entry after 5:00";
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  auto dlg = Radio();
  EXPECT_EQ(dlg->DoModal(), ui::IDCANCEL);
}

TEST_F(BaseDlgTest, ATwoByTwoRemoteShowsItsFourPositions) {
  radio_->kind = SimRadioState::Kind::TwoByTwo;
  // 0x1FF sets the first nine bits; clicking the second position (bit 1, value 2) leaves 511 - 2 =
  // 509, the only command sent, so the bits of positions that are not shown go back as they were
  // read.
  radio_->ocTest = 0x1FF;  // positions it does not show stay as they are
  Connect();
  std::size_t first = 0;
  script_.ExpectBox("These settings should ONLY be changed", ui::IDOK);
  script_.ExpectDialog("Setup Tavix", [&](ui::Dialog& d) {
    EXPECT_EQ(ShownBoxes(d, kBaseFirstDoutId, radio::kDoutPositions), (std::vector<std::string>{"Dout 1.1", "Dout 1.2"}));
    EXPECT_EQ(ShownBoxes(d, kBaseFirstDinId, radio::kDinPositions), (std::vector<std::string>{"Din 1.3", "Din 1.4"}));
    testsupport::CheckReadableScreenshot(d, "radio_setup_2x2");
    first = unit_->Commands().size();
    ASSERT_TRUE(ui::user::Click(d, kBaseFirstDoutId + 1));
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  auto dlg = Radio();
  EXPECT_EQ(dlg->DoModal(), ui::IDOK);
  EXPECT_EQ(CommandsSince(first), (Commands{"oc test 509"}));
}

TEST_F(BaseDlgTest, FactoryFirmwareTurnsTheDialogIntoTheTestPanel) {
  // With factory firmware the script expects no warning box before the dialog, which opens as the
  // test panel.
  radio_->factoryFirmware = true;
  Connect();
  script_.ExpectDialog("Setup Tavix Remote", [&](ui::Dialog& d) {
    auto& dlg = static_cast<CBaseDlg&>(d);
    EXPECT_TRUE(dlg.FactoryMode());
    EXPECT_FALSE(Shown(d, ui::IDOK));
    EXPECT_EQ(d.GetItemText(ui::IDCANCEL), "&Close");
    EXPECT_FALSE(Shown(d, kBaseGoodId) || Shown(d, kBaseOcGroupId) || Shown(d, kBaseFireId));
    ASSERT_NE(dlg.FactoryTimer(), 0);
    EXPECT_TRUE(d.HasTimer(dlg.FactoryTimer()));
    ASSERT_TRUE(ui::user::Click(d, kBaseRadioRxId));
    EXPECT_EQ(d.GetItemText(kBaseRadioRxId), "RADIO RX 2880");
    // The panel's timer is driven by hand; after twenty ticks the shown average and peak are both
    // 100 %.
    for (int i = 0; i < 20; ++i) d.FireTimer(dlg.FactoryTimer());
    EXPECT_EQ(d.GetItemText(kBaseRxAverageId), "100.00 % Ave.");
    EXPECT_EQ(d.GetItemText(kBaseRxPeakId), "100.0 % Peak");
    ASSERT_TRUE(ui::user::Click(d, kBaseRadioUpId));
    EXPECT_EQ(d.GetItemText(kBaseRadioUpId), "RADIO UP");
    EXPECT_EQ(d.GetItemText(kBaseRadioRxId), "Radio RX 2880");
    testsupport::CheckReadableScreenshot(d, "radio_setup_factory");
    ASSERT_TRUE(ui::user::Click(d, kBaseRadioUpId));  // a second click takes it down
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  auto dlg = Radio();
  EXPECT_EQ(dlg->DoModal(), ui::IDCANCEL);
  // The frequency is sent at least twice while the panel is open, and the receive command once,
  // for the single RX click.
  EXPECT_GE(unit_->CountCommand("set freq 434750000"), 2);
  EXPECT_EQ(unit_->CountCommand("radio rx 2880"), 1);
}

TEST_F(BaseDlgTest, BatteryModeEditsThresholdsWithoutTraffic) {
  // Battery mode needs no connection: the dialog works on the thresholds field, and OK stays
  // disabled until something changes.
  CBaseDlg dlg(nullptr);
  dlg.setupMode = radio::kSetupBattery;
  dlg.unitRole = 2;
  dlg.versionWord = 600;
  // Good 7.5, warn 6.0, low 5.0 and fail 4.0 V, held in tenths.
  dlg.thresholds = {75, 60, 50, 40};
  script_.ExpectDialog("Setup Battery", [&](ui::Dialog& d) {
    EXPECT_FALSE(d.Item(ui::IDOK).IsEnabled());
    EXPECT_FALSE(Shown(d, kBaseFrequencyId) || Shown(d, kBaseOcGroupId) || Shown(d, kBaseFireId));
    EXPECT_EQ(d.GetItemText(kBaseWarnId), "6.0");
    testsupport::CheckReadableScreenshot(d, "radio_setup_battery");
    // Ten steps up from 7.5 would give 8.5; the value stops at 8.0, the remote's good maximum, and
    // thresholds gets 80 back.
    ASSERT_TRUE(ui::user::ClickSpin(d, kBaseGoodSpinId, 10));
    EXPECT_EQ(d.GetItemText(kBaseGoodId), "8.0") << "the remote's good maximum";
    EXPECT_TRUE(d.Item(ui::IDOK).IsEnabled());
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(dlg.thresholds, (radio::Thresholds{80, 60, 50, 40}));
}

TEST_F(BaseDlgTest, OpenCircuitModeGivesBackTheChangeablePositions) {
  CBaseDlg dlg(nullptr);
  dlg.setupMode = radio::kSetupOpenCircuit;
  dlg.linkType = devicelink::DeviceType::DcpRadio;
  dlg.unitRole = 2;
  dlg.versionWord = 3 * 256 + 30;
  // The names are separated by NUL characters; the explicit length of 16 keeps the string from
  // ending at the first NUL.
  dlg.doutNames = std::string("Pump\0Gate\0Valve\0", 16);
  dlg.masks.hiddenDout = 0b10;
  dlg.masks.disabledDout = 0b100;
  dlg.ocMask = 0b1111;
  script_.ExpectDialog("Setup O/C", [&](ui::Dialog& d) {
    EXPECT_EQ(ShownBoxes(d, kBaseFirstDoutId, radio::kDoutPositions), (std::vector<std::string>{"Pump", "Gate", "Valve"}));
    EXPECT_FALSE(d.Item(kBaseFirstDoutId + 2).IsEnabled());
    EXPECT_FALSE(d.Button(kBaseFirstDoutId + 2).GetCheck()) << "a fixed position comes cleared";
    EXPECT_FALSE(Shown(d, kBaseFrequencyId) || Shown(d, kBaseGoodId) || Shown(d, kBaseAsapGroupId));
    EXPECT_FALSE(d.Item(ui::IDOK).IsEnabled());
    testsupport::CheckReadableScreenshot(d, "radio_setup_open_circuit");
    ASSERT_TRUE(ui::user::Click(d, kBaseFirstDoutId + 0));
    EXPECT_TRUE(d.Item(ui::IDOK).IsEnabled());
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // Of 0b1111 only bit 3 survives: the click unticked position 0, the disabled position 2 came
  // cleared, and the expected mask also has bit 1 clear.
  EXPECT_EQ(dlg.ocMask, 0b1000u);
}

}  // namespace
}  // namespace unitsetup
