#pragma once
// "Monitor Live Tavix System": the live monitor of a v3 radio system. It
// starts the DCP worker, which owns the host link while the dialog is open,
// and shows what the worker read: one tab per kind of object, a summary of
// counts, the recent contacts and the hailer reports. The dialog reads the
// model only while the worker waits on a sent refresh; everything else
// (a tab change, a check box) asks the worker for the next one. It closes
// only when the worker has ended, so nothing outlives the engine.
//
// Template 476, opened by the main dialog's "&Monitor" for a host v3
// (app/host_monitor_action.cpp). The worker's messages: WM_USER+2 refresh,
// +4 rebuild, +5 events, +7 clear (sent), +3 its end (posted). Escape,
// Close and "C&apture" only stop the worker; the dialog ends on WM_USER+3.
// In limited mode with the advanced setting "C&apture" exports the host's
// transcript (hostcfg::ExportHostTranscript), makes it the pending import
// (sysdef::Automation().text) and posts WM_USER+10 to the main dialog.
// "View System Problem(s)" opens unitsetup::SystemProblemsDlg; the System
// tab's "&Snapshot" toggles the detail mode the opener keeps.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "monitor/dcp/dcp_dlg_list.h"
#include "monitor/dcp/dcp_unit_commands.h"
#include "monitor/dcp/dcp_view_refresh.h"
#include "monitor/common/dialog_views.h"
#include "monitor/engine/dcp/dcp_worker.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/ui_calls.h"

namespace sysdef {
class SystemCompiler;
}

namespace monitor {

enum MonitorTavixDcpIds : int {
  kMonitorTavixDcpDlgId = 476,
  kDcpClose = 3486,
  kDcpRecentGroup = 4546,
  kDcpRecentText = 4547,
  kDcpSummary = 4062,
  kDcpHailerGroup = 4725,
  kDcpHailerText = 4549,
  kDcpShowRates = 4007,
  kDcpIgnoreUnused = 3989,
  kDcpShowNames = 4021,
  kDcpList = 3489,
  kDcpTabs = 4049,
  kDcpCapturedTree = 3942,
  kDcpLiveTree = 3945,
  kDcpTest = 3501,
  kDcpCapture = 4064,
  kDcpProblems = 4066,
  kDcpSnapshot = 4068,
};

// The worker's messages beyond the refresh and the end (worker_messages.h).
constexpr unsigned kMsgDcpRebuildTab = 0x0400 + 4;  // the tree's structure changed
constexpr unsigned kMsgDcpEvents = 0x0400 + 5;      // the event list changed
constexpr unsigned kMsgDcpClearList = 0x0400 + 7;   // the base was re-created
// The main dialog's "import the pending transcript".
constexpr unsigned kMsgReopenEditor = 0x0400 + 10;

// What the opener knows and the dialog cannot reach itself.
struct DcpMonitorSetup {
  // Negative: full mode; 0: limited mode (the host's system is not loaded).
  int limitedMode = -1;
  // The system found in the connected host.
  std::string hostSystemName;
  std::string hostSystemVersion;
  // The loaded system (its tree is used when the system is a v3 one).
  sysdef::SystemCompiler* model = nullptr;
  bool systemIsV3 = true;
  // The connected host: "v3.29", major << 8 | minor, the version number.
  std::string unitVersionText;
  int unitVersionWord = 0;
  uint32_t unitVersionNumber = 0;
  // The host's check flags (0x10: a v1 capture in a v3 host).
  uint16_t hostCheckFlags = 0;
  int appearance = 0;     // 1: "Veltrane"
  bool advanced = false;  // the advanced connection setting
  bool hostStatistics = false;
  int controlMode = -1;
  // The activated system, for the engine's history files.
  std::string activatedName;
  std::string activatedVersion;
  // Where the transcript of a limited-mode capture goes.
  std::string programFolder;
};

class MonitorTavixDCPDlg : public ui::Dialog, private DcpMonitorSurface, private DcpCommandHost {
public:
  MonitorTavixDCPDlg(ui::Dialog* parent, DcpMonitorSetup setup);
  ~MonitorTavixDCPDlg() override;
  static ui::DialogTemplate MakeTemplate();

  // The hidden detail mode the System tab's "&Snapshot" toggles; the opener
  // keeps it when the dialog has ended.
  bool DetailMode() const { return detailMode_; }
  // Negative full mode; 0 limited; 1 Capture pressed; 2 the export started.
  int LimitedMode() const { return limitedMode_; }
  bool Testing() const { return testing_; }
  int CurrentKind() const { return views_.CurrentKind(); }
  // The tab position of a kind; -1 when it has none.
  int TabOfKind(int kind) const;
  int TimerId() const { return timerId_; }
  const DcpMonitorViews& Views() const { return views_; }
  // The menu the last right click opened (empty when none was offered).
  const ui::Menu& LastMenu() const { return lastMenu_; }
  bool WorkerEnded() const { return workerEnded_; }
  DcpThreadParams& Params() { return params_; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
  void OnCancel() override;
  void OnClose() override;
  void OnTimer(int id) override;
  void OnSize(int width, int height) override;
  void OnDestroy() override;

private:
  class Sink;
  // `insideSentRefresh`: the worker waits on one of its sent messages, so
  // the model may be read now.
  void ShowTab(int position, bool insideSentRefresh, bool force = false);
  void RebuildTab(bool insideSentRefresh);
  void RequestRefresh();
  void OnSentRefresh();
  void PushOptions();
  void OnEventsChanged();
  void OnRightClick(ui::Notify& notify, int view);
  DcpCommandState CommandState() const;
  void OnWorkerEnded();
  void OnTest();
  void OnCapture();
  void OnSnapshot();
  void OnViewSystemProblems();
  void UpdateProblemsButton();
  void Stop();
  void ReadChecks();
  int ColumnWidth(const std::string& sample) const;

  // DcpMonitorSurface
  void InsertTab(int position, const std::string& caption) override;
  void InsertSummaryRow(int row, const std::string& label) override;
  void SetSummaryCell(int row, int column, const std::string& text) override;
  void SetRecentContacts(const std::string& text) override;
  // DcpCommandHost
  void ShowMessage(const std::string& text, unsigned style) override;
  bool EnterText(const std::string& caption, const std::string& prompt, std::string& text) override;
  bool ChooseValue(DcpValueRequest& request) override;
  bool EditThresholds(DcpRadioSetupRequest& request) override;
  bool EditOpenCircuit(DcpRadioSetupRequest& request) override;
  void SaveSnapshot() override;
  void RefreshViews() override { RequestRefresh(); }
  int IoStateIndex(const sysdef::TreeIoEntry& entry) override;

  DcpMonitorSetup setup_;
  int limitedMode_;
  DcpThreadParams params_;
  DialogTreeView capturedView_;
  DialogTreeView liveView_;
  DialogProgress progress_;
  std::unique_ptr<Sink> sink_;
  ui::WorkerThread worker_;
  DcpDialogList list_;
  DcpMonitorViews views_;
  DcpUnitCommands commands_;
  DcpCommandContext menuContext_;
  ui::Menu lastMenu_;
  bool ignoreUnused_ = false;
  bool showRates_ = false;
  bool showNames_ = false;
  bool testing_ = false;
  bool detailMode_ = false;
  bool expandLive_ = true;
  bool expandCaptured_ = true;
  int hailerEvents_ = -1;
  int arecEvents_ = -1;
  uint16_t problemsShown_ = 0xF00D;
  int timerId_ = 0;
  bool workerEnded_ = false;
  bool snapshotWaiting_ = false;  // a second press while it waits saves nothing more
};

}  // namespace monitor
