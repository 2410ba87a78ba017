#pragma once
// "System Logs": copies the host's log ring into log files incrementally and
// processes them. The window only wires the plain logic of monitor/logs/:
// the download worker runs on a ui::WorkerThread and reaches the dialog by
// its numbered messages (progress sent, end and failure posted).
//
// Template 495, opened by the main dialog's "System &Logs". Tools and the
// viewer run only from the installation's OSRFW folder, by absolute path,
// with the log folder as working folder; the processing's texts are shown
// in a box of ours.
#include <memory>
#include <string>

#include "monitor/logs/log_download.h"
#include "monitor/logs/log_processing.h"
#include "monitor/logs/tool_checks.h"
#include "ui/dialog.h"
#include "ui/ui_calls.h"

namespace platform {
class ChildProcess;
}

namespace monitor {

enum HostLogsIds : int {
  kHostLogsDlgId = 495,
  kLogsUpperGroup = 5178,
  kLogsFolder = 5169,
  kLogsChangeFolder = 3,
  kLogsStatus = 4263,
  kLogsRunViewer = 5174,
  kLogsLowerGroup = 5177,
  kLogsNew = 5170,
  kLogsTotal = 5171,
  kLogsTime = 5172,
  kLogsDownload = 5175,
  kLogsAbort = 3261,
  kLogsExit = 1,
  kLogsCancel = 2,
  kLogsDiscard = 5173,
  kLogsNewLabel = 5180,
  kLogsTotalLabel = 5181,
  kLogsTimeLabel = 5182,
  kLogsFolderLabel = 5183,
};

constexpr unsigned kMsgLogProgress = 0x0400 + 9;  // WM_USER+9, sent
constexpr unsigned kMsgLogDone = 0x0400 + 3;      // WM_USER+3, posted
constexpr unsigned kMsgLogFailed = 0x0400 + 1;    // WM_USER+1, posted

// The remaining time shown after `pagesRead` pages of this download.
unsigned DownloadSecondsLeft(int pagesLeft, int pagesRead, uint32_t msSinceStart);

class HostLogsDlg : public ui::Dialog {
public:
  // unitEsn and unitVersion: the connected unit as identified, for the header.
  HostLogsDlg(ui::Dialog* parent, std::string unitEsn, std::string unitVersion);
  ~HostLogsDlg() override;
  static ui::DialogTemplate MakeTemplate();

  // Where the installed tools live (the program folder's OSRFW by default).
  void SetInstallFolder(const std::string& osrfw) { installFolder_ = osrfw; }
  void SetTimings(const hostlogs::LogLinkTimings& timings) { timings_ = timings; }
  hostlogs::HostLogState& State() { return state_; }
  const std::string& ProcessingTexts() const { return processingTexts_; }
  bool Collapsed() const { return Collapsed_ != 0; }
  bool Downloading() const { return Downloading_ != 0; }
  bool WorkerRunning() const { return worker_.Running(); }

  void OnFolderChanged();
  void OnDownload();
  void OnAbort() { args_.Abort = 1; }
  int OnDownloadDone();
  void OnDownloadFailed();
  void OnChangeFolder();
  void OnRunViewer();

protected:
  void OnDestroy() override;
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnClose() override;

private:
  class Sink;
  void ShowDownloadProgress(int pagesLeft, int totalPages);
  void CollapseHostSection();
  void SetIdleControls();
  int EndClosedDownload();
  bool LinkUp() const;

  std::string unitEsn_, unitVersion_;
  std::string installFolder_;
  std::string Folder, NewText, TotalText, TimeText, ViewerPath;
  int Downloading_ = 0, CanRunViewer = 0, LogReady = 0, Collapsed_ = 0;
  bool closing_ = false;  // the window is going: the worker's reports change nothing
  std::string status_;
  hostlogs::ToolFolderState tools_[2];
  hostlogs::HostLogState state_;
  hostlogs::LogDownloadArgs args_;
  hostlogs::PreparedDownload files_;
  hostlogs::LogLinkTimings timings_;
  uint32_t DownloadStartTick = 0;
  std::atomic<int> PagesRead{0};
  std::string processingTexts_;
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<platform::ChildProcess> viewer_;
  ui::WorkerThread worker_;
};

}  // namespace monitor
