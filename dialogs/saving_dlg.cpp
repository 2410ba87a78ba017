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
  OnMessage(WM_PROGRESS_STEP, [this](ui::WParam, ui::LParam) -> ui::LResult {
    Progress(kSavingProgress).StepIt();
    return 0;
  });
  OnMessage(WM_PROGRESS_TEXT, [this](ui::WParam w, ui::LParam l) -> ui::LResult {
    if (w) {
      ui::Control status = Item(kSavingStatus);
      status.SetText(reinterpret_cast<const char*>(w));
      status.Show(true);
      status.UpdateNow();
    }
    if (l) SetCaption(reinterpret_cast<const char*>(l));
    return 0;
  });
  OnMessage(WM_PROGRESS_ENABLECANCEL, [this](ui::WParam w, ui::LParam) -> ui::LResult {
    Item(kSavingCancel).Enable(w != 0);
    return 0;
  });
  OnMessage(WM_PROGRESS_SETRANGE, [this](ui::WParam w, ui::LParam) -> ui::LResult {
    ui::ProgressCtrl bar = Progress(kSavingProgress);
    bar.SetRange(0, static_cast<int>(w));
    bar.SetPos(0);
    return 0;
  });
}

SavingDlg::~SavingDlg() { DestroyWindow(); }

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
  Item(kSavingCancel).Enable(canCancel.load());
  if (worker) {
    workerDone_ = false;
    thread_ = std::thread([this] {
      worker(*this);
      workerDone_ = true;
    });
  }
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
  Item(kSavingCancel).Enable(false);
  if (canCancel) {
    cancelRequested = true;
  } else {
    ui::MessageBox("The operation is already completed.", "Not Canceled", platform::kMbOk, this);
  }
}

void SavingDlg::OnDestroy() {
  if (thread_.joinable()) {
    // The worker may still be sending its last messages; keep handling
    // them until it has returned.
    ui::PumpUntil([this] { return workerDone_.load(); }, 24 * 3600 * 1000);
    thread_.join();
  }
  worker = nullptr;
  canCancel = false;
  cancelRequested = false;
  started = false;
}

}  // namespace dialogs
