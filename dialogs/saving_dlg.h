#pragma once
// The modal progress box with a Cancel button that hosts a worker thread.
// The worker reports only through the four progress messages and reads the
// cancel-requested flag; it ends the dialog (or has its owner end it) when
// done.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "ui/dialog.h"

namespace dialogs {

enum SavingDlgIds : int { kSavingStatus = 4727, kSavingProgress = 4726, kSavingCancel = 4728 };

// Messages from the worker. Text parameters point at text that lives until
// the handler has run: send them (SendMessage), do not post them.
enum : unsigned {
  WM_PROGRESS_STEP = ui::WM_APP + 0xC8,          // no parameters
  WM_PROGRESS_TEXT = ui::WM_APP + 0xC9,          // w: status text or 0, l: caption text or 0 (const char*)
  WM_PROGRESS_ENABLECANCEL = ui::WM_APP + 0xCA,  // w: enable
  WM_PROGRESS_SETRANGE = ui::WM_APP + 0xDC,      // w: new range
};

class SavingDlg : public ui::Dialog {
public:
  explicit SavingDlg(ui::Dialog* parent = nullptr);
  ~SavingDlg() override;
  static ui::DialogTemplate MakeTemplate();

  // Filled by the owner before DoModal.
  std::string captionText = "Saving";
  std::string statusText = "Saving system to database. Please wait";
  int stepRange = 50;
  std::atomic<bool> canCancel{false};
  std::atomic<bool> cancelRequested{false};
  // Started when the dialog has opened, joined when its window goes.
  std::function<void(SavingDlg&)> worker;
  std::atomic<bool> started{false};

protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnDestroy() override;

private:
  void OnCancelButton();
  std::thread thread_;
  std::atomic<bool> workerDone_{true};
};

}  // namespace dialogs
