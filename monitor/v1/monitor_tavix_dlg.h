#pragma once
// "Monitor Tavix System (Live and Captured View)": the live view of a v1
// radio system. It starts the monitor worker, shows what the worker learns
// in a summary list, a tabbed detail list and two trees, captures the present
// system into the host (advanced mode) and, in test mode, sends unit
// commands through the command ring. It closes when the worker has ended.
//
// Template 450, opened by the main dialog's "&Monitor" for a v1 host. The
// radio, surveyor and two-wire monitors use its control ids and menu
// commands.
#include <array>
#include <memory>

#include "dialogs/list_ctrl_ex.h"
#include "monitor/common/dialog_views.h"
#include "monitor/engine/common/monitor_worker.h"
#include "monitor/v1/monitor_cells.h"
#include "monitor/common/worker_messages.h"
#include "ui/dialog.h"
#include "ui/menu.h"

namespace monitor {

enum MonitorTavixIds : int {
  kMonitorTavixDlgId = 450,
  kMonClose = 3486,
  kMonTest = 3501,
  kMonCapture = 4064,
  kMonTabs = 4049,
  kMonSummary = 4062,
  kMonDetail = 3489,
  kMonCapturedTree = 3942,
  kMonLiveTree = 3945,
  kMonIgnoreUnused = 3989,
  kMonMissingTitle = 4485,
  kMonShowMissing = 3962,
  kMonExtraTitle = 4487,
  kMonShowExtra = 3967,
};

enum MonitorMenuCommands : int {
  kCmdUnitPoll = 34018,
  kCmdUnitReadings = 34019,
  kCmdDiPoll = 34022,
  kCmdDoOn = 34023,
  kCmdDoOff = 34024,
  kCmdDoPoll = 34026,
};


class MonitorTavixDlg : public ui::Dialog {
public:
  // `context`: the host as the main dialog knows it; `advancedMode` offers "C&apture".
  MonitorTavixDlg(ui::Dialog* parent, MonitorContext context, bool advancedMode);
  ~MonitorTavixDlg() override;
  static ui::DialogTemplate MakeTemplate();

  MonitorThreadParams& Params() { return params_; }
  bool TestMode() const { return testMode_; }
  int CurrentTab() const { return tab_; }
  // The menu the last right-click opened (empty when none).
  const ui::Menu& LastMenu() const { return lastMenu_; }
  // The worker has said it ended (the dialog then closes).
  bool WorkerEnded() const { return workerEnded_; }

protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnClose() override;
  bool OnCommand(int id, int code) override;
  void OnSize(int width, int height) override;
  void OnDestroy() override;

private:
  class Sink;
  void SelectTab(int tab);
  void FillLists();
  void FillDetail(SystemMonitorEngine& engine);
  void OnTestClicked();
  void OnCaptureClicked();
  void OnRightClick(ui::Notify& notify, int view);
  void QueueFor(const ItemRecord& clicked, const std::string& text);
  void RequestStop(bool abortLink);
  void SortBy(int column);

  MonitorContext context_;
  bool advancedMode_;
  MonitorThreadParams params_;
  DialogTreeView capturedView_;
  DialogTreeView liveView_;
  DialogProgress progress_;
  std::unique_ptr<Sink> sink_;
  ui::WorkerThread worker_;
  dialogs::CListCtrlEx detail_;
  bool testMode_ = false;
  bool ignoreUnused_ = false;
  int tab_ = -1;
  bool expandLiveOnce_ = true;
  bool filling_ = false;
  std::array<int, 4> sortColumn_{1, 1, 1, 1};
  std::array<uint32_t, 4> descending_{};
  // The item of the last right-click, looked up again when its command
  // comes: the worker may have changed the tree since.
  struct Clicked {
    int view = -1;
    TreeItem item = 0;
  } clicked_;
  ui::Menu lastMenu_;
  bool workerEnded_ = false;
};

}  // namespace monitor
