#pragma once
// "Corvane Firmware Manager" (dialog 482): lists the programmers found in
// OSRFW by product and version, lets the user choose the port and a speed,
// and runs the chosen programmer through the console relay, its screen
// shown in the log. The rules are firmware::FirmwareChoice and
// firmware::RelayRunner; this class wires them to the controls.
#include <atomic>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "unitsetup/firmware/firmware_choice.h"
#include "unitsetup/firmware/relay_runner.h"

namespace unitsetup {

enum FirmwareManagerDlgIds : int {
  kFirmwareManagerDlgId = 482,
  kFwProgramId = 4782,
  kFwLogId = 4783,
  kFwStopId = 4784,
  kFwProductListId = 4786,
  kFwPortListId = 4788,
  kFwVersionListId = 4790,
  kFwSpeedListId = 4792,
  kFwHintFrameId = 4793,
  kFwPlatformHintId = 4794,
  kFwFileHintId = 4795,
  kFwPortLabelId = 4796,
  kFwProductLabelId = 4797,
  kFwVersionLabelId = 4798,
  kFwSpeedLabelId = 4799,
  kFwExitId = 4800,
  kFwTypeLabelId = 4804,
  kFwTypeListId = 4805,
  kFwCategoryLabelId = 4806,
  kFwCategoryListId = 4807,
  kFwVarietyLabelId = 4808,
  kFwVarietyListId = 4809,
  kFwShowPlatformIdsId = 4810,
  kFwFormat1Id = 4811,  // 4811 to 4814
};

constexpr int kFwRunTimerId = 1;
constexpr const char* kFwProfileSection = "OstranaLabs";
constexpr const char* kFwFolderName = "OSRFW";

// The OSRFW folder of the program folder.
std::string FirmwareFolder();

class FirmwareManagerDlg : public ui::Dialog {
public:
  explicit FirmwareManagerDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate(bool filtered);

  // Set by the caller before DoModal.
  std::string portText;     // "com3": the device link's port
  std::string productText;  // a file prefix
  bool connected = false;   // the device link was connected

  // The runner, also for a caller that never shows the dialog.
  firmware::RelayRunner& Runner() { return runner_; }
  const firmware::FirmwareChoice& Choice() const { return choice_; }
  const std::string& LogText() const { return log_.Text(); }
  bool Running() const { return running_; }

protected:
  bool OnInitDialog() override;
  void OnTimer(int id) override;
  void OnClose() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;
  void OnSize(int width, int height) override;

private:
  void Layout();
  void FillPorts();
  void ShowLists();
  void ShowHints();
  void ShowLog();
  void SetIdle(bool idle);
  void OnProgram();
  void OnStop();
  void OnExit();
  void OnPortChange();
  void OnListClosed(int id);
  void AfterRun();
  // The run has ended and the log shows all the reader read.
  bool RunOver() const;
  // While the reader runs the dialog never ends: a close only asks for it.
  bool RequestCloseWhileRunning();

  bool filtered_;
  firmware::FirmwareChoice choice_;
  firmware::RelayRunner runner_;
  firmware::LogText log_;
  std::vector<std::string> ports_;
  int linkPortEntry_ = -1;
  int portCache_ = -1;
  bool running_ = false;
  bool closeRequested_ = false;
  // The reader's chunks posted to the log, and those the log took: the run
  // is not over while its last lines are still on their way.
  std::atomic<unsigned> logPosted_{0};
  unsigned logApplied_ = 0;
};

}  // namespace unitsetup
