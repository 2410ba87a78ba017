#pragma once
// The job runner's progress window: the shared job progress dialog behind
// the runner's JobProgressView.
#include <functional>

#include "dialogs/job_progress_dlg.h"
#include "ioconfig/jobs/job_runner.h"

namespace ioconfig {

class JobProgressBridge final : public JobProgressView {
public:
  explicit JobProgressBridge(ui::Dialog* owner) : dialog_(owner) {}
  // The runner whose Cancel protocol the window's button starts.
  void SetRunner(JobRunner* runner) { runner_ = runner; }
  dialogs::JobProgressDlg& Dialog() { return dialog_; }

  int RunModal(const std::string& title, const std::string& status, int range,
               const std::function<void()>& opened) override;
  void Close(int code) override { dialog_.EndDialog(code); }
  void SetStatus(const std::string& text) override { dialog_.SetStatus(text); }
  int Step() override { return dialog_.Step(); }
  void EnableCancel(bool on) override { dialog_.EnableCancel(on); }
  void ServeUntil(const std::function<bool()>& done) override;
  void PostToUi(std::function<void()> call) override;

private:
  dialogs::JobProgressDlg dialog_;
  JobRunner* runner_ = nullptr;
};

}  // namespace ioconfig
