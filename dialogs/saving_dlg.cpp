/*
 * Modal save progress box that runs the caller's worker on a thread of its own. OnInitDialog sets
 * up the status, bar and Cancel state, then starts the worker with a reference to the dialog. The
 * worker reports through StepProgress, SetTexts, EnableCancel and SetStepRange, which Post their
 * work to the window's thread without waiting. Cancel, Escape and the close box ask for
 * confirmation and only set cancelRequested for the worker to read. OnDestroy joins the worker and
 * resets the shared flags.
 */
#include "dialogs/saving_dlg.h"

#include "ui/interaction.h"

namespace dialogs {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate SavingDlg::MakeTemplate() {
  return ui::DialogTemplate{481, "Saving", 8, 230, 74,
                            {Ctl(kSavingStatus, ControlKind::Static, "Saving system to database. Please wait", 7, 6, 216, 22, ui::kCenter),
                             Ctl(kSavingProgress, ControlKind::Progress, "", 7, 32, 216, 12),
                             Ctl(kSavingCancel, ControlKind::PushButton, "Cancel", 90, 52, 50, 14)}};
}

SavingDlg::SavingDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "SavingDlg") {
  On(ui::BN_CLICKED, kSavingCancel, [this] { OnCancelButton(); });
}

void SavingDlg::StepProgress() {
  Post([this] { Progress(kSavingProgress).StepIt(); });
}

void SavingDlg::SetTexts(const std::string& status, const std::string& caption) {
  Post([this, status, caption] {
    // An empty string leaves the status line or caption unchanged, so either can be updated alone.
    if (!status.empty()) {
      ui::Control line = Item(kSavingStatus);
      line.SetText(status);
      line.Show(true);
      line.UpdateNow();
    }
    if (!caption.empty()) SetCaption(caption);
  });
}

void SavingDlg::EnableCancel(bool on) {
  Post([this, on] { Item(kSavingCancel).Enable(on); });
}

void SavingDlg::SetStepRange(int range) {
  Post([this, range] {
    // The step size set in OnInitDialog is kept; only the range and position are reset.
    ui::ProgressCtrl bar = Progress(kSavingProgress);
    bar.SetRange(0, range);
    bar.SetPos(0);
  });
}

bool SavingDlg::RunForOwner() {
  ui::Dialog* owner = Parent();
  const bool ownerShown = owner && owner->IsWindowVisible();
  (void)DoModal();
  // Returns false only when the owner was visible before the box ran and hidden after it.
  return !ownerShown || owner->IsWindowVisible();
}

bool SavingDlg::OnInitDialog() {
  ui::Control status = Item(kSavingStatus);
  status.SetFontPixels(16, 600);
  status.Show(true);
  SetCaption(captionText);
  status.SetText(statusText);
  ui::ProgressCtrl bar = Progress(kSavingProgress);
  bar.SetRange(0, stepRange);
  bar.SetStep(1);
  bar.SetPos(0);
  // canCancel is read with load(), as it is shared with the worker thread.
  Item(kSavingCancel).Enable(canCancel.load());
  // The worker starts only after the controls are set up, so its first posted reports find them
  // ready.
  if (worker) thread_.Start([this] { worker(*this); });
  started = true;
  return true;
}

void SavingDlg::OnCancel() {
  // Escape and the close box ask like the Cancel button: the worker must
  // not be left running behind a closed box.
  if (Item(kSavingCancel).IsEnabled()) OnCancelButton();
}

void SavingDlg::OnCancelButton() {
  if (ui::MessageBox("Do you really want to cancel the operation?", "Cancel Operation",
                     platform::kMbYesNo | platform::kMbIconQuestion, this) != ui::IDYES)
    return;
  // Cancel is disabled after Yes so the question is asked once; OnCancel checks the button, so
  // Escape then does nothing either.
  Item(kSavingCancel).Enable(false);
  // If canCancel has been cleared by then, the request is refused and the user is told the
  // operation has completed.
  if (canCancel) {
    cancelRequested = true;
  } else {
    ui::MessageBox("The operation is already completed.", "Not Canceled", platform::kMbOk, this);
  }
}

void SavingDlg::OnDestroy() {
  // The worker's last reports are still handled while it finishes.
  thread_.Join();
  // Resetting the worker and flags lets the same object run again with a new worker.
  worker = nullptr;
  canCancel = false;
  cancelRequested = false;
  started = false;
}

}  // namespace dialogs
