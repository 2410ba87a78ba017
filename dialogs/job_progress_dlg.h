#pragma once
// The job progress window of the configuration tool: a caption, a status
// line in a large font, a progress bar and Cancel. It stays until its owner
// ends it: Return and Escape do nothing and it has no close box. The job
// runner drives it from the job's worker thread through the calls below;
// the window knows nothing of the jobs themselves.
#include <functional>
#include <string>

#include "ui/dialog.h"

namespace dialogs {

enum JobProgressIds : int { kJobProgressDlgId = 165, kJobProgressStatus = 1521, kJobProgressBar = 1520, kJobProgressCancel = 1528 };

class JobProgressDlg : public ui::Dialog {
public:
  explicit JobProgressDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // Set before DoModal.
  std::string title;
  std::string status = "Saving system to database. Please wait";
  int range = 50;
  std::function<void()> onOpened;  // the window is up: the job's worker may start
  std::function<void()> onCancel;  // the Cancel button was pressed

  // From any thread; each returns once the window shows it, at once (doing
  // nothing) when the window has gone.
  void SetStatus(const std::string& text);
  int Step();  // the bar's position before the step
  void EnableCancel(bool on);

protected:
  bool OnInitDialog() override;
  bool PreTranslateKey(const ui::KeyPress& key) override;
  void OnCancel() override {}  // only the owner ends it
  void OnClose() override {}
};

}  // namespace dialogs
