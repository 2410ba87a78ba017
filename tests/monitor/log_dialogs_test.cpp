// The log configuration, listing and upload dialogs offscreen against the
// simulated log host on a pseudo-terminal: what the user sees and what the
// unit receives, and readable screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "devicelink/link/connection.h"
#include "monitor/hostlogs/log_cfg_dlg.h"
#include "monitor/hostlogs/log_list_dlg.h"
#include "monitor/hostlogs/log_upld_dlg.h"
#include "resources/icons/icons.h"
#include "platform/profile.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/close_while_loading.h"
#include "tests/support/simunit/host_log_rules.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace monitor {
namespace {

using testsupport::ReadFileText;

// Fixture for the three log dialogs. Members initialise in declaration order, so host_ exists
// before unit_ is built from its rules. Each test owns a fresh simulated host and unit, and cfg_
// holds the configuration dialog only when OpenConfig has run.
class LogDialogsTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    // The program's home and profile are pointed at this test's temporary folder, so profile
    // values the dialogs read and write, such as the LastList stamp, come from and go to home_.
    setenv("CORVANE_HOME", home_.Path().c_str(), 1);
    setenv("CORVANE_PROFILE", home_.File("Corvane.ini").c_str(), 1);
  }
  void TearDown() override {
    // The dialog is destroyed first, while the link set up by LinkTest still exists; the
    // environment is then restored.
    cfg_.reset();
    unsetenv("CORVANE_HOME");
    unsetenv("CORVANE_PROFILE");
    LinkTest::TearDown();
  }
  void OpenConfig() {
    // The link must be open before Create, because Create already talks to the unit: it reads the
    // configuration list, as the quieten test below counts.
    Open(unit_, devicelink::DeviceType::HostV3);
    cfg_ = std::make_unique<LogCfgDlg>();
    // Timings are set before Create so the reads made during Create use them.
    cfg_->SetTimings({500});
    ASSERT_TRUE(cfg_->Create());
    cfg_->ShowWindow(true);
  }
  // Returns the commands the unit received from index `from` on. Taking `from` as
  // Commands().size() just before an action yields exactly what that action sent. `from` must not
  // exceed the current count.
  std::vector<std::string> SentSince(std::size_t from) const {
    const std::vector<std::string> all = unit_.Commands();
    return {all.begin() + static_cast<long>(from), all.end()};
  }

  testsupport::ScriptedUi script_;
  testsupport::TempFolder home_;
  testsupport::SimLogHost host_;
  testsupport::SimUnit unit_{host_.Rules()};
  std::unique_ptr<LogCfgDlg> cfg_;
};

// With nothing configured on the host, the model makes one default entry: slot 0, unit 1, 30
// minutes. It is marked modified, so Update starts enabled. Writing it sends a delete, then an add
// for that slot, then one list to check it back. Once confirmed, Update turns off and the host
// holds 30 minutes in slot 0.
TEST_F(LogDialogsTest, AUnitWithoutConfigurationsStartsWithOneToWrite) {
  OpenConfig();
  EXPECT_EQ(cfg_->GetItemText(kCfgPosition), "1/1");
  EXPECT_EQ(cfg_->GetItemText(kCfgUnit), "1");
  EXPECT_EQ(cfg_->GetItemText(kCfgMinutes), "30");
  EXPECT_TRUE(cfg_->Item(kCfgUpdate).IsEnabled());
  const std::size_t before = unit_.Commands().size();
  ui::user::Click(*cfg_, kCfgUpdate);
  EXPECT_EQ(SentSince(before), (std::vector<std::string>{"log config del 0", "log config add 0,0,0,0,0,30,255,255",
                                                         "log config list"}));
  EXPECT_FALSE(cfg_->Item(kCfgUpdate).IsEnabled());
  ASSERT_EQ(host_.Configs().count(0), 1u);
  EXPECT_EQ(host_.Configs().at(0).minutes, 30);
}

