// "System Logs" offscreen against the simulated log host on a pseudo-
// terminal, with the real converter and a stand-in parser installed: the
// folder choice, an incremental download and its processing, the busy host,
// missing tools, and a readable screenshot.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "monitor/hostlogs/host_logs_dlg.h"
#include "platform/process.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/simunit/host_log_rules.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace monitor {
namespace {

using testsupport::ReadFileText;

std::string Bin(const std::string& name) { return std::string(std::getenv("CORVANE_BIN_DIR")) + "/" + name; }

void Put(const std::string& path, const std::string& text, bool program = false) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  if (program) ::chmod(path.c_str(), 0755);
}

class HostLogsDlgTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    // The program folder and profile of this test, not the user's.
    setenv("CORVANE_HOME", install_.Path().c_str(), 1);
    setenv("CORVANE_PROFILE", install_.File("Corvane.ini").c_str(), 1);
    osrfw_ = install_.File("OSRFW");
    ::mkdir(osrfw_.c_str(), 0777);
    ::mkdir(logs_.File("download").c_str(), 0777);
    setenv("LOG_STUB_RECORD", logs_.File("runs.txt").c_str(), 1);
    unsetenv("LOG_STUB_EXITS");
    host_.SetRing(20);
  }
  void TearDown() override {
    dlg_.reset();
    unsetenv("LOG_STUB_RECORD");
    unsetenv("CORVANE_HOME");
    unsetenv("CORVANE_PROFILE");
    LinkTest::TearDown();
  }
  void InstallTools() {
    Put(osrfw_ + "/logscan", ReadFileText(Bin("log_tool_stub")), true);
    Put(osrfw_ + "/logcsv", ReadFileText(Bin("logcsv")), true);
    Put(osrfw_ + "/Probe Trend Viewer 2.1.0", ReadFileText(Bin("log_tool_stub")), true);
  }
  void WriteMaster(unsigned last) {
    std::string text = "Logs extracted from Host 0769000000000042 v3.12 starting at 10:00:00 on 2026-12-01\r\n";
    for (unsigned p = 0; p <= last; ++p) text += host_.PageLine(p) + "\r\n";
    Put(logs_.File("download/TavixHostLog-0769000000000042.txt"), text);
  }
  void OpenDialog() {
    Open(unit_, devicelink::DeviceType::HostV3);
    dlg_ = std::make_unique<HostLogsDlg>(nullptr, "0769000000000042", "v3.12");
    dlg_->SetInstallFolder(osrfw_);
    dlg_->SetTimings({400, 500, 100, 5, 3});
    ASSERT_TRUE(dlg_->Create());
    dlg_->ShowWindow(true);
  }
  void ChooseLogFolder(const std::string& folder) {
    script_.ExpectFolder("Select Folder to store Host Logs", folder);
    ui::user::Click(*dlg_, kLogsChangeFolder);
  }

  testsupport::ScriptedUi script_;
  testsupport::TempFolder install_, logs_;
  std::string osrfw_;
  testsupport::SimLogHost host_;
  testsupport::SimUnit unit_{host_.Rules()};
  std::unique_ptr<HostLogsDlg> dlg_;
};

