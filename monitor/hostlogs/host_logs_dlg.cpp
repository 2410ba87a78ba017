// "System Logs" (host_logs_dlg.h): the download worker's wiring, the
// rotation and the processing of the log files.
#include "monitor/hostlogs/host_logs_dlg.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/exchange.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "ui/interaction.h"

namespace monitor {

using ui::ControlKind;
using ui::Ctl;

// Until four pages are read, the estimate is a fixed 5 seconds per 12 pages, rounded up: 30 pages
// left gives (150+11)/12 = 13 s. After that it scales the elapsed time: 60000 ms with 20 read and
// 40 left gives 60000*40/20/1000 = 120 s. The product is taken in 64 bits so milliseconds times
// pages cannot overflow, and pagesRead is at least 4 on that path, so it never divides by zero.
unsigned DownloadSecondsLeft(int pagesLeft, int pagesRead, uint32_t msSinceStart) {
  if (pagesLeft < 0) pagesLeft = 0;
  if (pagesRead < 4) return (static_cast<unsigned>(pagesLeft) * 5 + 11) / 12;
  return static_cast<unsigned>(static_cast<uint64_t>(msSinceStart) * static_cast<unsigned>(pagesLeft) /
                               static_cast<unsigned>(pagesRead) / 1000);
}

// Turns the download worker's callbacks into window messages. Progress is sent, so
// ShowDownloadProgress runs on the window's thread while the worker waits. The end and failure are
// posted, because their handlers join the worker, which must already have returned from the call.
class HostLogsDlg::Sink final : public hostlogs::DownloadSink {
public:
  explicit Sink(HostLogsDlg& dlg) : dlg_(dlg) {}
  void Progress(int newPages, int totalPages) override {
    dlg_.SendMessage(kMsgLogProgress, static_cast<ui::WParam>(newPages), static_cast<ui::LParam>(totalPages));
  }
  void Finished() override { dlg_.PostMessage(kMsgLogDone); }
  void Failed() override { dlg_.PostMessage(kMsgLogFailed); }

private:
  HostLogsDlg& dlg_;
};

// The lower group holds the record counters and the Download and Abort buttons, which
// CollapseHostSection hides. Discard and Cancel start both hidden and disabled.
ui::DialogTemplate HostLogsDlg::MakeTemplate() {
  ui::DialogTemplate t{kHostLogsDlgId, "System Logs", 8, 357, 186, {}};
  t.controls = {
      Ctl(kLogsUpperGroup, ControlKind::GroupBox, "System Logs", 7, 4, 343, 84),
      Ctl(kLogsFolderLabel, ControlKind::Static, "Folder for Logs:", 14, 17, 60, 8),
      Ctl(kLogsFolder, ControlKind::Edit, "", 76, 15, 200, 24, ui::kMultiLine | ui::kReadOnly),
      Ctl(kLogsChangeFolder, ControlKind::PushButton, "Change &Folder", 284, 15, 60, 14),
      Ctl(kLogsStatus, ControlKind::Static, "", 14, 44, 262, 38, ui::kCenter),
      Ctl(kLogsRunViewer, ControlKind::PushButton, "Run &Viewer", 284, 66, 60, 14, ui::kDisabled),
      Ctl(kLogsLowerGroup, ControlKind::GroupBox, " Log records in the Host ", 7, 92, 343, 70),
      Ctl(kLogsNewLabel, ControlKind::Static, "New log records:", 14, 106, 80, 8),
      Ctl(kLogsNew, ControlKind::Static, "0", 96, 106, 40, 8, ui::kRight),
      Ctl(kLogsTotalLabel, ControlKind::Static, "Total log records:", 14, 120, 80, 8),
      Ctl(kLogsTotal, ControlKind::Static, "0", 96, 120, 40, 8, ui::kRight),
      Ctl(kLogsTimeLabel, ControlKind::Static, "Time to Download:", 14, 134, 80, 8),
      Ctl(kLogsTime, ControlKind::Static, "00 : 00", 96, 134, 40, 8, ui::kRight),
      Ctl(kLogsDownload, ControlKind::PushButton, "&Download Logs", 200, 104, 70, 14, ui::kDisabled),
      Ctl(kLogsAbort, ControlKind::PushButton, "&Abort", 200, 126, 70, 14, ui::kDisabled),
      Ctl(kLogsDiscard, ControlKind::PushButton, "Discard", 280, 126, 60, 14, ui::kHidden | ui::kDisabled),
      Ctl(kLogsCancel, ControlKind::PushButton, "Cancel", 230, 166, 50, 14, ui::kHidden | ui::kDisabled),
      Ctl(kLogsExit, ControlKind::DefPushButton, "&Exit", 300, 166, 50, 14),
  };
  return t;
}

// installFolder_ defaults to the program folder's OSRFW, and SetInstallFolder can replace it
// before OnFolderChanged reads it. sink_ is built here, so it exists before any worker can report.
HostLogsDlg::HostLogsDlg(ui::Dialog* parent, std::string unitEsn, std::string unitVersion)
    : Dialog(MakeTemplate(), parent, "HostLogsDlg"),
      unitEsn_(std::move(unitEsn)),
      unitVersion_(std::move(unitVersion)),
      installFolder_(platform::ProgramFolder() + "/OSRFW"),
      sink_(std::make_unique<Sink>(*this)) {
  On(ui::BN_CLICKED, kLogsChangeFolder, [this] { OnChangeFolder(); });
  On(ui::BN_CLICKED, kLogsRunViewer, [this] { OnRunViewer(); });
  On(ui::BN_CLICKED, kLogsDownload, [this] { OnDownload(); });
  On(ui::BN_CLICKED, kLogsAbort, [this] { OnAbort(); });
  // Exit does nothing while a download runs, just like Cancel and Close.
  On(ui::BN_CLICKED, kLogsExit, [this] {
    if (!Downloading_) EndDialog(ui::IDOK);
  });
  // Once closing_ is set, progress is dropped, because OnDestroy is joining the worker while the
  // window's controls may be going away.
  OnMessage(kMsgLogProgress, [this](ui::WParam w, ui::LParam l) {
    if (!closing_) ShowDownloadProgress(static_cast<int>(w), static_cast<int>(l));
    return ui::LResult{0};
  });
  // The worker posted this as its last act, so the join here only waits for it to return. When the
  // window is closing, only the files are closed.
  OnMessage(kMsgLogDone, [this](ui::WParam, ui::LParam) {
    worker_.Join();
    if (closing_) return ui::LResult{EndClosedDownload()};
    return ui::LResult{OnDownloadDone()};
  });
  OnMessage(kMsgLogFailed, [this](ui::WParam, ui::LParam) {
    worker_.Join();
    if (closing_) return ui::LResult{EndClosedDownload()};
    OnDownloadFailed();
    return ui::LResult{0};
  });
}

// Abort is raised before the join, so the worker stops and no longer touches members that are
// about to be destroyed. The viewer is terminated only if one was started.
HostLogsDlg::~HostLogsDlg() {
  args_.Abort = 1;
  worker_.Join();
  if (viewer_) viewer_->Terminate();
}

// Ended from outside while it downloads: the download stops, and its last
// progress reaches the window, before any control goes. Its end, handled
// while the worker is joined, only closes the files: the processing and
// its box belong to a window that is still there.
void HostLogsDlg::OnDestroy() {
  closing_ = true;
  args_.Abort = 1;
  worker_.Join();
}

int HostLogsDlg::EndClosedDownload() {
  files_.Close();
  Downloading_ = 0;
  return 0;
}

// Closing is refused while a download runs: its files are open.
void HostLogsDlg::OnCancel() {
  if (!Downloading_) EndDialog(ui::IDCANCEL);
}
void HostLogsDlg::OnClose() { OnCancel(); }

bool HostLogsDlg::LinkUp() const { return devicelink::CommsIsConnected(); }

// The folder comes from the profile. When it is unset, the program folder's Logs is used and
// created if it does not exist; if that creation fails, Folder is left empty. LogReady is set
// before OnFolderChanged, so the host section collapses only if the link is down or the host turns
// out busy.
bool HostLogsDlg::OnInitDialog() {
  devicelink::CommsAbortFlag() = 0;
  Folder = platform::AppProfile().GetString("TavixLogs", "Folder", "");
  if (Folder.empty()) {
    Folder = platform::ProgramFolder() + "/Logs";
    struct stat st;
    if (::stat(Folder.c_str(), &st) != 0 && !platform::CreateFolder(Folder)) Folder.clear();
  }
  SetItemText(kLogsFolder, Folder);
  LogReady = 1;
  OnFolderChanged();
  CollapseHostSection();
  return true;
}

// The time shows as minutes and zero-padded seconds, with the minutes unpadded: 125 s shows as
// "2:05".
void HostLogsDlg::ShowDownloadProgress(int pagesLeft, int totalPages) {
  NewText = std::to_string(pagesLeft);
  TotalText = std::to_string(totalPages);
  const unsigned seconds = DownloadSecondsLeft(pagesLeft, PagesRead.load(), platform::TicksSince(DownloadStartTick));
  char time[32];
  std::snprintf(time, sizeof time, "%u:%02u", seconds / 60, seconds % 60);
  TimeText = time;
  SetItemText(kLogsNew, NewText);
  SetItemText(kLogsTotal, TotalText);
  SetItemText(kLogsTime, TimeText);
}

// Re-reads the folder from its edit control, so a changed folder is always taken from the screen.
// LastMasterPage of -1 turns off the "nothing new" shortcut in OnDownload unless WorkOutNewPages
// sets it again.
void HostLogsDlg::OnFolderChanged() {
  Folder = GetItemText(kLogsFolder);
  LogReady = 1;
  state_.LastMasterPage = -1;
  status_.clear();
  // Shows the text and disables Download. It returns void, so "return stop(...)" also ends the
  // method.
  auto stop = [this](const std::string& text) {
    status_ = text;
    SetItemText(kLogsStatus, status_);
    Item(kLogsDownload).Enable(false);
  };
  if (hostlogs::FolderNotAllowed(Folder)) {
    Item(kLogsRunViewer).Enable(false);
    return stop("Folder not allowed !!");
  }
  // tools_[0] describes the installed tools and tools_[1] the log folder's. A negative flags value
  // makes that set unusable in each test below.
  tools_[0] = hostlogs::CheckInstalledTools(installFolder_);
  tools_[1] = hostlogs::CheckLogFolderTools(Folder, tools_[0], status_);
  // A viewer counts as available if either set has non-negative flags without kNoViewer.
  const bool viewer = !((tools_[0].flags < 0 || (tools_[0].flags & hostlogs::kNoViewer)) &&
                        (tools_[1].flags < 0 || (tools_[1].flags & hostlogs::kNoViewer)));
  // Run Viewer needs a usable log folder, no kNoEventCsv in that folder, and a viewer in either
  // set.
  CanRunViewer = tools_[1].flags >= 0 && !(tools_[1].flags & hostlogs::kNoEventCsv) && viewer ? 1 : 0;
  Item(kLogsRunViewer).Enable(CanRunViewer != 0);
  if (tools_[1].flags < 0) return stop("Can't access folder !");
  // With no link, the status that CheckLogFolderTools wrote is shown and Download stays off.
  if (!LinkUp()) return stop(status_);
  int r;
  {
    // The session lives only inside this block, so it has ended before any message box below
    // appears.
    devicelink::LinkSession link;
    r = hostlogs::WorkOutNewPages(link, state_, Folder, timings_);
  }
  // Clearing LogReady lets CollapseHostSection hide the lower section even though the link is up.
  if (r == hostlogs::kHostBusy) {
    LogReady = 0;
    ui::MessageBox(hostlogs::kHostBusyText, "System Logs", platform::kMbOk | platform::kMbIconWarning, this);
    CollapseHostSection();
    return stop(status_);
  }
  // Any other non-zero result is treated as a lost connection, and the link is released with true.
  if (r != 0) {
    ui::MessageBox(devicelink::kConnectionLost, "System Logs", platform::kMbOk | platform::kMbIconWarning, this);
    devicelink::CommsRelease(true);
    CollapseHostSection();
    return stop(status_);
  }
  ShowDownloadProgress(state_.NewPages, state_.TotalPages);
  SetItemText(kLogsStatus, status_);
  Item(kLogsDownload).Enable(true);
}

// Runs in this order: tools check, tool copy, file preparation with the header line, query of the
// host's log info, then either the "nothing new" shortcut or disabling the controls and starting
// the worker. Each early exit closes the files it opened.
void HostLogsDlg::OnDownload() {
  LogReady = 1;
  const std::string missing = hostlogs::MissingToolsText(tools_[0], tools_[1]);
  if (!missing.empty()) {
    ui::MessageBox(missing, "Unable to proceed", platform::kMbOk | platform::kMbIconWarning, this);
    return;
  }
  hostlogs::CopyTools(tools_[0], tools_[1]);
  const std::time_t now = platform::GetClock().Now();
  std::tm local{};
  localtime_r(&now, &local);
  const int r = hostlogs::PrepareDownload(state_, Folder, hostlogs::HeaderLine(unitEsn_, unitVersion_, local), local,
                                          files_);
  if (r != 0) {
    devicelink::LogText(files_.errorText);
    files_.Close();
    return;
  }
  args_.Abort = 0;
  args_.FirstPage = state_.FirstPage;
  args_.LastPage = state_.LastPage;
  int n;
  {
    devicelink::LinkSession link;
    hostlogs::HostLogLink host(link, state_, timings_);
    n = host.QueryLogInfo();
  }
  if (n < 0) {
    files_.Close();
    CollapseHostSection();
    return;
  }
  // The worker's last page becomes the host's current one, whatever state_.LastPage held.
  args_.LastPage = n;
  // The host's last page has not moved since the last master page, so the download ends at once
  // through OnDownloadDone, with no worker.
  if (state_.LastMasterPage >= 0 && n == state_.LastMasterPage) {
    files_.Close();
    OnDownloadDone();
    return;
  }
  devicelink::CommsAbortFlag() = 0;
  for (int id : {kLogsDownload, kLogsFolder, kLogsRunViewer, kLogsChangeFolder, kLogsCancel, kLogsExit})
    Item(id).Enable(false);
  Downloading_ = 1;
  Item(kLogsAbort).Enable(true);
  // Both values are reset here so DownloadSecondsLeft measures only this run.
  PagesRead = 0;
  DownloadStartTick = platform::GetClock().TickCount();
  // Counting lives on the worker's stack and forwards every callback to sink_. PagesRead is atomic
  // because ShowDownloadProgress reads it on the window's thread.
  worker_.Start([this] {
    struct Counting final : hostlogs::DownloadSink {
      HostLogsDlg& dlg;
      explicit Counting(HostLogsDlg& d) : dlg(d) {}
      int seen = 0;
      void Progress(int left, int total) override {
        // Stores the number of earlier reports: the first report stores 0 and the fifth stores 4.
        // From the fifth report on, the estimate therefore uses the elapsed time.
        dlg.PagesRead = seen++;
        dlg.sink_->Progress(left, total);
      }
      void Finished() override { dlg.sink_->Finished(); }
      void Failed() override { dlg.sink_->Failed(); }
    } counting(*this);
    hostlogs::LogDownloadThread(args_, state_, files_, counting, timings_);
  });
}

// Returns the controls to their state between downloads. Run Viewer follows the last
// OnFolderChanged result rather than being forced on.
void HostLogsDlg::SetIdleControls() {
  Item(kLogsAbort).Enable(false);
  Item(kLogsDiscard).Enable(false);
  Item(kLogsDownload).Enable(true);
  Item(kLogsFolder).Enable(true);
  Item(kLogsRunViewer).Enable(CanRunViewer != 0);
  for (int id : {kLogsChangeFolder, kLogsCancel, kLogsExit}) Item(id).Enable(true);
}

// Pauses 50 and sends "base poll 3" to the host before anything else. Then it closes the files,
// shows the final counts and restores the controls, and only then rotates and processes the logs.
int HostLogsDlg::OnDownloadDone() {
  {
    devicelink::LinkSession link;
    link.Pause(50);
    (void)link.Send("base poll 3");
  }
  files_.Close();
  Downloading_ = 0;
  ShowDownloadProgress(state_.NewPages, state_.TotalPages);
  SetIdleControls();
  std::string error;
  // If rotation fails, the error is shown and r is returned, with no processing, collapse or
  // refresh.
  int r = hostlogs::RotateLogs(hostlogs::LogPaths{Folder, state_.HostEsn}, error);
  if (r == 0) {
    const std::time_t now = platform::GetClock().Now();
    std::tm today{};
    localtime_r(&now, &today);
    const hostlogs::ToolFolderState& t = tools_[0];
    hostlogs::ProcessingResult p = hostlogs::RunLogProcessing(
        {t.folder + "/" + hostlogs::kLogscanName, t.folder + "/" + hostlogs::kLogcsvName},
        hostlogs::LogPaths{Folder, state_.HostEsn}, hostlogs::ImportDate(today));
    processingTexts_ = p.texts;
    // The warning icon appears only when processing did not complete. The texts are also kept for
    // ProcessingTexts.
    ui::MessageBox(p.texts, "Log Processing", platform::kMbOk | (p.completed ? 0u : platform::kMbIconWarning), this);
  } else {
    ui::MessageBox("Error:\n\n" + error, "System Logs", platform::kMbOk | platform::kMbIconWarning, this);
    return r;
  }
  CollapseHostSection();
  // The refresh recomputes the new and total pages against the logs just written.
  OnFolderChanged();
  return 0;
}

void HostLogsDlg::OnDownloadFailed() {
  Downloading_ = 0;
  files_.Close();
  SetIdleControls();
  CollapseHostSection();
}

// Runs at most once, and only when the link is down or LogReady is clear. shift is the gap between
// the two groups' bottoms: in template units the upper group ends at 88 and the lower at 162, so
// Exit moves from 166 up to 92 and the height shrinks by 74. Cancel and Discard are not moved.
void HostLogsDlg::CollapseHostSection() {
  if (Collapsed_ || (LinkUp() && LogReady)) return;
  const ui::Rect lower = Item(kLogsLowerGroup).GetRect();
  const ui::Rect upper = Item(kLogsUpperGroup).GetRect();
  const int shift = lower.bottom - upper.bottom;
  for (int id : {kLogsLowerGroup, kLogsNew, kLogsTotal, kLogsTime, kLogsNewLabel, kLogsTotalLabel, kLogsTimeLabel,
                 kLogsDownload, kLogsAbort})
    Item(id).Show(false);
  ui::Rect exit = Item(kLogsExit).GetRect();
  exit.Offset(0, -shift);
  Item(kLogsExit).Move(exit);
  const ui::Rect client = GetClientRect();
  Resize(client.Width(), client.Height() - shift);
  Collapsed_ = 1;
}

// The chooser starts at the current folder. A non-empty refusal text keeps the old folder. The new
// folder is saved to the profile before the refresh.
void HostLogsDlg::OnChangeFolder() {
  std::string chosen = Folder;
  if (!ui::ChooseFolder("Select Folder to store Host Logs", &chosen)) return;
  const std::string refusal = hostlogs::ChosenFolderRefusal(chosen);
  if (!refusal.empty()) {
    ui::MessageBox(refusal, "Error", platform::kMbOk | platform::kMbIconWarning, this);
    return;
  }
  Folder = chosen;
  SetItemText(kLogsFolder, Folder);
  platform::AppProfile().WriteString("TavixLogs", "Folder", Folder);
  OnFolderChanged();
}

void HostLogsDlg::OnRunViewer() {
  if (tools_[1].flags < 0) return;
  // Our own viewer still running is what "already running" means here; no
  // file of the folder is emptied to find out.
  if (viewer_ && viewer_->Running()) {
    ui::MessageBox("Viewer is already running in this folder", "Error", platform::kMbOk | platform::kMbIconWarning,
                   this);
    return;
  }
  // The tools are copied before the viewer path is chosen; an empty path starts nothing.
  hostlogs::CopyTools(tools_[0], tools_[1]);
  ViewerPath = hostlogs::ViewerToRun(tools_[0], tools_[1]);
  if (ViewerPath.empty()) return;
  viewer_ = std::make_unique<platform::ChildProcess>();
  platform::SpawnOptions options;
  options.workingFolder = Folder;
  // A failed start drops viewer_, so the "already running" check and the destructor ignore it.
  if (viewer_->Start({ViewerPath}, options) != 0) viewer_.reset();
}

}  // namespace monitor
