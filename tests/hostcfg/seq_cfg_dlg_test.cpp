// The sequence editor and the valve dialog on real widgets, talking to the
// simulated irrigation host over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "hostcfg/add_valve_dlg.h"
#include "hostcfg/logic/irrigation/next_irrigation.h"
#include "hostcfg/seq_cfg_dlg.h"
#include "platform/calendar.h"
#include "tests/monitor/close_while_loading.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_irrigation_host.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace {

using namespace hostcfg;
using testsupport::SimIrrigationHost;
using testsupport::SimSequence;
using testsupport::SimValveLine;

SimSequence OnMondays(std::vector<SimValveLine> valves) {
  // Only Monday is ticked. Every other field keeps the SimSequence default.
  SimSequence s;
  s.weekdays = {"Mon"};
  s.valves = std::move(valves);
  return s;
}

class SeqCfg : public ::testing::Test {
protected:
  // The link state is reset so that no test starts with a connection or settings left by the
  // previous one.
  void SetUp() override { devicelink::ResetLinkState(); }
  void TearDown() override {
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
  }
  // The Kestrum unit on the line, connected.
  void Connect() {
    // The link is pointed at the simulated unit's pseudo-terminal path. The ASSERT on the open
    // only ends this helper, not the calling test.
    devicelink::ConnectionSettings s;
    s.port = unit_.Path();
    s.deviceType = devicelink::DeviceType::Kestrum;
    s.linkType = devicelink::DeviceType::Kestrum;
    devicelink::ApplyConnectionSettings(s);
    ASSERT_EQ(devicelink::CommsOpenPort(0), 0);
  }
  // The commands the unit received from `from` on.
  std::vector<std::string> CommandsFrom(std::size_t from) const {
    // The start is clamped to the size of the list, so a start past the end gives an empty list
    // rather than a bad iterator.
    const std::vector<std::string> all = unit_.Commands();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
  }
  // Two sequences: 1 cyclic on Mondays and Fridays, 7 every second day at
  // 18:00 and 06:00.
  void TwoSequences() {
    SimSequence one;
    one.weekdays = {"Mon", "Fri"};
    // "Main" is defined the same way in both sequences, so loading reports no disagreement. The
    // unnamed second valve of sequence 1 is listed as Valve_1_1.
    one.valves = {{"Main", 1, 4, 0, 20, 0}, {"", 1, 4, 1, 15, 3}};
    host_.Store(1, one);
    SimSequence seven;
    seven.interval = 2;
    seven.startTimes = {"18:00", "06:00"};
    seven.valves = {{"Main", 1, 4, 0, 20, 0}};
    host_.Store(7, seven);
  }

  testsupport::ScriptedUi ui_;
  // host_ is declared before unit_, so it is built first and destroyed last. unit_'s dialect
  // refers to it.
  SimIrrigationHost host_;  // outlives the unit
  testsupport::SimUnit unit_{testsupport::IrrigationHostDialect(host_)};
};