// Each case opens the link with another device type and creates a dialog, whose Create reads the
// list. Hosts are quietened first; the two-wire RTU is not. The dialog and the comms are released
// at the end of each case, so the next Open starts from a clean link.
TEST_F(LogDialogsTest, AHostIsQuietenedBeforeTheListAndATwoWireRtuIsNot) {
  const struct {
    devicelink::DeviceType type;
    std::vector<std::string> sent;
  } cases[] = {
      {devicelink::DeviceType::HostV3, {"quiet", "log config list"}},
      {devicelink::DeviceType::HostV1, {"quiet", "log config list"}},
      {devicelink::DeviceType::TwoWireRtu, {"log config list"}},
  };
  // One stored entry, so every case must show position "1/1" after its read.
  host_.SetConfig(0, {0, 0, 0, 0, 30, 255});
  for (const auto& c : cases) {
    Open(unit_, c.type);
    const std::size_t before = unit_.Commands().size();
    LogCfgDlg dlg;
    dlg.SetTimings({500});
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(SentSince(before), c.sent) << devicelink::Index(c.type);
    EXPECT_EQ(dlg.GetItemText(kCfgPosition), "1/1") << "the list was read";
    dlg.DestroyWindow();
    devicelink::CommsRelease(true);
  }
}

// Slots 0, 1 and 3 hold units 5, 6 and 8. Add takes the lowest free slot, 2, and appends it as
// position 4 of 4.
TEST_F(LogDialogsTest, AddTakesTheFreeSlotAndChecksGuardTheSteps) {
  for (int slot : {0, 1, 3}) host_.SetConfig(slot, {2, slot + 5, 0, 1, 0, 255});
  OpenConfig();
  EXPECT_EQ(cfg_->GetItemText(kCfgPosition), "1/3");
  EXPECT_FALSE(cfg_->Item(kCfgUpdate).IsEnabled());
  ui::user::Click(*cfg_, kCfgAdd);
  EXPECT_EQ(cfg_->GetItemText(kCfgPosition), "4/4");
  EXPECT_EQ(cfg_->Model().Current()->slot, 2);
  // The new entry names unit 5, which slot 0 already logs.
  ui::user::TypeText(*cfg_, kCfgUnit, "5");
  script_.ExpectBox("Unit already selected", platform::kIdOk);
  // Stepping away from an invalid entry is refused with the box, so the position stays on the new
  // entry.
  ui::user::Click(*cfg_, kCfgPrevious);
  EXPECT_EQ(cfg_->GetItemText(kCfgPosition), "4/4");
  ui::user::TypeText(*cfg_, kCfgUnit, "7");
  ui::user::TypeText(*cfg_, kCfgMinutes, "0");
  script_.ExpectBox("Invalid logging interval", platform::kIdOk);
  // A zero interval blocks Update with its box, and nothing is sent for it.
  ui::user::Click(*cfg_, kCfgUpdate);
  ui::user::TypeText(*cfg_, kCfgMinutes, "15");
  const std::size_t before = unit_.Commands().size();
  // Only the modified slot 2 is deleted and re-added, then the list is read back.
  ui::user::Click(*cfg_, kCfgUpdate);
  EXPECT_EQ(SentSince(before), (std::vector<std::string>{"log config del 2", "log config add 2,2,7,0,0,15,255,255",
                                                         "log config list"}));
  while (cfg_->Model().Entries().size() < 16) ui::user::Click(*cfg_, kCfgAdd);
  // Sixteen entries fill every slot, so Add is disabled.
  EXPECT_FALSE(cfg_->Item(kCfgAdd).IsEnabled());
  script_.ExpectBox("Ignore changes?", platform::kIdNo);
  // The added entries are unsaved, so Escape asks; answering No keeps the dialog open.
  ui::user::PressEscape(*cfg_);
  EXPECT_TRUE(cfg_->IsWindowVisible());
}

// The host refuses the add. Update reports the configuration that was not kept and stays enabled,
// because its entry is still marked modified.
TEST_F(LogDialogsTest, ARefusedConfigurationIsReportedAndStaysMarked) {
  host_.SetConfig(0, {0, 0, 0, 0, 30, 255});
  OpenConfig();
  ui::user::TypeText(*cfg_, kCfgMinutes, "45");
  host_.RefuseAdds(true);
  script_.ExpectBox("did not keep log config 1", platform::kIdOk);
  ui::user::Click(*cfg_, kCfgUpdate);
  EXPECT_TRUE(cfg_->Item(kCfgUpdate).IsEnabled());
}

