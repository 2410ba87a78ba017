// What the sequence editor shows: the view refreshed from the working copy.
#include <algorithm>

#include "hostcfg/logic/irrigation/field_text.h"
#include "hostcfg/logic/irrigation/next_irrigation.h"
#include "hostcfg/seq_cfg_dlg.h"
#include "platform/calendar.h"
#include "ui/slider_ctrl.h"

namespace hostcfg {

// Does nothing until an editor is attached and the window exists; otherwise it rewrites every
// control from editor_->Work(), with refreshing_ held true from the first control write to the
// last.
void SeqCfgDlg::Refresh() {
  if (!editor_ || !HasWindow()) return;
  refreshing_ = true;
  const SequenceBlock& w = editor_->Work();
  SetItemText(kSeqStartDate, DayMonthText(w.startDay, w.startMonth));
  SetItemText(kSeqEndDate, DayMonthText(w.endDay, w.endMonth));

  // Radio index 0 is kSeqDaysSelected. With the weekday method the seven day boxes are enabled and
  // the interval field and its label disabled; any other method gives the reverse.
  const bool weekdays = w.dayMethod == kSelectedWeekdays;
  CheckRadio(kSeqDaysSelected, weekdays ? 0 : 1);
  for (std::size_t d = 0; d < 7; ++d) {
    Item(kSeqWeekdays[d]).Enable(weekdays);
    Button(kSeqWeekdays[d]).SetCheck(w.weekdays[d] != 0);
  }
  Item(kSeqInterval).Enable(!weekdays);
  Item(kSeqIntervalLabel).Enable(!weekdays);
  // The interval is written whether or not it is enabled, so a disabled field still shows the
  // stored value.
  SetItemInt(kSeqInterval, w.interval);

  // Cyclic timing enables the cycle start, period and run-count fields; any other method enables
  // the three fixed start fields instead. Both sets are filled either way.
  const bool cyclic = w.timeMethod == kCyclicMethod;
  CheckRadio(kSeqCyclic, cyclic ? 0 : 1);
  for (int id : {kSeqCycleStart, kSeqPeriod, kSeqRuns, kSeqCycleStartLabel, kSeqPeriodLabel, kSeqRunsLabel})
    Item(id).Enable(cyclic);
  SetItemText(kSeqCycleStart, HourMinuteText(w.cycleStart));
  SetItemText(kSeqPeriod, HourMinuteText(w.period));
  SetItemInt(kSeqRuns, w.repeats);
  for (int id : {kSeqStart1, kSeqStart2, kSeqStart3, kSeqStart1Label, kSeqStart2Label, kSeqStart3Label})
    Item(id).Enable(!cyclic);
  ShowStartTimes();

  RefreshValveList();
  // The update button is enabled only while editor_->Changed() reports true.
  Item(kSeqUpdate).Enable(editor_->Changed());

  const int master = editor_->MasterValve();
  // A negative master valve leaves the number field and spin showing whatever they held before.
  if (master >= 0) {
    SetItemInt(kSeqMasterNumber, master);
    Spin(kSeqMasterSpin).SetPos(master);
  }
  // A slot counts as ticked when it is non-negative, so slots {-1, 3} give true and all -1 gives
  // false. The master field is usable only with at least one valve and one ticked slot; otherwise
  // its name is blanked.
  const bool anyTicked = std::any_of(w.slots.begin(), w.slots.end(), [](int32_t s) { return s >= 0; });
  const bool masterUsable = !editor_->Valves().empty() && anyTicked;
  Item(kSeqMasterNumber).Enable(masterUsable);
  SetItemText(kSeqMasterName, masterUsable ? editor_->MasterName() : std::string());

  RefreshNextRun();
  // The position reads like "2 of 5", and the slider is set to the same position.
  SetItemText(kSeqPosition, std::to_string(editor_->Position()) + " of " + std::to_string(editor_->Count()));
  ui::SliderCtrl(Item(kSeqSlider).Widget()).SetPos(editor_->Position());
  refreshing_ = false;
}

// A start-time slot whose startSet flag is clear shows an empty field instead of a time.
void SeqCfgDlg::ShowStartTimes() {
  const SequenceBlock& w = editor_->Work();
  for (std::size_t k = 0; k < kStartTimes; ++k)
    SetItemText(kSeqStartFields[k], w.startSet[k] ? HourMinuteText(w.startTimes[k]) : std::string());
}

// Rebuilds the valve list from editor_->ValveLines() and keeps the old selection by index. For
// example, selection 4 with only 3 lines leaves nothing selected and the edit button disabled.
// When the selection survives, the edit button follows whether that line is ticked.
void SeqCfgDlg::RefreshValveList() {
  ui::CheckListCtrl list = CheckList(kSeqValves);
  const int selected = list.GetCurSel();
  const std::vector<ValveLine> lines = editor_->ValveLines();
  list.ResetContent();
  for (const ValveLine& line : lines) list.AddString(line.text);
  for (std::size_t i = 0; i < lines.size(); ++i) list.SetCheck(static_cast<int>(i), lines[i].ticked);
  if (selected >= 0 && selected < static_cast<int>(lines.size())) {
    list.SetCurSel(selected);
    Item(kSeqValveEdit).Enable(lines[static_cast<std::size_t>(selected)].ticked);
  } else {
    Item(kSeqValveEdit).Enable(false);
  }
}

void SeqCfgDlg::RefreshNextRun() {
  if (!editor_ || !HasWindow()) return;
  // Validates the date text now in the controls, not the working copy. The validity result decides
  // how NextIrrigationText describes the next run, measured from the current time in seconds since
  // 2000.
  const EditorCheck check = editor_->Validate(GetItemText(kSeqStartDate), GetItemText(kSeqEndDate));
  // A date that does not read takes the focus even here.
  if (check.focus == EditorField::StartDate || check.focus == EditorField::EndDate) FocusField(check.focus);
  const uint32_t now = platform::SecondsSince2000(platform::NowDateTime());
  SetItemText(kSeqNextRun, NextIrrigationText(editor_->Work(), check.Ok(), now));
}

}  // namespace hostcfg
