#pragma once
// The progress of a listing: the status text the worker publishes, read by
// a 100 ms timer, and Cancel, which only asks the worker to stop.
// Template 402.
#include <atomic>

#include "monitor/logs/log_list_worker.h"
#include "ui/dialog.h"

namespace monitor {

enum LogUpldIds : int {
  kLogUpldDlgId = 402,
  kUpldIcon = 3143,
  kUpldStatus = 3229,
  kUpldCancel = 3263,
};

class LogUpldDlg : public ui::Dialog {
public:
  explicit LogUpldDlg(hostlogs::SharedStatus& status, ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  bool Ready() const { return ready_.load(); }
  const std::atomic<int>& StopRequest() const { return stop_; }
  int TimerId() const { return timer_; }
  // From the worker's thread.
  void RequestClose();
  // Carries over from one listing to the next.
  static int& IconStep();

protected:
  bool OnInitDialog() override;
  void OnTimer(int id) override;
  void OnCancel() override;
  void OnDestroy() override;

private:
  hostlogs::SharedStatus& status_;
  std::atomic<bool> ready_{false};
  std::atomic<int> stop_{0};
  int timer_ = 0;
};

}  // namespace monitor