// Slot 4 holds the only entry. Removing it asks first; Yes deletes it on the host and the dialog
// is closed or hidden.
TEST_F(LogDialogsTest, RemovingTheLastConfigurationAsksAndCloses) {
  host_.SetConfig(4, {0, 0, 0, 0, 30, 255});
  OpenConfig();
  script_.ExpectBox("Delete last config?", platform::kIdYes);
  ui::user::Click(*cfg_, kCfgRemove);
  EXPECT_TRUE(host_.Configs().empty());
  EXPECT_FALSE(cfg_->HasWindow() && cfg_->IsWindowVisible());
}

// A stored LastList stamp puts the listing in "since last" mode. The request therefore starts from
// "05/03/07 14:30", and the from-date field stays disabled.
TEST_F(LogDialogsTest, ListingSinceTheLastStampWritesBothFiles) {
  platform::AppProfile().WriteString("log", "LastList", "05/03/07 14:30");
  host_.SetListLines({"05/03/07,14:31,1,3,digital,1,0,0,0", "06/03/07,09:05,1,2,analog,11,12"});
  Open(unit_, devicelink::DeviceType::HostV3);
  LogListDlg dlg(nullptr, "2.19");
  dlg.SetTimings({500});
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(true);
  // The digital file is chosen without an extension; the output read back below is dig.csv, so
  // ".csv" is added.
  script_.ExpectFile("Digital", home_.File("dig"));
  ui::user::Click(dlg, kListDigitalFile);
  script_.ExpectFile("Analog", home_.File("ana.csv"));
  ui::user::Click(dlg, kListAnalogFile);
  EXPECT_FALSE(dlg.Item(kListFromDate).IsEnabled());
  script_.ExpectDialog("Log Upload", [](ui::Dialog&) {});
  script_.ExpectBox("Done", platform::kIdOk);
  // OnGo shows the upload dialog modally, here closed at once by the script, then the "Done" box.
  dlg.OnGo();
  EXPECT_EQ(dlg.LastResult(), 0);
  const std::vector<std::string> sent = unit_.Commands();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "log list 05/03/07 14:30 -"), sent.end());
  // Each record goes to the file of its kind, after that file's header, with the kind word removed
  // from the line.
  EXPECT_EQ(ReadFileText(home_.File("dig.csv")), std::string(hostlogs::kDigitalHeader) + "05/03/07,14:31,1,3,1,0,0,0\n");
  EXPECT_EQ(ReadFileText(home_.File("ana.csv")), std::string(hostlogs::kAnalogHeader) + "06/03/07,09:05,1,2,11,12\n");
  // The stored stamp moves on to the last record listed: 06/03/07 09:05.
  EXPECT_EQ(StoredListStamp(), "06/03/07 09:05");
  const auto listing = std::find(sent.begin(), sent.end(), "log list 05/03/07 14:30 -");
  ASSERT_NE(listing, sent.begin());
  EXPECT_EQ(*(listing - 1), "quiet") << "the host is quietened before it lists";
  // The date and time fields take "dd/mm/yy" and "hh:mm", no more.
  ui::user::Click(dlg, kListPeriodRadio);
  // Each field is cleared, typed into key by key, and compared. Extra characters are dropped:
  // "01/02/2007" keeps its first eight, "01/02/20", and "08:00:00" keeps "08:00".
  for (const auto& [field, typed, kept] : std::vector<std::tuple<int, const char*, const char*>>{
           {kListFromDate, "01/02/2007", "01/02/20"}, {kListToDate, "28/02/07x", "28/02/07"},
           {kListFromTime, "08:00:00", "08:00"}, {kListToTime, "12:30", "12:30"}}) {
    dlg.SetItemText(field, "");
    ASSERT_TRUE(ui::user::TypeKeys(dlg, field, typed));
    EXPECT_EQ(dlg.GetItemText(field), kept) << typed;
    // Cleared again, so the dates are empty for the refusal check below.
    dlg.SetItemText(field, "");
  }
  // A period without dates is refused before anything is sent.
  ui::user::Click(dlg, kListPeriodRadio);
  // Period mode enables the date fields, yet all of them are empty.
  EXPECT_TRUE(dlg.Item(kListToDate).IsEnabled());
  script_.ExpectBox("At least one date field must be filled", platform::kIdOk);
  const std::size_t before = unit_.Commands().size();
  // The command count is unchanged: the refusal comes before the link is used.
  dlg.OnGo();
  EXPECT_EQ(unit_.Commands().size(), before);
}

