#pragma once
// The modeless progress box a long operation on the UI thread steps
// through; it has no Cancel button.
#include <string>

#include "ui/dialog.h"

namespace dialogs {

enum BusyDlgIds : int { kBusyProgress = 3162, kBusyMessage = 3163 };

class BusyDlg : public ui::Dialog {
public:
  explicit BusyDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // Caption, message and a range of 0..steps; the counter starts again at 0.
  void Start(const std::string& caption, const std::string& message, int steps);
  // One step; returns the new count.
  int Step();
  int Steps() const { return steps_; }

private:
  int steps_ = 0;
};

}  // namespace dialogs
