// The job runner behind the real progress window: status and steps from the
// worker, a question the worker asks, cancelling, a worker that cannot
// start and one that forgets to end its job.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dialogs/job_progress_dlg.h"
#include "ioconfig/editor/window/job_progress_bridge.h"
#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/jobs/job_runner.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace {

using namespace ioconfig;

constexpr unsigned kDone = kWmJobSaved;
// The title is the one the scripted progress windows below wait for, and the range of 10 shows up
// as the progress bar's upper bound.
const JobSpec kSpec{kJobSaveSystem, "Saving System to database", 10};

// The dialog a job reports to: its end handlers end the job.
class OwnerDlg final : public ui::Dialog, public JobOwner {
public:
  // The bridge is declared before the runner, so it is built first and the runner is handed a
  // finished bridge; SetRunner then gives the bridge its runner.
  OwnerDlg() : Dialog(ui::DialogTemplate{900, "Owner", 8, 100, 40, {}}), bridge(this), runner(bridge, *this) {
    bridge.SetRunner(&runner);
    // The worker's end value travels in w, and EndJob makes it Run's result. For example,
    // SendEnd(kDone, 7) makes Run return 7.
    OnMessage(kDone, [this](ui::WParam w, ui::LParam) -> ui::LResult {
      runner.EndJob(static_cast<int>(w));
      return 0;
    });
    OnMessage(kWmJobCanceled, [this](ui::WParam, ui::LParam) -> ui::LResult {
      // The box is shown before EndJob, so the cancel test scripts "Operation was canceled" and
      // expects Run to return IDOK.
      ui::MessageBox("Operation was canceled", "Canceled", platform::kMbOk, this);
      runner.EndJob(ui::IDOK);
      return 0;
    });
  }
  // This is called from the worker thread. The box runs inside Send, and the first test checks
  // that it was shown on the thread that called Run.
  int JobMessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    int answer = -1;
    Send([&] { answer = ui::MessageBox(text, caption, flags, this); });
    return answer;
  }
  // The runner hands status here when no job is running; the first test reads it back after
  // setting "Idle".
  void SetStatusText(const std::string& text) override { statusText = text; }
  // The remaining hooks do nothing, because these tests look only at the progress window, the
  // status text and the end messages.
  void SetMainStatusText(const std::string&) override {}
  void EnableControl(int, bool) override {}
  void SetControlText(int, const std::string&) override {}
  void SetWindowCaption(const std::string&) override {}
  std::string ComboText(int) override { return {}; }
  int CurrentTab() override { return -1; }
  int StartTimer(int, int) override { return 0; }
  // SendEndMessage goes through SendMessage and PostEndMessage through PostMessage; in both cases
  // the handlers above end the job.
  void SendEndMessage(unsigned message, std::uintptr_t w) override { SendMessage(message, w); }
  void PostEndMessage(unsigned message, std::uintptr_t w) override { PostMessage(message, w); }

  JobProgressBridge bridge;
  JobRunner runner;
  std::string statusText;
};