// The digital file's folder does not exist. OnGo reports the open failure and sends nothing to the
// unit.
TEST_F(LogDialogsTest, AnOutputFileThatCannotBeOpenedStopsTheListing) {
  Open(unit_, devicelink::DeviceType::HostV3);
  LogListDlg dlg(nullptr, "2.19");
  ASSERT_TRUE(dlg.Create());
  script_.ExpectFile("Digital", home_.File("missing/dig.csv"));
  ui::user::Click(dlg, kListDigitalFile);
  script_.ExpectFile("Analog", home_.File("ana.csv"));
  ui::user::Click(dlg, kListAnalogFile);
  script_.ExpectBox("Error opening file " + home_.File("missing/dig.csv"), platform::kIdOk);
  const std::size_t before = unit_.Commands().size();
  dlg.OnGo();
  EXPECT_EQ(unit_.Commands().size(), before);
}

// The configurations are written on the window's own thread: a close asked
// for while they are written, in any way, is taken once the write is done,
// and the busy box goes before the window.
TEST_F(LogDialogsTest, ClosedWhileTheConfigurationsAreWrittenTheWriteEndsFirst) {
  // Line timing makes the unit answer at a line's pace, so the close can land while the write is
  // still running.
  unit_.SetLineTiming(true);
  Open(unit_, devicelink::DeviceType::HostV3);
  // Stages 0 to 2 each close by a different way, and SCOPED_TRACE names that way in any failure.
  for (int stage = 0; stage < 3; ++stage) {
    const monitortest::CloseBy by = monitortest::CloseWayOfStage(stage);
    SCOPED_TRACE(monitortest::CloseByName(by));
    // Each stage starts with no stored entries, so the default entry for slot 0 is what gets
    // written, and its "log config del 0" triggers the close.
    host_.ClearConfigs();
    LogCfgDlg dlg;
    dlg.SetTimings({500});
    // Counted before the stage: one list is read on opening and one after the write to check it
    // back, hence lists + 2.
    const int lists = unit_.CountCommand("log config list");
    {
      // The closer is scoped to this block. When "log config del 0" is sent it closes the "Log
      // Config" dialog by `by`, using kCfgExit where a button is needed. The lambda it is given
      // clicks Update to start the write.
      monitortest::CloseOnCommand close(script_, "Log Config", unit_, "log config del 0", by, kCfgExit,
                                        [](ui::Dialog& d) { ui::user::Click(d, kCfgUpdate); });
      (void)dlg.DoModal();
    }
    // DoModal has returned and the window is gone, yet slot 0 was stored and checked back.
    EXPECT_FALSE(dlg.HasWindow());
    EXPECT_EQ(host_.Configs().count(0), 1u) << "the write was cut short";
    EXPECT_EQ(unit_.CountCommand("log config list"), lists + 2) << "the write was not checked back";
  }
}

