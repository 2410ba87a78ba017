/*
 * Modeless progress box for work done on the UI thread. Start sets the caption, message and a
 * 0..steps range and resets the counter. Each Step advances the bar by one and repaints at once.
 */
#include "dialogs/progress_box.h"

namespace dialogs {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate BusyDlg::MakeTemplate() {
  return ui::DialogTemplate{419, "Loading", 8, 220, 56,
                            {Ctl(kBusyMessage, ControlKind::Static, "Loading Irrigation Sequences. Please wait.", 7, 8, 206, 18, ui::kCenter),
                             Ctl(kBusyProgress, ControlKind::Progress, "", 7, 32, 206, 12)}};
}

BusyDlg::BusyDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "BusyDlg") {}

void BusyDlg::Start(const std::string& caption, const std::string& message, int steps) {
  SetCaption(caption);
  SetItemText(kBusyMessage, message);
  ui::ProgressCtrl bar = Progress(kBusyProgress);
  bar.SetRange(0, steps);
  bar.SetStep(1);
  bar.SetPos(0);
  steps_ = 0;
  // Painted at once for the same reason as in Step, so the new texts appear before the work
  // begins.
  UpdateWindow();
}

int BusyDlg::Step() {
  Progress(kBusyProgress).StepIt();
  // The operation keeps the UI thread busy: paint now or nobody sees it.
  UpdateWindow();
  // The returned count is kept in steps_, not read back from the bar.
  return ++steps_;
}

}  // namespace dialogs