// Waits (without serving the window) for a flag the other thread sets.
bool WaitFor(const std::atomic<bool>& flag) {
  // This polls each millisecond for up to 5000 tries without pumping messages, so it is called
  // only from worker lambdas. It returns the flag's last value, which is false on a timeout.
  for (int i = 0; i < 5000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return flag;
}

class JobRunnerTest : public ::testing::Test {
protected:
  // The owner window must exist before any job can send its messages or own a box.
  void SetUp() override { ASSERT_TRUE(owner_.Create()); }
  OwnerDlg owner_;
};

TEST(JobSpecs, TitlesAndRangesOfTheJobs) {
  EXPECT_EQ(SpecOfJob(kJobLoadSystems).title, "Loading Systems");
  EXPECT_EQ(SpecOfJob(kJobLoadSystems).range, 100);
  EXPECT_EQ(SpecOfJob(kJobSaveSystem).title, "Saving System to database");
  EXPECT_EQ(SpecOfJob(kJobExportSave).title, "Exporting and Saving");
  EXPECT_EQ(SpecOfJob(kJobCopySystem).title, "Copying and Exporting");
  EXPECT_EQ(SpecOfJob(kJobImport).title, "Importing System");
  EXPECT_EQ(SpecOfJob(kJobSaveExport).title, "Saving and Exporting");
  // The second argument changes the range: with 12 the merge job's range is 17.
  EXPECT_EQ(SpecOfJob(kJobMerge, 12).range, 17);
  EXPECT_EQ(SpecOfJob(kJobSaveExport).range, 50);
}

TEST_F(JobRunnerTest, WorkerReportsStatusStepsAndAsksAQuestion) {
  testsupport::ScriptedUi script;
  std::atomic<bool> reported{false}, checked{false};
  int answer = 0;
  script.ExpectBox("Carry on with the export?", ui::IDYES);
  script.ExpectDialog("Saving System to database", [&](ui::Dialog& d) {
    // PumpUntil serves the window while it waits, so the worker's queued status, steps and
    // question box all get handled before the checks run.
    ASSERT_TRUE(ui::PumpUntil([&] { return reported.load(); }, 5000));
    EXPECT_EQ(d.GetItemText(dialogs::kJobProgressStatus), "Counting units");
    EXPECT_EQ(d.Progress(dialogs::kJobProgressBar).GetPos(), 3);
    EXPECT_EQ(d.Progress(dialogs::kJobProgressBar).GetUpper(), 10);
    EXPECT_FALSE(d.Item(dialogs::kJobProgressCancel).IsEnabled());
    // Return and Escape leave the window alone; a second job waits its turn.
    ui::user::PressKey(d, 0, ui::VK_ESCAPE);
    ui::user::PressKey(d, 0, ui::VK_RETURN);
    EXPECT_TRUE(d.IsWindowVisible());
    // A Run called while a job is in progress returns kJobBusy at once.
    EXPECT_EQ(owner_.runner.Run(kSpec, [] {}), kJobBusy);
    testsupport::CheckReadableScreenshot(d, "JobProgressDlg");
    checked = true;
  });
  const int result = owner_.runner.Run(kSpec, [&] {
    JobRunner& runner = owner_.runner;
    runner.SetJobStatus("Counting units");
    for (int i = 0; i < 3; ++i) runner.StepProgress();
    answer = runner.Owner().JobMessageBox("Carry on with the export?", "Export", platform::kMbYesNo);
    reported = true;
    // The worker holds back its end until the dialog checks are done, so the window is still open
    // while its text and bar are read.
    WaitFor(checked);
    runner.SendEnd(kDone, 7);
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(answer, ui::IDYES);
  // The worker's box was shown by the user-interface thread.
  ASSERT_EQ(script.BoxThreads().size(), 1u);
  EXPECT_EQ(script.BoxThreads()[0], std::this_thread::get_id());
  EXPECT_FALSE(owner_.runner.Running());
  // Without a job the status goes to the dialog's own text and steps do nothing.
  owner_.runner.SetJobStatus("Idle");
  EXPECT_EQ(owner_.statusText, "Idle");
  // With no job running, a step is not counted and returns 0.
  EXPECT_EQ(owner_.runner.StepProgress(), 0);
}

TEST_F(JobRunnerTest, CancelledWhereTheWorkerCanStop) {
  testsupport::ScriptedUi script;
  std::atomic<bool> cancellable{false};
  script.ExpectDialog("Saving System to database", [&](ui::Dialog& d) {
    // The test waits for the button as well as the flag, because the worker's SetCancellable
    // reaches the window only through the user-interface thread.
    ASSERT_TRUE(ui::PumpUntil([&] { return cancellable.load() && d.Item(dialogs::kJobProgressCancel).IsEnabled(); }, 5000));
    EXPECT_TRUE(ui::user::Click(d, dialogs::kJobProgressCancel));
    // Once the cancel is confirmed, the button is disabled again.
    EXPECT_FALSE(d.Item(dialogs::kJobProgressCancel).IsEnabled());
  });
  script.ExpectBox("Do you really want to cancel the operation?", ui::IDYES);
  script.ExpectBox("Operation was canceled", ui::IDOK);
  bool sawRequest = false;
  const int result = owner_.runner.Run(kSpec, [&] {
    JobRunner& runner = owner_.runner;
    runner.SetCancellable(true);
    cancellable = true;
    // The worker polls for up to about five seconds, so a lost request shows up as sawRequest
    // being false.
    for (int i = 0; i < 5000 && !runner.CancelRequested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sawRequest = runner.CancelRequested();
    runner.SendEnd(kWmJobCanceled, 0);
  });
  EXPECT_EQ(result, ui::IDOK);
  EXPECT_TRUE(sawRequest);
  // After the job ends, both the cancel request and the cancellable state are cleared.
  EXPECT_FALSE(owner_.runner.CancelRequested());
  EXPECT_FALSE(owner_.runner.IsCancellable());
}

TEST_F(JobRunnerTest, CancelTooLateSaysSoAndTheJobGoesOn) {
  testsupport::ScriptedUi script;
  std::atomic<bool> pressed{false};
  script.ExpectDialog("Saving System to database", [&](ui::Dialog& d) {
    // The button stays usable so that a person can still ask.
    d.Item(dialogs::kJobProgressCancel).Enable(true);
    EXPECT_TRUE(ui::user::Click(d, dialogs::kJobProgressCancel));
    EXPECT_TRUE(ui::user::Click(d, dialogs::kJobProgressCancel));
    pressed = true;
  });
  // The first click is answered No. The second is answered Yes, and the runner then reports that
  // the job is already done, so no cancel is requested and the worker's result of 0 stands.
  script.ExpectBox("Cancel Operation", ui::IDNO);
  script.ExpectBox("Cancel Operation", ui::IDYES);
  script.ExpectBox("The operation is already completed.", ui::IDOK);
  bool requested = true;
  const int result = owner_.runner.Run(kSpec, [&] {
    WaitFor(pressed);
    requested = owner_.runner.CancelRequested();
    owner_.runner.SendEnd(kDone, 0);
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(requested);
}

TEST_F(JobRunnerTest, AWorkerThatCannotStartLeavesNothingHalfDone) {
  testsupport::ScriptedUi script;
  script.ExpectBox("\"Saving System to database\" could not be started. Nothing was changed.", ui::IDOK);
  // The starter refuses, so no thread runs. Run must report kJobNotStarted, leave no job code set
  // and open no progress window.
  owner_.runner.SetThreadStarter([](std::thread&, std::function<void()>) { return false; });
  bool ran = false;
  EXPECT_EQ(owner_.runner.Run(kSpec, [&] { ran = true; }), kJobNotStarted);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(owner_.runner.Running());
  EXPECT_EQ(owner_.runner.Code(), kJobNone);
  EXPECT_FALSE(owner_.bridge.Dialog().HasWindow());
}

TEST_F(JobRunnerTest, AWorkerThatForgetsItsEndStillClosesTheWindow) {
  testsupport::ScriptedUi script;
  std::atomic<bool> opened{false};
  script.ExpectDialog("Saving System to database", [&](ui::Dialog&) { opened = true; });
  // The worker returns without calling SendEnd; Run still ends the job and returns
  // kJobEndedUnreported.
  EXPECT_EQ(owner_.runner.Run(kSpec, [&] { WaitFor(opened); }), kJobEndedUnreported);
  EXPECT_FALSE(owner_.runner.Running());
}

}  // namespace
