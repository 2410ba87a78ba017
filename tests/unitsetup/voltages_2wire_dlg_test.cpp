// The two-wire voltage monitor offscreen, its worker measuring a simulated
// two-wire host on a pseudo-terminal: the parts each host version shows,
// Clear, the output trip test with its result box, an early stop, a
// tripped host and output states the texts do not know.
#include <gtest/gtest.h>

#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/close_while_loading.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_two_wire_host.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"
#include "unitsetup/twowire/voltages_2wire_dlg.h"

namespace unitsetup {
namespace {

class Voltages2WireDlgTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    // A reply may take a while on a loaded machine: a silent poll counts as
    // the whole wait only after a real quarter of a second.
    clock_.SetRealPollSlice(250);
  }
  void OpenDialog(const std::string& version) {
    host_.SetVersion(version);
    unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::TwoWireHost().With(host_.Rules()));
    Open(*unit_, devicelink::DeviceType::TwoWireHost);
    dlg_ = std::make_unique<Voltages2WireDlg>(nullptr, Voltages2WireSetup{version, "Two-wire"});
    ASSERT_TRUE(dlg_->Create());
    dlg_->ShowWindow(true);
  }
  void CloseDialog() {
    if (!dlg_) return;
    ui::user::Click(*dlg_, ui::IDOK);
    EXPECT_TRUE(ui::PumpUntil([&] { return dlg_->WorkerEnded(); }, 20000));
    dlg_.reset();
    unit_.reset();
    devicelink::CommsClosePort();
  }
  void TearDown() override {
    CloseDialog();
    LinkTest::TearDown();
  }
  bool Shown(int id) { return dlg_->Item(id).IsVisible(); }

  // The worker's half-second cycles pass at once; the exchanges take real time.
  testsupport::FakeClock clock_{testsupport::FakeClock::Mode::Auto};
  testsupport::ScopedClock scoped_{clock_};
  testsupport::ScriptedUi script_;
  testsupport::SimTwoWireHost host_;
  std::unique_ptr<testsupport::SimUnit> unit_;
  std::unique_ptr<Voltages2WireDlg> dlg_;
};

TEST_F(Voltages2WireDlgTest, WhatEachHostVersionShows) {
  struct Case {
    const char* version;
    bool stats, trip;
  };
  const Case cases[] = {{"v1.32", false, false}, {"v1.33", true, false}, {"1.50", true, true}};
  int fullHeight = 0;
  for (const Case& c : cases) {
    host_.SetErrors(5);
    OpenDialog(c.version);
    ASSERT_TRUE(ui::PumpUntil([&] { return dlg_->GetItemText(kV2wReturnLatest) == "24.500"; }, 5000)) << c.version;
    EXPECT_EQ(dlg_->GetItemText(kV2wVoltLatest), "26.100");
    EXPECT_EQ(dlg_->GetItemText(kV2wCurrentMax), "120");
    EXPECT_EQ(Shown(kV2wMeanLabel), c.stats) << c.version;
    EXPECT_EQ(Shown(kV2wErrors), c.stats) << c.version;
    EXPECT_EQ(Shown(kV2wTestOut), c.trip) << c.version;
    EXPECT_EQ(Shown(kV2wTripLabel), c.trip) << c.version;
    if (c.stats) {
      EXPECT_EQ(dlg_->GetItemText(kV2wPeak), "140");
    }
    if (c.trip) {
      // The error bits come with "show errors", from 1.47.
      ASSERT_TRUE(ui::PumpUntil([&] { return Shown(kV2wVinFailed); }, 5000)) << c.version;
      EXPECT_TRUE(Shown(kV2wOverCurrent));
      EXPECT_FALSE(Shown(kV2wVinLow));
      EXPECT_EQ(dlg_->GetItemText(kV2wMean), "120 (120)");
      EXPECT_EQ(dlg_->GetItemText(kV2wTrip), "120/500");
      EXPECT_EQ(dlg_->GetCaption(), "Two-wire Voltage Monitor - Normal");
      EXPECT_FALSE(testsupport::CheckReadableScreenshot(*dlg_, "voltages_2wire").empty());
    }
    const int height = dlg_->GetClientRect().Height();
    if (!c.stats) fullHeight = height;
    else EXPECT_GT(height, fullHeight) << "the dialog of an old host is shorter";
    // Clear blanks every minimum and maximum at the next refresh; a host
    // that no longer answers keeps them blank (its values stop changing).
    unit_->SetSilent(true);
    ui::user::Click(*dlg_, kV2wClear);
    EXPECT_TRUE(ui::PumpUntil([&] { return dlg_->GetItemText(kV2wVoltMin) == " "; }, 5000)) << c.version;
    EXPECT_EQ(dlg_->GetItemText(kV2wReturnMax), " ");
    CloseDialog();
  }
}

