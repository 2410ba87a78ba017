#pragma once
// "Irrigator Sequences" (dialog 403): the connected host's irrigation
// sequences, read when it opens, edited here and written back by Update.
// The rules and data live in SequenceEditor (hostcfg/logic/); this class
// shows them and asks the host through the device link.
#include <array>
#include <memory>

#include "hostcfg/logic/irrigation/sequence_editor.h"
#include "ui/dialog.h"

namespace hostcfg {

enum SeqCfgDlgIds : int {
  kSeqAdd = 3000,
  kSeqDelete = 3008,
  kSeqPrevious = 3308,
  kSeqNext = 3320,
  kSeqSlider = 3323,
  kSeqPosition = 3303,
  kSeqStartDate = 3064,
  kSeqEndDate = 3049,
  kSeqNextRun = 3262,
  kSeqDaysSelected = 3061,
  kSeqDaysInterval = 3063,
  kSeqMonday = 3165,  // to Sunday: kSeqWeekdays
  kSeqInterval = 3048,
  kSeqIntervalLabel = 3267,
  kSeqCyclic = 3106,
  kSeqStartTimes = 3108,
  kSeqCycleStart = 3066,
  kSeqPeriod = 3069,
  kSeqRuns = 3082,
  kSeqCycleStartLabel = 3269,
  kSeqPeriodLabel = 3281,
  kSeqRunsLabel = 3283,
  kSeqStart1 = 3085,
  kSeqStart2 = 3087,
  kSeqStart3 = 3100,
  kSeqStart1Label = 3285,
  kSeqStart2Label = 3287,
  kSeqStart3Label = 3300,
  kSeqMasterName = 3122,
  kSeqMasterNumber = 3103,
  kSeqMasterSpin = 3264,
  kSeqValves = 3168,
  kSeqValveAdd = 3224,
  kSeqValveEdit = 3260,
  kSeqValveDelete = 3249,
  kSeqUpdate = 3184,
  kSeqAbort = 3261,
};
inline constexpr std::array<int, 7> kSeqWeekdays = {3165, 3228, 3241, 3244, 3246, 3247, 3248};
inline constexpr std::array<int, 3> kSeqStartFields = {kSeqStart1, kSeqStart2, kSeqStart3};
inline constexpr int kSeqTimerId = 100;

class SeqCfgDlg : public ui::Dialog {
public:
  explicit SeqCfgDlg(ui::Dialog* parent = nullptr);
  ~SeqCfgDlg() override;
  static ui::DialogTemplate MakeTemplate();

  // What the dialog edits; for tests that look behind the controls.
  const SequenceEditor* Editor() const { return editor_.get(); }
  int TimerId() const { return timerId_; }

protected:
  bool OnInitDialog() override;
  void OnCancel() override;  // E&xit and the close box
  void OnTimer(int id) override;

private:
  bool Load();
  void Exit();
  void Refresh();
  void RefreshValveList();
  void RefreshNextRun();
  void ShowStartTimes();
  void Warn(const std::string& text, unsigned icon);
  void FocusField(EditorField field);
  void Edited();
  // Store the fields that read into the working copy (Update takes them).
  void TakeEntries();
  bool ValidateWithMessages();
  void StepTo(int delta);
  void OnSlider(int position);
  void OnAddSequence();
  void OnDeleteSequence();
  void OnUpdate();
  void OnAbort();
  void OnValveSelection();
  void OnAddValve();
  void OnEditValve();
  void OnDeleteValve();
  void OnLeaveDate(bool start);
  void OnLeaveTime(bool period);
  void OnLeaveNumber(int id);
  void OnLeaveStart(int k);
  void OnEnterStart(int k);
  void OnLeaveMaster();
  void OnSpin(int delta);

  std::unique_ptr<SequenceEditor> editor_;
  ValveBlock valve_;  // shared with the valve dialog
  int timerId_ = 0;
  bool refreshing_ = false;  // controls set from code are no user edits
  bool ending_ = false;
};

}  // namespace hostcfg