TEST_F(HostLogsDlgTest, IncrementalDownloadAndProcessing) {
  InstallTools();
  WriteMaster(17);
  const std::string oldMaster = ReadFileText(logs_.File("download/TavixHostLog-0769000000000042.txt"));
  OpenDialog();
  ChooseLogFolder(logs_.Path());
  EXPECT_EQ(dlg_->GetItemText(kLogsNew), "3");
  EXPECT_EQ(dlg_->GetItemText(kLogsTotal), "21");
  EXPECT_NE(dlg_->GetItemText(kLogsStatus).find("No logs in folder yet"), std::string::npos);
  ASSERT_TRUE(dlg_->Item(kLogsDownload).IsEnabled());
  script_.ExpectBox("Log Processing Completed", platform::kIdOk);
  ui::user::Click(*dlg_, kLogsDownload);
  EXPECT_TRUE(dlg_->Item(kLogsAbort).IsEnabled() || !dlg_->Downloading());
  ASSERT_TRUE(ui::PumpUntil([&] { return !dlg_->ProcessingTexts().empty(); }, 30000));
  // Page 17 compared before, pages 18 to 20 fetched (20 compared again by
  // the refresh after the run), nothing before 17.
  for (const char* page : {"show log 18", "show log 19"}) EXPECT_EQ(unit_.CountCommand(page), 1);
  EXPECT_EQ(unit_.CountCommand("show log 20"), 2);
  EXPECT_EQ(unit_.CountCommand("show log 16"), 0);
  const std::string master = ReadFileText(logs_.File("download/TavixHostLog-0769000000000042.txt"));
  EXPECT_EQ(ReadFileText(logs_.File("download/TavixHostLog-0769000000000042.bak")), oldMaster);
  EXPECT_EQ(master.rfind(oldMaster + "Logs extracted from Host 0769000000000042 v3.12 starting at ", 0), 0u);
  EXPECT_EQ(master.substr(master.size() - 1063), host_.PageLine(20) + "\r\n");
  struct stat st;
  EXPECT_EQ(::stat(logs_.File("EventTavixHostLog-0769000000000042.csv").c_str(), &st), 0);
  // The installed programs were copied beside the logs; the refresh after
  // the run finds the event file, so the viewer can start.
  EXPECT_EQ(ReadFileText(logs_.File("logscan")), ReadFileText(Bin("log_tool_stub")));
  EXPECT_TRUE(dlg_->Item(kLogsRunViewer).IsEnabled());
  EXPECT_EQ(dlg_->GetItemText(kLogsNew), "0");
}

TEST_F(HostLogsDlgTest, FoldersNamedDownloadAreRefused) {
  InstallTools();
  OpenDialog();
  script_.ExpectBox("Not allowed to specify a folder named 'download'", platform::kIdOk);
  ChooseLogFolder(logs_.File("download"));
  EXPECT_NE(dlg_->GetItemText(kLogsFolder), logs_.File("download"));
  // Set by the program (a profile value of old): the status says so.
  dlg_->SetItemText(kLogsFolder, logs_.File("download"));
  dlg_->OnFolderChanged();
  EXPECT_EQ(dlg_->GetItemText(kLogsStatus), "Folder not allowed !!");
  EXPECT_FALSE(dlg_->Item(kLogsDownload).IsEnabled());
}

TEST_F(HostLogsDlgTest, BusyHostCollapsesTheLowerSection) {
  InstallTools();
  WriteMaster(17);
  OpenDialog();
  const int height = dlg_->GetClientRect().Height();
  host_.SetBusy(1);
  script_.ExpectBox("Host is busy processing Logs\n\nPlease try again later", platform::kIdOk);
  ChooseLogFolder(logs_.Path());
  EXPECT_TRUE(dlg_->Collapsed());
  EXPECT_FALSE(dlg_->Item(kLogsLowerGroup).IsVisible());
  EXPECT_LT(dlg_->GetClientRect().Height(), height);
}

TEST_F(HostLogsDlgTest, MissingToolsStopTheDownload) {
  OpenDialog();
  ChooseLogFolder(logs_.Path());
  EXPECT_NE(dlg_->GetItemText(kLogsStatus).find("logscan is missing\nlogcsv is missing\n"), std::string::npos);
  script_.ExpectBox("Unable to proceed", platform::kIdOk);
  ui::user::Click(*dlg_, kLogsDownload);
  ui::PumpEvents(200);
  EXPECT_EQ(unit_.CountCommand("show log 0"), 0);
  EXPECT_FALSE(dlg_->Downloading());
}

