#pragma once
// "Log listing options": the range and the two files of a listing; "&Go"
// runs hostlogs::LogListWorker on a worker thread while LogUpldDlg shows
// its progress.
// Template 404. The output files keep the folder they were chosen in
// (nothing changes the current folder). No control of the main dialog
// opens it.
#include <string>

#include "monitor/logs/log_list_worker.h"
#include "ui/dialog.h"

namespace monitor {

enum LogListIds : int {
  kLogListDlgId = 404,
  kListSinceLastRadio = 3068,
  kListPeriodRadio = 3081,
  kListDateRadio = 3121,
  kListFromDate = 3084,
  kListFromTime = 3086,
  kListToDate = 3089,
  kListToTime = 3102,
  kListDigitalFile = 3109,
  kListAnalogFile = 3107,
  kListGo = 3105,
  kListExit = 2,
};
// The longest texts the date and time fields take.
constexpr int kListDateChars = 8;
constexpr int kListTimeChars = 5;

// The stored stamp of the last listing (profile "log", "LastList").
std::string StoredListStamp();

class LogListDlg : public ui::Dialog {
public:
  // unitVersion: the connected unit's firmware version text.
  LogListDlg(ui::Dialog* parent, std::string unitVersion);
  static ui::DialogTemplate MakeTemplate();
  void SetTimings(const hostlogs::LogListTimings& timings) { timings_ = timings; }
  const std::string& DigitalFile() const { return digital_; }
  const std::string& AnalogFile() const { return analog_; }
  int LastResult() const { return result_; }

  void OnGo();

protected:
  bool OnInitDialog() override;

private:
  void EnableRange();
  void CheckDate(int id);
  void CheckTime(int id);
  void EnteringTime(int timeId, int dateId, bool& guard);
  void ChooseOutput(bool analog);

  std::string unitVersion_;
  int choice_ = 0;
  std::string fromDate_, fromTime_, toDate_, toTime_;
  // Kept with their folders: nothing here changes the current folder.
  std::string digital_ = "digital.csv", analog_ = "analog.csv";
  bool fromTimeGuard_ = false, toTimeGuard_ = false;
  hostlogs::LogListTimings timings_;
  int result_ = 0;
};

}  // namespace monitor
