/*
 * Progress window for a job running on a worker thread. OnInitDialog sets up the status line, a
 * bar of 0..range with step 1 and a disabled Cancel, then calls onOpened so the worker may start.
 * The worker then calls SetStatus, Step and EnableCancel. Each hands its work to the window's
 * thread through Send and skips it if the window has gone. The Cancel button only forwards to
 * onCancel.
 */
#include "dialogs/job_progress_dlg.h"

namespace dialogs {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate JobProgressDlg::MakeTemplate() {
  ui::DialogTemplate t{kJobProgressDlgId, "Saving", 8, 230, 74,
                       {Ctl(kJobProgressStatus, ControlKind::Static, "Saving system to database. Please wait", 7, 6,
                            216, 22, ui::kCenter),
                        Ctl(kJobProgressBar, ControlKind::Progress, "", 7, 32, 216, 12),
                        Ctl(kJobProgressCancel, ControlKind::PushButton, "Cancel", 90, 52, 50, 14)}};
  // No system menu means no close box; together with the empty OnCancel and OnClose and the
  // swallowed keys, only the owner ends the window.
  t.systemMenu = false;
  return t;
}

JobProgressDlg::JobProgressDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CProgressDlg") {
  On(ui::BN_CLICKED, kJobProgressCancel, [this] {
    if (onCancel) onCancel();
  });
}

void JobProgressDlg::SetStatus(const std::string& text) {
  Send([this, text] {
    if (!HasWindow()) return;
    ui::Control line = Item(kJobProgressStatus);
    line.SetText(text);
    line.Show(true);
    line.UpdateNow();
  });
}

int JobProgressDlg::Step() {
  int previous = 0;
  // previous is captured by reference, which relies on Send waiting for the lambda; it stays 0
  // when the window has gone.
  Send([this, &previous] {
    if (HasWindow()) previous = Progress(kJobProgressBar).StepIt();
  });
  return previous;
}

void JobProgressDlg::EnableCancel(bool on) {
  Send([this, on] {
    if (HasWindow()) Item(kJobProgressCancel).Enable(on);
  });
}

bool JobProgressDlg::OnInitDialog() {
  ui::Control line = Item(kJobProgressStatus);
  line.Show(true);
  line.SetFontPixels(16, 600);
  SetCaption(title);
  line.SetText(status);
  ui::ProgressCtrl bar = Progress(kJobProgressBar);
  bar.SetRange(0, range);
  bar.SetStep(1);
  bar.SetPos(0);
  // Cancel starts disabled until the runner enables it through EnableCancel.
  Item(kJobProgressCancel).Enable(false);
  if (onOpened) onOpened();
  return true;
}

bool JobProgressDlg::PreTranslateKey(const ui::KeyPress& key) {
  // Return and Escape are reported as handled, so they never trigger the default OK or Cancel.
  return key.key == ui::VK_RETURN || key.key == ui::VK_ESCAPE;
}

}  // namespace dialogs
