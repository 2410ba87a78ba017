#pragma once
// "%s Monitor": one radio connected to the PC. Its worker loads the cards
// (for a base also the allowed units and the route tree) and polls the unit
// about once a second; the dialog shows what the worker stored, during the
// worker's refresh only, and in test mode queues I/O commands for it.
//
// Template 460, opened by the main dialog's "&Monitor" for a radio; it
// checks the link itself before any worker starts. Tabs "Ins && Outs" and
// "Cards", for a base also "Allowed Units" and "Route"; in test mode a
// right click on an I/O row queues its command.
#include <memory>
#include <string>
#include <vector>

#include "dialogs/list_ctrl_ex.h"
#include "monitor/common/dialog_views.h"
#include "monitor/engine/radio/radio_monitor_worker.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/ui_calls.h"

namespace monitor {

enum MonitorRadioIds : int {
  kMonitorRadioDlgId = 460,
  kRadTabs = 4049,
  kRadList = 4088,
  kRadAllowed = 4101,
  kRadRoute = 4206,
  kRadRemotes = 4208,
  kRadTest = 3501,
  kRadReset = 3505,
  kRadBattery = 4120,
  kRadRssi = 4122,
  kRadTemperature = 4124,
};

enum RadioMonitorMenuCommands : int {
  kCmdRadioDiPoll = 34022,
  kCmdRadioDoOn = 34023,
  kCmdRadioDoOff = 34024,
  kCmdRadioDoPoll = 34026,
  kCmdRadioAiRead = 34036,
};

// What the main dialog knows of the connected radio.
struct RadioMonitorSetup {
  RadioKind kind;
  std::string displayName;  // the device type's display name
  std::string unitVersion;
  bool advancedMode = false;
};

class CMonitorRadioDlg : public ui::Dialog {
public:
  CMonitorRadioDlg(ui::Dialog* parent, RadioMonitorSetup setup);
  ~CMonitorRadioDlg() override;
  static ui::DialogTemplate MakeTemplate();

  // The tab titles in their order (the base's four, a remote's two).
  const std::vector<std::string>& TabTitles() const { return tabTitles_; }
  bool TestMode() const { return testMode_; }
  const ui::Menu& LastMenu() const { return lastMenu_; }
  bool WorkerStarted() const { return workerStarted_; }
  bool WorkerEnded() const { return workerEnded_; }
  // The worker thread has not returned yet (its end message may still be on its way).
  bool WorkerRunning() const { return worker_.Running(); }
  RadioThreadParams& Params() { return params_; }

protected:
  void OnDestroy() override;
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnClose() override { OnCancel(); }
  bool OnCommand(int id, int code) override;

private:
  class Sink;
  void SelectTab(int index);
  void OnRefresh();
  void FillList(const RadioMonitorData& d);
  void FillAllowed(const RadioMonitorData& d);
  void FillRoute(const RadioMonitorData& d);
  void OnRightClick(ui::Notify& notify);
  void Queue(const std::string& command);

  RadioMonitorSetup setup_;
  RadioThreadParams params_;
  DialogProgress progress_;
  std::unique_ptr<Sink> sink_;
  ui::WorkerThread worker_;
  dialogs::CListCtrlEx list_, allowed_;
  std::vector<std::string> tabTitles_;
  std::string tab_;
  bool testMode_ = false;
  bool routeExpandedOnce_ = false;
  bool workerStarted_ = false, workerEnded_ = false;
  // What the list shows, kept from the last refresh: the context menu must
  // not read the worker's record outside a refresh.
  std::vector<RadioListRow> rows_;
  int clickedGroup_ = -1;
  std::string clickedAddr_;
  ui::Menu lastMenu_;
};

}  // namespace monitor
