#pragma once
// "Monitor Tavix Surveyor": the noise floor, the carrier-sense monitor's
// results over time and BER tests at stepped power of a connected surveyor.
// Its worker measures; SurveyorControl says what the four buttons do on each
// tab and what each tab shows; this window only shows it.
//
// Template 467, opened by the main dialog's "&Monitor" for a surveyor. A
// one-second timer hurries the worker; SurveyorLog.txt goes to the folder
// it is given (the program folder).
#include <memory>
#include <string>

#include "dialogs/list_ctrl_ex.h"
#include "monitor/engine/surveyor/surveyor_control.h"
#include "monitor/engine/surveyor/surveyor_worker.h"
#include "ui/dialog.h"
#include "ui/ui_calls.h"

namespace monitor {

enum MonitorSurveyorIds : int {
  kMonitorSurveyorDlgId = 467,
  kSurTabs = 4049,
  kSurList = 4005,
  kSurStatus = 4165,
  kSurButton1 = 4162,
  kSurButton2 = 3502,
  kSurButton3 = 3503,
  kSurButton4 = 3504,
  kSurLongTerm = 3307,
  kSurTotals = 3306,
  kSurBlank = 3304,
  kSurRecommended = 4180,
  kSurSpecified = 4183,
  kSurThresholdGroup = 4167,
  kSurThreshold = 3566,
  kSurThresholdSpin = 4187,
  kSurBattery = 4120,
  kSurTemperature = 4124,
  kSurHidden = 4108,
};

class MonitorSurveyorDlg : public ui::Dialog {
public:
  // `unitVersion`: the surveyor's firmware text; `logFolder`: where
  // SurveyorLog.txt goes ("" none).
  MonitorSurveyorDlg(ui::Dialog* parent, std::string unitVersion, std::string logFolder);
  ~MonitorSurveyorDlg() override;
  static ui::DialogTemplate MakeTemplate();

  int CurrentTab() const { return control_.tab; }
  bool ConnectionLost() const { return lost_; }
  bool WorkerEnded() const { return workerEnded_; }
  // The worker thread has not returned yet (its end message may still be on its way).
  bool WorkerRunning() const { return worker_.Running(); }
  bool Autoscroll() const { return autoscroll_; }

protected:
  void OnDestroy() override;
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnClose() override { OnCancel(); }
  void OnTimer(int id) override;

private:
  class Sink;
  bool Live() const { return params_.stop.load() == 0 && params_.measurement != nullptr; }
  void ShowTab(int tab);
  void RefreshView();
  void OnRefresh();
  void RunAction(int button);
  void OnOptions();
  void OnThresholdChoice();
  void OnSpin(int delta);

  std::string unitVersion_, logFolder_;
  SurveyorThreadParams params_;
  SurveyorControl control_{params_};
  std::unique_ptr<Sink> sink_;
  ui::WorkerThread worker_;
  dialogs::CListCtrlEx list_;
  int timer_ = 0;
  bool autoscroll_ = true;
  bool lost_ = false, workerEnded_ = false;
  int lowBin_ = 999, highBin_ = 999;
};

}  // namespace monitor