// The listing's worker stops when its upload window is closed, whichever
// way: Escape, its Cancel button, or from outside (nobody could cancel any
// more, and the listing dialog waits for the worker).
TEST_F(LogDialogsTest, ClosingTheUploadWindowStopsTheListing) {
  // 400 identical digital records make the listing long enough to be stopped part way at line
  // pace.
  std::vector<std::string> lines;
  for (int i = 0; i < 400; ++i) lines.push_back("05/03/07,14:31,1,3,digital,1,0,0,0");
  host_.SetListLines(lines);
  unit_.SetLineTiming(true);
  // The upload icon's step carries over from one listing to the next: the
  // tests after this one find it where it was.
  const int iconStep = LogUpldDlg::IconStep();
  for (int stage = 0; stage < 3; ++stage) {
    const monitortest::CloseBy by = monitortest::CloseWayOfStage(stage);
    SCOPED_TRACE(monitortest::CloseByName(by));
    // Each stage reopens the port from closed.
    if (devicelink::CommsPortIsOpen()) devicelink::CommsClosePort();
    Open(unit_, devicelink::DeviceType::HostV3);
    // Separate files for each stage, so every line count covers one stage only.
    const std::string digital = home_.File("dig" + std::to_string(stage) + ".csv");
    LogListDlg dlg(nullptr, "2.19");
    dlg.SetTimings({500});
    ASSERT_TRUE(dlg.Create());
    script_.ExpectFile("Digital", digital);
    ui::user::Click(dlg, kListDigitalFile);
    script_.ExpectFile("Analog", home_.File("ana" + std::to_string(stage) + ".csv"));
    ui::user::Click(dlg, kListAnalogFile);
    const int stops = unit_.CountCommand("log stop");
    // Rewritten each stage, because a listing stores a newer stamp. This keeps the request equal
    // to the command the closer waits for.
    platform::AppProfile().WriteString("log", "LastList", "05/03/07 14:30");
    {
      // When the listing request is sent, the upload window is closed by `by`, using its Cancel
      // button where a button is needed.
      monitortest::CloseOnCommand close(script_, "Log Upload", unit_, "log list 05/03/07 14:30 -", by, kUpldCancel);
      script_.ExpectBox("Done", platform::kIdOk);
      dlg.OnGo();
    }
    // A close by any way must send exactly one "log stop".
    EXPECT_EQ(unit_.CountCommand("log stop"), stops + 1) << "the listing was not stopped";
    const std::string written = ReadFileText(digital);
    // The header and all 400 records would be 401 lines.
    EXPECT_LT(std::count(written.begin(), written.end(), '\n'), 401) << "the whole listing was read";
    // The listing dialog is local to the stage, so it is destroyed here.
    dlg.DestroyWindow();
  }
  LogUpldDlg::IconStep() = iconStep;
}

TEST_F(LogDialogsTest, ReadableScreenshots) {
  host_.SetConfig(0, {0, 0, 0, 0, 30, 255});
  OpenConfig();
  EXPECT_FALSE(testsupport::CheckReadableScreenshot(*cfg_, "log_config").empty());
  LogListDlg list(nullptr, "2.19");
  ASSERT_TRUE(list.Create());
  EXPECT_FALSE(testsupport::CheckReadableScreenshot(list, "log_listing").empty());
  hostlogs::SharedStatus status;
  // The upload dialog reads the shared status on its timer, so one fired tick shows the text and
  // the first icon frame.
  status.Set("2007/03/05-14:30");
  LogUpldDlg upload(status);
  ASSERT_TRUE(upload.Create());
  upload.FireTimer(upload.TimerId());
  EXPECT_EQ(upload.GetItemText(kUpldStatus), "2007/03/05-14:30");
  EXPECT_TRUE(upload.Picture(kUpldIcon).HasImage());
  EXPECT_FALSE(testsupport::CheckReadableScreenshot(upload, "log_upload").empty());
}

// The steps of the upload window's timer: four frames, a blank, five ticks
// of rest, and a tick that only starts the count again.
TEST_F(LogDialogsTest, TheUploadAnimationRunsItsFramesThenRests) {
  hostlogs::SharedStatus status;
  LogUpldDlg upload(status);
  ASSERT_TRUE(upload.Create());
  // The step is static and shared, so it is reset to make frame 0 the first tick.
  LogUpldDlg::IconStep() = 0;
  std::vector<std::string> shown;
  for (int tick = 0; tick < 12; ++tick) {
    upload.FireTimer(upload.TimerId());
    shown.push_back(upload.Picture(kUpldIcon).GetImage().Png());
  }
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_FALSE(resources::UploadFramePng(frame).empty());
    EXPECT_EQ(shown[static_cast<std::size_t>(frame)], resources::UploadFramePng(frame)) << frame;
  }
  // Ticks 4 to 10 show no image: the blank, five ticks of rest, and the tick that restarts the
  // count. Tick 11 is frame 0 again.
  for (std::size_t tick = 4; tick < 11; ++tick) EXPECT_EQ(shown[tick], "") << tick;
  EXPECT_EQ(shown[11], resources::UploadFramePng(0));
}

}  // namespace
}  // namespace monitor
