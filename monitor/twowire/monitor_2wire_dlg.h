#pragma once
// "%s Monitor" of a two-wire host: the RTUs of its cycle as a live list
// (answering, outputs, input change counts, capture, controller mapping,
// drops today). It loads the monitor data, runs the poller in monitor
// cycles on a worker and redraws the rows that changed at each refresh the
// worker waits for. In test mode single outputs can be switched; in
// advanced mode the units can be captured into the host.
//
// Template 439, opened by the main dialog's "&Monitor" for a two-wire host.
// In test mode a right click on a selected row offers "Out1 On" ... "Out2
// Off"; in advanced mode "C&apture" and ">>" (the Drops column).
#include <memory>
#include <string>

#include "dialogs/list_ctrl_ex.h"
#include "monitor/common/dialog_views.h"
#include "monitor/engine/twowire/two_wire_poller.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/ui_calls.h"

namespace monitor {

enum Monitor2WireIds : int {
  kMonitor2WireDlgId = 439,
  kM2wUnits = 3924,
  kM2wOn = 3644,
  kM2wMissing = 3925,
  kM2wExtra = 3629,
  kM2wList = 3489,
  kM2wTest = 3501,
  kM2wCapture = 4064,
  kM2wClose = 3486,
  kM2wExpand = 3529,
  kM2wGuideButtons = 4767,
  kM2wGuideList = 4768,
};

enum Monitor2WireMenuCommands : int {
  kCmdOut1On = 34013,
  kCmdOut1Off = 34014,
  kCmdOut2On = 34015,
  kCmdOut2Off = 34016,
};

struct Monitor2WireSetup {
  TwoWireHostInfo host;
  bool advancedMode = false;
};

class Monitor2WireDlg : public ui::Dialog {
public:
  Monitor2WireDlg(ui::Dialog* parent, Monitor2WireSetup setup);
  ~Monitor2WireDlg() override;
  static ui::DialogTemplate MakeTemplate();

  bool Testing() const { return testing_; }
  bool Expanded() const { return expanded_; }
  const ui::Menu& LastMenu() const { return lastMenu_; }
  TwoWirePollerParams& Params() { return params_; }
  dialogs::CListCtrlEx& List() { return list_; }
  bool WorkerEnded() const { return workerEnded_; }
  // The worker thread has not returned yet (its end message may still be on its way).
  bool WorkerRunning() const { return worker_.Running(); }

protected:
  void OnDestroy() override;
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnClose() override { OnCancel(); }
  bool OnCommand(int id, int code) override;
  void OnSize(int width, int height) override;

private:
  class Sink;
  void RefreshList();
  void RefreshRow(const TwoWireMonitorData& d, int id);
  void LayoutControls();
  void OnExpand();
  void OnTest();
  void OnCapture();
  void OnRightClick(ui::Notify& notify);
  void QueueOutputCommand(int command);

  Monitor2WireSetup setup_;
  TwoWirePollerParams params_;
  DialogProgress progress_;
  std::unique_ptr<Sink> sink_;
  ui::WorkerThread worker_;
  dialogs::CListCtrlEx list_;
  int standardWidth_ = 0;
  int minWidth_ = -1, minHeight_ = -1;
  int mappingKnown_ = 0;
  bool testing_ = false;
  bool scrollBar_ = false;
  bool expanded_ = true;
  bool captureShown_ = false;
  bool workerStarted_ = false, workerEnded_ = false;
  bool laidOut_ = false;
  ui::Menu lastMenu_;
};

}  // namespace monitor