TEST_F(SeqCfg, OpensOnTheHigherSequenceAndUpdateWritesOnlyWhatChanged) {
  TwoSequences();
  Connect();
  std::size_t loaded = 0;
  ui_.ExpectDialog("Irrigator Sequences", [&](ui::Dialog& d) {
    // The dialog opens on the higher-numbered sequence, 7. Update stays disabled until something
    // changes.
    EXPECT_EQ(d.GetItemText(kSeqPosition), "2 of 2");
    EXPECT_FALSE(d.Item(kSeqUpdate).IsEnabled());
    EXPECT_TRUE(d.Item(kSeqDelete).IsEnabled());
    EXPECT_EQ(d.GetItemText(kSeqStart1), "18:00");
    EXPECT_EQ(d.GetItemText(kSeqStart2), "06:00");
    EXPECT_EQ(d.GetItemText(kSeqStart3), "");
    // Sequence 7 uses start times, so the cyclic start field is disabled. Radio index 1 stands for
    // every-N-days and for start times.
    EXPECT_FALSE(d.Item(kSeqCycleStart).IsEnabled());
    EXPECT_EQ(d.GetCheckedRadio(kSeqDaysSelected), 1);
    EXPECT_EQ(d.GetCheckedRadio(kSeqCyclic), 1);
    EXPECT_EQ(d.GetItemText(kSeqInterval), "2");
    EXPECT_EQ(d.GetItemText(kSeqMasterName), "Main");
    EXPECT_EQ(d.CheckList(kSeqValves).GetItemText(0), " * Main (N:1, U:4, O:1, Water:20, Fert:0)");
    EXPECT_EQ(d.CheckList(kSeqValves).GetItemText(1), "   Valve_1_1 (N:1, U:4, O:2, Water:15, Fert:3)");
    EXPECT_TRUE(d.CheckList(kSeqValves).GetCheck(0));
    EXPECT_FALSE(d.CheckList(kSeqValves).GetCheck(1));
    EXPECT_EQ(static_cast<SeqCfgDlg&>(d).TimerId(), kSeqTimerId);
    testsupport::CheckReadableScreenshot(d, "SeqCfgDlg");
    // The count is taken after loading, so the later comparison sees only the commands sent by
    // Update.
    loaded = unit_.Commands().size();

    ASSERT_TRUE(ui::user::FocusControl(d, kSeqStartDate));
    // Typing alone commits nothing. Moving the focus away takes the date and enables Update.
    ASSERT_TRUE(ui::user::TypeText(d, kSeqStartDate, "05/03"));
    ASSERT_TRUE(ui::user::FocusControl(d, kSeqEndDate));
    EXPECT_TRUE(d.Item(kSeqUpdate).IsEnabled());
    ASSERT_TRUE(ui::user::Click(d, kSeqUpdate));
    EXPECT_FALSE(d.Item(kSeqUpdate).IsEnabled());
    // Update already cleared the marks, so Cancel closes without asking to lose changes.
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  EXPECT_EQ(SeqCfgDlg().DoModal(), ui::IDCANCEL);
  // Only sequence 7 was changed, so only it is written. It is rebuilt from a reset, with numbers
  // sent unpadded ("18:0", "5/3"), and then checked back with the list command.
  EXPECT_EQ(CommandsFrom(loaded),
            (std::vector<std::string>{"irrigate reset", "irrigate startdate 5/3", "irrigate enddate 31/12",
                                      "irrigate interval 2", "irrigate schedat 18:0", "irrigate schedat 6:0",
                                      "irrigate valve 1,4,0,0,20,0,Main", "irrigate seq write 7",
                                      "irrigate seq list"}));
  ASSERT_TRUE(host_.Stored(7));
  EXPECT_EQ(host_.Stored(7)->startDate, "5/3");
  EXPECT_EQ(hostcfg::SequenceNumbersInUse(), 0) << "Exit gave the numbers back";
  // A successful save keeps the port open.
  EXPECT_TRUE(devicelink::CommsPortIsOpen()) << "released without closing";
}

// The next-run field stands left of the "Master Valve" group, and the
// longest time it shows (three-digit days) fits it whole.
TEST_F(SeqCfg, TheNextRunFieldFitsBesideTheMasterValve) {
  TwoSequences();
  Connect();
  ui_.ExpectDialog("Irrigator Sequences", [&](ui::Dialog& d) {
    testsupport::CheckTidyScreenshot(d, "SeqCfgDlgLayout");
    // The longest text is 365 days, 23 hours and 59 minutes.
    const std::string longest = TimeLeftText(365 * 86400u + 23 * 3600u + 59 * 60u);
    ASSERT_EQ(longest, " 365 days 23 hours and 59 mins");
    ui::Control field = d.Item(kSeqNextRun);
    // The text and the edit's frame and margins on either side.
    EXPECT_LE(field.TextWidth(longest) + 8, field.GetRect().Width()) << longest;
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  EXPECT_EQ(SeqCfgDlg().DoModal(), ui::IDCANCEL);
}

TEST_F(SeqCfg, AHostWithoutSequencesOpensANewOne) {
  Connect();
  ui_.ExpectDialog("Irrigator Sequences", [&](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kSeqPosition), "1 of 1");
    // The new sequence is marked as changed from the start, so Update is enabled.
    EXPECT_TRUE(d.Item(kSeqUpdate).IsEnabled());
    EXPECT_EQ(d.GetItemText(kSeqStartDate), "01/01");
    EXPECT_EQ(d.GetItemText(kSeqEndDate), "31/12");
    EXPECT_EQ(d.GetCheckedRadio(kSeqDaysSelected), 0);
    for (int id : kSeqWeekdays) EXPECT_FALSE(d.Button(id).GetCheck());
    EXPECT_EQ(d.GetCheckedRadio(kSeqCyclic), 0);
    EXPECT_EQ(d.GetItemText(kSeqCycleStart), "00:00");
    EXPECT_EQ(d.GetItemText(kSeqPeriod), "01:00");
    EXPECT_EQ(d.GetItemText(kSeqRuns), "5");
    // The new sequence has no weekday, so no next run can be found.
    EXPECT_EQ(d.GetItemText(kSeqNextRun), "Invalid sequence");
    // Typed entries the host would refuse are not taken.
    ASSERT_TRUE(ui::user::FocusControl(d, kSeqRuns));
    // 300 does not fit in a byte. Leaving the field shows the range box, and repeats keeps 5. The
    // FocusControl result goes unchecked because the focus may be sent back.
    ASSERT_TRUE(ui::user::TypeText(d, kSeqRuns, "300"));
    ui::user::FocusControl(d, kSeqStartDate);
    const SequenceBlock& work = static_cast<SeqCfgDlg&>(d).Editor()->Work();
    EXPECT_EQ(work.repeats, 5);
    ASSERT_TRUE(ui::user::TypeText(d, kSeqRuns, "7"));
    ASSERT_TRUE(ui::user::FocusControl(d, kSeqRuns));
    ASSERT_TRUE(ui::user::FocusControl(d, kSeqStartDate));
    EXPECT_EQ(work.repeats, 7);
    // 31 April is refused with a box, and the start date stays at 1/1.
    ASSERT_TRUE(ui::user::TypeText(d, kSeqStartDate, "31/04"));
    ui::user::FocusControl(d, kSeqEndDate);
    EXPECT_EQ(work.startDay, 1);
    EXPECT_EQ(work.startMonth, 1);
    ASSERT_TRUE(ui::user::TypeText(d, kSeqStartDate, "01/01"));
    // Update fails validation with "No days selected", so nothing is written and the marks stay.
    // Cancel therefore asks to lose changes.
    ASSERT_TRUE(ui::user::Click(d, kSeqUpdate));
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  // The boxes are expected in this order, matching the order of the steps above.
  ui_.ExpectBox("Please enter an integer between 1 and 255.", ui::IDOK);
  ui_.ExpectBox("Invalid start date", ui::IDOK);
  ui_.ExpectBox("No days selected", ui::IDOK);
  ui_.ExpectBox("Sequences not updated.\nLose changes?", ui::IDYES);
  const std::size_t before = unit_.Commands().size();
  EXPECT_EQ(SeqCfgDlg().DoModal(), ui::IDCANCEL);
  for (const std::string& c : CommandsFrom(before)) EXPECT_EQ(c.find("irrigate seq write"), std::string::npos) << c;
}

TEST_F(SeqCfg, ValveRules) {
  std::vector<SimValveLine> sixteen;
  // Sixteen valves on units 0 to 15 fill every slot of sequence 2. "Extra" on unit 20 makes 17
  // valves in the list.
  for (int u = 0; u < 16; ++u) sixteen.push_back({"V" + std::to_string(u), 1, u, 0, 10, 0});
  host_.Store(2, OnMondays(sixteen));
  host_.Store(9, OnMondays({{"Extra", 1, 20, 0, 5, 0}}));
  Connect();
  ui_.ExpectDialog("Irrigator Sequences", [&](ui::Dialog& d) {
    ui::CheckListCtrl list = d.CheckList(kSeqValves);
    ASSERT_EQ(list.GetCount(), 17);
    // The dialog opens on sequence 9, the second one, so Previous goes to sequence 2.
    ASSERT_TRUE(ui::user::Click(d, kSeqPrevious));
    EXPECT_EQ(d.GetItemText(kSeqPosition), "1 of 2");
    // A 17th valve is refused and its tick taken away.
    ASSERT_TRUE(ui::user::ToggleCheckItem(d, kSeqValves, 16));
    EXPECT_FALSE(d.CheckList(kSeqValves).GetCheck(16));
    // Without the master's tick the next valve is the master.
    ASSERT_TRUE(ui::user::ToggleCheckItem(d, kSeqValves, 0));
    EXPECT_EQ(d.CheckList(kSeqValves).GetItemText(1).substr(0, 5), " * V1");
    EXPECT_EQ(d.CheckList(kSeqValves).GetItemText(0).substr(0, 5), "   V0");
    EXPECT_EQ(d.GetItemText(kSeqMasterName), "V1");
    // The master number field shows the master's index in the valve list.
    EXPECT_EQ(d.GetItemText(kSeqMasterNumber), "1");
    EXPECT_TRUE(d.Item(kSeqValveDelete).IsEnabled()) << "V0 is used by no sequence now";

    // A valve defined twice reopens the dialog; a name with a blank is refused.
    ASSERT_TRUE(ui::user::Click(d, kSeqValveAdd));
    // The first attempt clashes with Extra: it is stored with output 0 and listed as O:1, so
    // typing 1 names the same valve. Output 9 and a name with a blank are refused while the dialog
    // stays open. "Side" is added with the default water of 1.
    ASSERT_EQ(d.CheckList(kSeqValves).GetCount(), 18);
    EXPECT_EQ(d.CheckList(kSeqValves).GetItemText(17), "   Side (N:1, U:21, O:1, Water:1, Fert:0)");

    // The unused V0 goes; the valves after it move up a line.
    ASSERT_EQ(d.CheckList(kSeqValves).GetCurSel(), 0);
    // V0 is deleted after confirmation. Every valve after it moves up one index, so V1, still the
    // master, now has number 0.
    ASSERT_TRUE(ui::user::Click(d, kSeqValveDelete));
    ASSERT_EQ(d.CheckList(kSeqValves).GetCount(), 17);
    EXPECT_EQ(d.CheckList(kSeqValves).GetItemText(0).substr(0, 5), " * V1");
    EXPECT_EQ(d.GetItemText(kSeqMasterNumber), "0");

    // The slider steps to the sequence it is moved to.
    ASSERT_TRUE(ui::user::MoveSlider(d, kSeqSlider, 2));
    EXPECT_EQ(d.GetItemText(kSeqPosition), "2 of 2");
    EXPECT_EQ(d.GetItemText(kSeqMasterName), "Extra");
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  ui_.ExpectBox("Only 16 valves per sequence", ui::IDOK);
  ui_.ExpectDialog("Add Valve", [](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kValveWater), "1");
    testsupport::CheckReadableScreenshot(d, "AddValveDlg");
    ui::user::TypeText(d, kValveName, "Again");
    ui::user::TypeText(d, kValveNet, "1");
    ui::user::TypeText(d, kValveUnit, "20");
    ui::user::TypeText(d, kValveOutput, "1");
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  ui_.ExpectBox("Valve Already defined", ui::IDOK);
  ui_.ExpectDialog("Add Valve", [](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kValveName), "Again") << "opens again with the values entered";
    ui::user::TypeText(d, kValveUnit, "21");
    ui::user::TypeText(d, kValveOutput, "9");
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    EXPECT_TRUE(d.HasWindow());
    ui::user::TypeText(d, kValveOutput, "1");
    ui::user::TypeText(d, kValveName, "Side Bed");
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
    EXPECT_TRUE(d.HasWindow());
    ui::user::TypeText(d, kValveName, "Side");
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  ui_.ExpectBox("between 1 and 8", ui::IDOK);
  ui_.ExpectBox("Valve names can't have spaces", ui::IDOK);
  ui_.ExpectBox("Delete definition for valve: V0\nAre you sure?", ui::IDYES);
  ui_.ExpectBox("Sequences not updated.\nLose changes?", ui::IDYES);
  EXPECT_EQ(SeqCfgDlg().DoModal(), ui::IDCANCEL);
}

TEST_F(SeqCfg, StartTimesMoveUpAndDisagreeingValvesAreToldOnce) {
  TwoSequences();
  // Sequence 1's "Main" is given water 25 while sequence 7 keeps 20. That makes one disagreeing
  // valve, reported once in a box before the dialog opens.
  SimSequence one = *host_.Stored(1);
  one.valves[0].water = 25;  // "Main" differs from sequence 7's
  host_.Store(1, one);
  Connect();
  ui_.ExpectBox("Sequences define these valves differently:\nMain (N:1, U:4, O:1, Water:25, Fert:0)", ui::IDOK);
  ui_.ExpectDialog("Irrigator Sequences", [&](ui::Dialog& d) {
    ASSERT_TRUE(ui::user::FocusControl(d, kSeqStart3));
    ASSERT_TRUE(ui::user::TypeText(d, kSeqStart3, "12:00"));
    ASSERT_TRUE(ui::user::FocusControl(d, kSeqStart1));
    // Emptying Start 1 while Start 2 and Start 3 are set moves both up when the focus leaves.
    ASSERT_TRUE(ui::user::TypeText(d, kSeqStart1, ""));
    ASSERT_TRUE(ui::user::FocusControl(d, kSeqInterval));
    EXPECT_EQ(d.GetItemText(kSeqStart1), "06:00");
    EXPECT_EQ(d.GetItemText(kSeqStart2), "12:00");
    EXPECT_EQ(d.GetItemText(kSeqStart3), "");
    // Entering Start 3 while Start 2 is unset goes to Start 2.
    ASSERT_TRUE(ui::user::FocusControl(d, kSeqStart2));
    ASSERT_TRUE(ui::user::TypeText(d, kSeqStart2, ""));
    ASSERT_TRUE(ui::user::FocusControl(d, kSeqInterval));
    EXPECT_EQ(d.GetItemText(kSeqStart2), "");
    // The result is not asserted because the focus is moved to Start 2 instead.
    ui::user::FocusControl(d, kSeqStart3);
    EXPECT_EQ(d.GetFocusId(), kSeqStart2);
    // A time past the day is refused.
    ASSERT_TRUE(ui::user::TypeText(d, kSeqStart2, "24:00"));
    // 24:00 is refused, the "Invalid Time" box is shown, and the focus is put back on Start 2.
    EXPECT_FALSE(ui::user::FocusControl(d, kSeqInterval)) << "the focus comes back";
    EXPECT_EQ(d.GetFocusId(), kSeqStart2);
    // Start 2 is cleared so that Cancel meets only the lose-changes question.
    ASSERT_TRUE(ui::user::TypeText(d, kSeqStart2, ""));
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  ui_.ExpectBox("Invalid Time", ui::IDOK);
  ui_.ExpectBox("Sequences not updated.\nLose changes?", ui::IDYES);
  EXPECT_EQ(SeqCfgDlg().DoModal(), ui::IDCANCEL);
}

TEST_F(SeqCfg, AHostThatDoesNotKeepTheWriteIsASaveError) {
  host_.Store(7, OnMondays({{"Main", 1, 4, 0, 20, 0}}));
  // The host answers writes but does not keep them, so the check-back list lacks the new number.
  host_.RefuseWrites(true);
  Connect();
  ui_.ExpectDialog("Irrigator Sequences", [&](ui::Dialog& d) {
    // A new sequence 0 on Tuesdays with valve Main.
    ASSERT_TRUE(ui::user::Click(d, kSeqAdd));
    EXPECT_EQ(d.GetItemText(kSeqPosition), "1 of 2");
    ASSERT_TRUE(ui::user::Click(d, kSeqWeekdays[1]));
    ASSERT_TRUE(ui::user::ToggleCheckItem(d, kSeqValves, 0));
    EXPECT_EQ(d.GetItemText(kSeqMasterName), "Main");
    // The write is sent once. The list then shows 0 missing, so the save fails, the mark stays and
    // the port is closed.
    ASSERT_TRUE(ui::user::Click(d, kSeqUpdate));
    const SequenceEditor* e = static_cast<SeqCfgDlg&>(d).Editor();
    EXPECT_EQ(e->Sequence(0).Number(), 0);
    EXPECT_EQ(e->Sequence(0).Block().modified, 1) << "the mark stays";
    EXPECT_TRUE(e->Changed());
    EXPECT_TRUE(d.Item(kSeqUpdate).IsEnabled());
    EXPECT_FALSE(devicelink::CommsPortIsOpen()) << "released with closing";
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  ui_.ExpectBox("Sequence save error", ui::IDOK);
  ui_.ExpectBox("Sequences not updated.\nLose changes?", ui::IDYES);
  EXPECT_EQ(SeqCfgDlg().DoModal(), ui::IDCANCEL);
  EXPECT_EQ(unit_.CountCommand("irrigate seq write 0"), 1);
  EXPECT_EQ(host_.Numbers(), std::vector<int>{7});
}

// A sequence written before a later write failed is not written again by
// the next Update; the one that failed and those after it are.
TEST_F(SeqCfg, AnUpdateCutShortWritesOnlyWhatItHadNotWrittenNextTime) {
  // Sequences 1, 4 and 7, each on Mondays with "Main".
  for (int n : {1, 4, 7}) host_.Store(n, OnMondays({{"Main", 1, 4, 0, 20, 0}}));
  // The host will not answer the next write of sequence 4, so the first Update stops there.
  host_.SilenceNextWrite(4);
  Connect();
  std::vector<std::string> firstUpdate, secondUpdate;
  ui_.ExpectDialog("Irrigator Sequences", [&](ui::Dialog& d) {
    // Tuesday added to each of the three, from the first to the last.
    ASSERT_TRUE(ui::user::MoveSlider(d, kSeqSlider, 1));
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(d.GetItemText(kSeqPosition), std::to_string(k + 1) + " of 3");
      ASSERT_TRUE(ui::user::Click(d, kSeqWeekdays[1]));
      if (k < 2) {
        ASSERT_TRUE(ui::user::Click(d, kSeqNext));
      }
    }
    std::size_t before = unit_.Commands().size();
    ASSERT_TRUE(ui::user::Click(d, kSeqUpdate));
    firstUpdate = CommandsFrom(before);
    const SequenceEditor* e = static_cast<SeqCfgDlg&>(d).Editor();
    // Sequence 1's write went through before the failure, so only its mark is cleared. Sequences 4
    // and 7 stay marked.
    EXPECT_EQ(e->Sequence(0).Block().modified, 0) << "written before the failure";
    EXPECT_EQ(e->Sequence(1).Block().modified, 1);
    EXPECT_EQ(e->Sequence(2).Block().modified, 1);
    EXPECT_TRUE(d.Item(kSeqUpdate).IsEnabled());
    // The user connects again and updates once more.
    Connect();
    before = unit_.Commands().size();
    ASSERT_TRUE(ui::user::Click(d, kSeqUpdate));
    secondUpdate = CommandsFrom(before);
    // Both remaining writes are kept, so no marks are left and Update is disabled. Cancel then
    // asks nothing.
    EXPECT_FALSE(d.Item(kSeqUpdate).IsEnabled());
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  ui_.ExpectBox("Sequence save error", ui::IDOK);
  EXPECT_EQ(SeqCfgDlg().DoModal(), ui::IDCANCEL);
  const auto writes = [](const std::vector<std::string>& commands) {
    std::vector<std::string> out;
    for (const std::string& c : commands)
      if (c.rfind("irrigate seq write ", 0) == 0) out.push_back(c);
    return out;
  };
  EXPECT_EQ(writes(firstUpdate), (std::vector<std::string>{"irrigate seq write 1", "irrigate seq write 4"}));
  // The second Update skips sequence 1. It writes only the still-marked 4 and 7.
  EXPECT_EQ(writes(secondUpdate), (std::vector<std::string>{"irrigate seq write 4", "irrigate seq write 7"}));
  for (int n : {1, 4, 7}) {
    ASSERT_TRUE(host_.Stored(n)) << n;
    EXPECT_EQ(host_.Stored(n)->weekdays, (std::vector<std::string>{"Mon", "Tue"})) << n;
  }
}

TEST_F(SeqCfg, DeletingTheOnlySequenceTellsTheHostAndCloses) {
  host_.Store(4, OnMondays({{"Main", 1, 4, 0, 20, 0}}));
  Connect();
  ui_.ExpectDialog("Irrigator Sequences", [&](ui::Dialog& d) {
    // Abort asks for confirmation and then reports. The host counts one abort.
    ASSERT_TRUE(ui::user::Click(d, kSeqAbort));
    EXPECT_EQ(host_.Aborts(), 1);
    // Deleting the only sequence sends "irrigate seq del 4" after confirmation, and the dialog
    // closes itself without a Cancel click.
    ASSERT_TRUE(ui::user::Click(d, kSeqDelete));
  });
  ui_.ExpectBox("Abort Active Sequence\nAre you sure?", ui::IDYES);
  ui_.ExpectBox("Active sequence (if any) aborted", ui::IDOK);
  ui_.ExpectBox("Delete sequence\nAre you sure?", ui::IDYES);
  EXPECT_EQ(SeqCfgDlg().DoModal(), ui::IDCANCEL);
  EXPECT_EQ(unit_.CountCommand("irrigate seq del 4"), 1);
  EXPECT_TRUE(host_.Numbers().empty());
}

TEST_F(SeqCfg, TheTimerRenewsTheTimeToTheNextRun) {
  SimSequence daily = OnMondays({{"Main", 1, 4, 0, 20, 0}});
  daily.weekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  daily.cycleStart = "06:00";
  host_.Store(0, daily);
  Connect();
  const char* was = std::getenv("TZ");
  const std::string previous = was ? was : "";
  // With TZ set to UTC0, local time equals the fake clock's time, so the next run at 06:00 is six
  // hours after midnight. The old value is restored after the dialog.
  setenv("TZ", "UTC0", 1);
  std::string first, later;
  ui_.ExpectDialog("Irrigator Sequences", [&](ui::Dialog& d) {
    testsupport::FakeClock clock(testsupport::FakeClock::Mode::Auto, 1767225600 /* 2026-01-01 00:00 */);
    testsupport::ScopedClock scoped(clock);
    auto& dlg = static_cast<SeqCfgDlg&>(d);
    dlg.FireTimer(dlg.TimerId());
    first = d.GetItemText(kSeqNextRun);
    // At 05:59 one minute is left before the 06:00 run.
    clock.SetNow(1767225600 + 5 * 3600 + 59 * 60);
    dlg.FireTimer(dlg.TimerId());
    later = d.GetItemText(kSeqNextRun);
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  EXPECT_EQ(SeqCfgDlg().DoModal(), ui::IDCANCEL);
  if (was) setenv("TZ", previous.c_str(), 1);
  else unsetenv("TZ");
  // The texts are copied out and compared after TZ has been restored.
  EXPECT_EQ(first, " 0 days 6 hours and 0 mins");
  EXPECT_EQ(later, " 0 days 0 hours and 1 min");
}

// The sequences are written on the window's own thread: a close asked for
// while they are written, in any way, is taken once the write is done and
// checked back, and nothing is shown after it.
TEST_F(SeqCfg, ClosedWhileSavingTheSaveEndsFirstAndTheWindowGoes) {
  TwoSequences();
  // Line timing makes the unit's replies arrive over time, so a close can land in the middle of a
  // save.
  unit_.SetLineTiming(true);
  Connect();
  // Each stage uses its own date, so the stored date shows which stage's save finished.
  const char* const kStartDates[] = {"05/03", "06/03", "07/03"};
  for (int stage = 0; stage < 3; ++stage) {
    const monitortest::CloseBy by = monitortest::CloseWayOfStage(stage);
    SCOPED_TRACE(monitortest::CloseByName(by));
    const int lists = unit_.CountCommand("irrigate seq list");
    SeqCfgDlg dlg;
    {
      // The close is triggered when the unit receives "irrigate reset", the first command of a
      // save. The stage picks how the close is made.
      monitortest::CloseOnCommand close(ui_, "Irrigator Sequences", unit_, "irrigate reset", by, ui::IDCANCEL,
                                        [&](ui::Dialog& d) {
                                          ASSERT_TRUE(ui::user::FocusControl(d, kSeqStartDate));
                                          ASSERT_TRUE(ui::user::TypeText(d, kSeqStartDate, kStartDates[stage]));
                                          ASSERT_TRUE(ui::user::FocusControl(d, kSeqEndDate));
                                          ui::user::Click(d, kSeqUpdate);
                                        });
      EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    }
    EXPECT_FALSE(dlg.HasWindow());
    ASSERT_TRUE(host_.Stored(7));
    // The save is still carried through to the end, so sequence 7 holds this stage's date.
    EXPECT_EQ(host_.Stored(7)->startDate, std::to_string(5 + stage) + "/3") << "the save was cut short";
    // One list is sent at load and one checking the write back. Nothing is shown after the close.
    EXPECT_EQ(unit_.CountCommand("irrigate seq list"), lists + 2) << "loaded, then checked back once";
  }
  EXPECT_EQ(hostcfg::SequenceNumbersInUse(), 0);
}

TEST_F(SeqCfg, NotConnectedOrALoadErrorCloses) {
  ui_.ExpectBox("Not connected", ui::IDOK);
  // Without a connection, a box is shown and the dialog ends with Cancel.
  EXPECT_EQ(SeqCfgDlg().DoModal(), ui::IDCANCEL);
  host_.Store(3, OnMondays({}));
  // The show reply for sequence 3 is replaced by an error text, so loading fails.
  host_.SetRawShow(3, "Err: busy\r\n");
  Connect();
  testsupport::FakeClock clock;
  clock.SetRealPollSlice(20);
  testsupport::ScopedClock scoped(clock);
  ui_.ExpectBox("Sequence load error", ui::IDOK);
  EXPECT_EQ(SeqCfgDlg().DoModal(), ui::IDCANCEL);
  // A load error closes the port, and every sequence number is given back.
  EXPECT_FALSE(devicelink::CommsPortIsOpen()) << "released with closing";
  EXPECT_EQ(hostcfg::SequenceNumbersInUse(), 0);
}

}  // namespace
