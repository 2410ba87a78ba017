#pragma once
// "Log Config": the unit's logging configurations, edited locally and
// written back by "&Update". The rules live in hostlogs::LogConfigModel.
// Template 407. After "&Update" the unit's list is read back; an entry the
// unit did not keep is reported and stays marked. No control of the main
// dialog opens it.
#include <memory>

#include "monitor/logs/log_config.h"
#include "ui/dialog.h"

namespace dialogs {
class BusyDlg;
}

namespace monitor {

enum LogCfgIds : int {
  kLogCfgDlgId = 407,
  kCfgUnit = 3101,
  kCfgDays = 3123,
  kCfgHours = 3125,
  kCfgMinutes = 3128,
  kCfgPosition = 3245,
  kCfgAdd = 3321,
  kCfgRemove = 3324,
  kCfgPrevious = 3308,
  kCfgNext = 3320,
  kCfgUpdate = 3184,
  kCfgExit = 3242,
};

class LogCfgDlg : public ui::Dialog {
public:
  explicit LogCfgDlg(ui::Dialog* parent = nullptr);
  ~LogCfgDlg() override;
  static ui::DialogTemplate MakeTemplate();
  void SetTimings(const hostlogs::LogConfigTimings& timings) { timings_ = timings; }
  const hostlogs::LogConfigModel& Model() const { return model_; }

protected:
  bool OnInitDialog() override;
  void OnCancel() override { OnExit(); }

private:
  bool Load();
  void ShowCurrent();
  void OnEdited();
  bool Validated();
  void OnAdd();
  void OnStep(bool next);
  void OnRemove();
  void OnUpdate();
  void OnExit();
  void StartBusy(const std::string& caption, const std::string& text, int steps);
  void EndBusy();

  hostlogs::LogConfigModel model_;
  hostlogs::LogConfigTimings timings_;
  int unit_ = 1, days_ = 0, hours_ = 0, minutes_ = 0;
  bool showing_ = false;
  std::unique_ptr<dialogs::BusyDlg> busy_;
};

}  // namespace monitor