// A fresh installation as `bash scripts/run` leaves it: the converter and
// the programmers are in OSRFW; only the maker's parser is missing, and the
// box names it by this platform's name and the folder it goes into.
TEST_F(HostLogsDlgTest, AFreshInstallationHasTheConverterAndAsksOnlyForTheParser) {
  const platform::RunResult run = platform::RunProcess(
      {"/bin/bash", std::string(CORVANE_SOURCE_DIR) + "/scripts/install-programs.sh", std::getenv("CORVANE_BIN_DIR"),
       install_.Path()},
      "", 60000);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  struct stat st;
  for (const char* programmer : {"TavixRemote_v275", "TavixMux_v109", "v2iVUDi8_v103", "r2aZAD_v100"})
    EXPECT_EQ(::stat((osrfw_ + "/" + programmer).c_str(), &st), 0) << programmer;
  OpenDialog();
  ChooseLogFolder(logs_.Path());
  const std::string status = dlg_->GetItemText(kLogsStatus);
  EXPECT_NE(status.find("logscan is missing\n"), std::string::npos) << status;
  EXPECT_EQ(status.find("logcsv is missing"), std::string::npos) << status;
  script_.ExpectBox("Your Folder is missing essential application:   \n  logscan\n\nPlace the missing files in the "
                    "OSRFW folder\n  " + osrfw_,
                    platform::kIdOk);
  ui::user::Click(*dlg_, kLogsDownload);
  EXPECT_FALSE(dlg_->Downloading());
}

// Closed mid-download at a real line's pace: Escape and the close box are
// refused while the files are open; closed from outside (the program
// ending), the download has stopped by the time the window is gone, and
// nothing it sends afterwards (its end, a processing box) reaches the window.
TEST_F(HostLogsDlgTest, ClosedMidDownloadTheWorkerEndsWithTheWindowAndNothingFollows) {
  InstallTools();
  unit_.SetLineTiming(true);
  OpenDialog();
  ChooseLogFolder(logs_.Path());
  ASSERT_TRUE(dlg_->Item(kLogsDownload).IsEnabled());
  ui::user::Click(*dlg_, kLogsDownload);
  ASSERT_TRUE(ui::PumpUntil([&] { return unit_.CountCommand("show log 3") > 0; }, 60000));
  ASSERT_TRUE(dlg_->Downloading());
  ui::user::PressEscape(*dlg_);
  ui::user::Click(*dlg_, kLogsExit);
  EXPECT_TRUE(dlg_->HasWindow()) << "closed while its files were open";
  EXPECT_TRUE(dlg_->WorkerRunning());

  dlg_->DestroyWindow();
  EXPECT_FALSE(dlg_->WorkerRunning()) << "the download outlived its window";
  const int pages = unit_.CountCommand("show log 20");
  EXPECT_EQ(pages, 0) << "the download ran to its end before the window went";
  // The worker's last messages were queued for a window that is gone.
  ui::PumpEvents(0);
  EXPECT_FALSE(dlg_->HasWindow());
  EXPECT_TRUE(dlg_->ProcessingTexts().empty()) << "the processing ran after the close";
  dlg_.reset();
}

TEST_F(HostLogsDlgTest, ReadableScreenshot) {
  InstallTools();
  WriteMaster(17);
  OpenDialog();
  ChooseLogFolder(logs_.Path());
  EXPECT_FALSE(testsupport::CheckReadableScreenshot(*dlg_, "host_logs").empty());
}

TEST(DownloadTime, EstimateFromPagesRead) {
  EXPECT_EQ(DownloadSecondsLeft(12, 0, 0), 5u);      // (12 * 5 + 11) / 12
  EXPECT_EQ(DownloadSecondsLeft(100, 4, 2000), 50u);  // 500 ms a page
  EXPECT_EQ(DownloadSecondsLeft(-3, 5, 1000), 0u);
}

}  // namespace
}  // namespace monitor