// The phases themselves are the poller's (its own tests walk them sample by
// sample); here the worker has just finished Neg when the window refreshes.
TEST_F(Voltages2WireDlgTest, TheResultBoxShowsOnceWhenTheNegPhaseEnds) {
  OpenDialog("v1.50");
  ASSERT_TRUE(ui::PumpUntil([&] { return dlg_->GetItemText(kV2wReturnLatest) == "24.500"; }, 20000));
  EXPECT_EQ(dlg_->ResultBoxes(), 0);
  monitor::TwoWirePollerParams& p = dlg_->Params();
  const int results[4][2] = {{0, 0}, {3, 16}, {118, 17}, {125, 21}};
  for (std::size_t i = 1; i < 4; ++i) {
    p.phaseResults[i].seconds = results[i][1];
    p.phaseResults[i].average = results[i][0];
  }
  script_.ExpectBox("Output Test currents:\n\nOff = 3 mA after 16 secs\nPos = 118 mA after 17 secs\nNeg = 125 mA after 21 secs",
                    ui::IDOK);
  ASSERT_TRUE(ui::PumpUntil([&] { return dlg_->ResultBoxes() == 1; }, 20000));
  EXPECT_EQ(dlg_->GetItemText(kV2wTestOut), "Test Trip");
  EXPECT_EQ(p.phaseResults[3].average.load(), -1);
  ui::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(dlg_->ResultBoxes(), 1);
}

TEST_F(Voltages2WireDlgTest, StoppingEarlyShowsNoBoxAndReleasesTheHoldOnce) {
  OpenDialog("v1.50");
  ui::user::Click(*dlg_, kV2wTestOut);
  ASSERT_TRUE(ui::PumpUntil([&] { return host_.Hold() == 1; }, 10000));
  ui::user::Click(*dlg_, kV2wTestOut);
  EXPECT_EQ(dlg_->GetItemText(kV2wTestOut), "Test Trip");
  ASSERT_TRUE(ui::PumpUntil([&] { return host_.Hold() == 0; }, 20000));
  ui::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(unit_->CountCommand("man hold = 0"), 1);
  EXPECT_EQ(dlg_->ResultBoxes(), 0);
}

TEST_F(Voltages2WireDlgTest, ClosingDuringTheTestReleasesTheHold) {
  OpenDialog("v1.50");
  ui::user::Click(*dlg_, kV2wTestOut);
  ASSERT_TRUE(ui::PumpUntil([&] { return host_.Hold() == 1; }, 10000));
  ui::user::Click(*dlg_, ui::IDOK);
  ASSERT_TRUE(ui::PumpUntil([&] { return dlg_->WorkerEnded(); }, 10000));
  EXPECT_EQ(host_.Hold(), 0);
}

TEST_F(Voltages2WireDlgTest, ATrippedHostAndStatesTheTextsDoNotKnow) {
  struct Case {
    const char* line;
    const char* caption;
  };
  const Case cases[] = {
      {"Tripped ave current=400 (390,0) trip=350 period=20", "Two-wire Voltage Monitor - TRIPPED!"},
      {"ave current=120 (118) trip=500 period=20", "Two-wire Voltage Monitor"},
      {"ave current=120 (118,9) trip=500 period=20", "Two-wire Voltage Monitor"},
  };
  for (const Case& c : cases) {
    host_.SetTripLine(c.line);
    OpenDialog("v1.50");
    // The trip texts read "average/trip" once the host's trip line is in;
    // the caption changes with them.
    ASSERT_TRUE(ui::PumpUntil([&] { return dlg_->GetItemText(kV2wTrip).find('/') != std::string::npos; }, 10000))
        << c.line;
    ui::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(dlg_->GetCaption(), c.caption) << c.line;
    if (std::string(c.line).rfind("Tripped", 0) == 0) {
      EXPECT_EQ(dlg_->GetItemText(kV2wTestOut), "Test Trip");
    }
    CloseDialog();
  }
}

// Closed at each of its first measurements: the worker ends before the
// window goes.
TEST_F(Voltages2WireDlgTest, ClosingWhileItMeasuresEndsTheWorkerBeforeTheWindow) {
  host_.SetVersion("1.50");
  unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::TwoWireHost().With(host_.Rules()));
  Open(*unit_, devicelink::DeviceType::TwoWireHost);
  int stage = 0;
  for (const char* command : {"show adc", "show adcstats", "show trip", "show errors", "show adc"}) {
    const monitortest::CloseBy by = monitortest::CloseWayOfStage(stage++);
    SCOPED_TRACE(std::string(command) + ", " + monitortest::CloseByName(by));
    Voltages2WireDlg dlg(nullptr, Voltages2WireSetup{"1.50", "Two-wire"});
    monitortest::RunAndCloseAtCommand(dlg, script_, "Two-wire Voltage Monitor", *unit_, command, by, ui::IDOK);
    EXPECT_FALSE(dlg.WorkerRunning()) << "the worker still ran when the window went";
    EXPECT_TRUE(ui::PumpUntil([&] { return dlg.WorkerEnded(); }, 20000));
  }
}

}  // namespace
}  // namespace unitsetup
