#pragma once
// The modal progress box with a Cancel button that hosts a worker thread.
// The worker reports only through the four progress calls below and reads
// the cancel-requested flag; it ends the dialog (or has its owner end it)
// when done.
#include <atomic>
#include <functional>
#include <string>

#include "ui/dialog.h"

namespace dialogs {

enum SavingDlgIds : int { kSavingStatus = 4727, kSavingProgress = 4726, kSavingCancel = 4728 };

class SavingDlg : public ui::Dialog {
public:
  explicit SavingDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // The worker's reports, from its own thread: each goes to the UI thread
  // as a call with its own copy of the values, in the order made.
  void StepProgress();
  // An empty text leaves that line as it is.
  void SetTexts(const std::string& status, const std::string& caption);
  void EnableCancel(bool on);
  void SetStepRange(int range);

  // Filled by the owner before DoModal.
  std::string captionText = "Saving";
  std::string statusText = "Saving system to database. Please wait";
  int stepRange = 50;
  std::atomic<bool> canCancel{false};
  std::atomic<bool> cancelRequested{false};
  // Started when the dialog has opened, joined when its window goes.
  std::function<void(SavingDlg&)> worker;
  std::atomic<bool> started{false};

  // DoModal over the parent; false when the parent, shown when the box
  // opened, was closed from outside (the program ending) while the box ran:
  // the caller then shows and closes nothing more for it.
  bool RunForOwner();

protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnDestroy() override;

private:
  void OnCancelButton();
  ui::WorkerThread thread_;  // last, so that it is joined before the rest goes
};

}  // namespace dialogs
