/*
 * Builds dialog 403's template as a list of controls, most given an id, kind, text, left, top,
 * width and height, with flags last. Sequence navigation runs along the top, with the season dates
 * and next-run field below it. The day and time method groups are on the left, and the master
 * valve and valve list on the right. The controls that the dialog's code enables later start out
 * disabled.
 */
#include "hostcfg/seq_cfg_dlg.h"

namespace hostcfg {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate SeqCfgDlg::MakeTemplate() {
  ui::DialogTemplate t{403, "Irrigator Sequences", 8, 404, 252, {}};
  auto& c = t.controls;
  // Sequences.
  c.push_back(Ctl(kSeqAdd, ControlKind::PushButton, "&Add", 7, 7, 40, 14));
  // Delete, valve Edit, valve Delete and Update start disabled; OnInitDialog, OnValveSelection and
  // Edited turn them on.
  c.push_back(Ctl(kSeqDelete, ControlKind::PushButton, "Delete", 51, 7, 40, 14, ui::kDisabled));
  c.push_back(Ctl(kSeqPrevious, ControlKind::PushButton, "<", 101, 7, 16, 14));
  c.push_back(Ctl(kSeqSlider, ControlKind::Slider, "", 119, 6, 110, 17));
  c.push_back(Ctl(kSeqNext, ControlKind::PushButton, ">", 231, 7, 16, 14));
  c.push_back(Ctl(kSeqPosition, ControlKind::Static, "0 of 0", 253, 10, 50, 10));
  // Season.
  c.push_back(Ctl(-1, ControlKind::Static, "Start Date :", 7, 31, 46, 10));
  c.push_back(Ctl(kSeqStartDate, ControlKind::Edit, "", 55, 29, 32, 13));
  c.push_back(Ctl(-1, ControlKind::Static, "End Date :", 97, 31, 42, 10));
  c.push_back(Ctl(kSeqEndDate, ControlKind::Edit, "", 141, 29, 32, 13));
  // The field ends with the groups below it, clear of "Master Valve", and
  // holds three-digit days whole.
  c.push_back(Ctl(-1, ControlKind::Static, "Next scheduled irrigation in", 7, 50, 90, 10));
  c.push_back(Ctl(kSeqNextRun, ControlKind::Edit, "", 99, 48, 108, 13, ui::kReadOnly));
  // Day method.
  c.push_back(Ctl(-1, ControlKind::GroupBox, "Day Method", 7, 66, 200, 62));
  // kGroup starts each method's radio group. The two day radios are far apart, with the weekday
  // boxes between them.
  c.push_back(Ctl(kSeqDaysSelected, ControlKind::Radio, "Selected", 14, 78, 50, 10, ui::kGroup));
  // Both radios of a method one after the other: they are one group.
  c.push_back(Ctl(kSeqDaysInterval, ControlKind::Radio, "Interval", 14, 110, 44, 10));
  static const char* const kDays[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  // Seven boxes, 27 wide, side by side from 14: Sunday (d 6) starts at 176 and ends at 203, inside
  // the Day Method group's 7 to 207.
  for (std::size_t d = 0; d < 7; ++d)
    c.push_back(Ctl(kSeqWeekdays[d], ControlKind::CheckBox, kDays[d], 14 + static_cast<int>(d) * 27, 92, 27, 10));
  ui::AddLabelledEdit(t, kSeqIntervalLabel, "Interval :", kSeqInterval, 66, 108, 36, 24, ui::kNumber);
  // Time method.
  c.push_back(Ctl(-1, ControlKind::GroupBox, "Time Method", 7, 132, 200, 92));
  c.push_back(Ctl(kSeqCyclic, ControlKind::Radio, "Cyclic", 14, 145, 40, 10, ui::kGroup));
  // The start-times radio sits below the cyclic fields at 193, just above the three start fields
  // at 206.
  c.push_back(Ctl(kSeqStartTimes, ControlKind::Radio, "Selected", 14, 193, 50, 10));
  ui::AddLabelledEdit(t, kSeqCycleStartLabel, "Start Time :", kSeqCycleStart, 66, 143, 44, 30);
  ui::AddLabelledEdit(t, kSeqPeriodLabel, "Period :", kSeqPeriod, 66, 159, 44, 30);
  ui::AddLabelledEdit(t, kSeqRunsLabel, "Runs :", kSeqRuns, 66, 175, 44, 30, ui::kNumber);
  c.push_back(Ctl(kSeqStart1Label, ControlKind::Static, "Start 1:", 14, 208, 28, 10));
  c.push_back(Ctl(kSeqStart1, ControlKind::Edit, "", 42, 206, 28, 13));
  c.push_back(Ctl(kSeqStart2Label, ControlKind::Static, "Start 2:", 74, 208, 28, 10));
  c.push_back(Ctl(kSeqStart2, ControlKind::Edit, "", 102, 206, 28, 13));
  c.push_back(Ctl(kSeqStart3Label, ControlKind::Static, "Start 3:", 134, 208, 28, 10));
  c.push_back(Ctl(kSeqStart3, ControlKind::Edit, "", 162, 206, 26, 13));
  // Master valve.
  c.push_back(Ctl(-1, ControlKind::GroupBox, "Master Valve", 216, 26, 181, 36));
  c.push_back(Ctl(kSeqMasterNumber, ControlKind::Edit, "", 223, 40, 24, 13, ui::kNumber));
  // The spin sits against the master number field; OnInitDialog sets its range to 0 to 16.
  c.push_back(Ctl(kSeqMasterSpin, ControlKind::Spin, "", 248, 40, 12, 13));
  c.push_back(Ctl(kSeqMasterName, ControlKind::Edit, "", 266, 40, 124, 13, ui::kReadOnly));
  // Defined valves.
  c.push_back(Ctl(-1, ControlKind::GroupBox, "Defined Valves", 216, 66, 181, 158));
  // Ticks and the selected line are read separately by OnValveSelection.
  c.push_back(Ctl(kSeqValves, ControlKind::CheckList, "", 223, 78, 167, 122, ui::kVScroll));
  c.push_back(Ctl(kSeqValveAdd, ControlKind::PushButton, "Ad&d", 223, 204, 50, 14));
  c.push_back(Ctl(kSeqValveEdit, ControlKind::PushButton, "&Edit", 281, 204, 50, 14, ui::kDisabled));
  c.push_back(Ctl(kSeqValveDelete, ControlKind::PushButton, "Delete", 339, 204, 50, 14, ui::kDisabled));
  // The dialog.
  c.push_back(Ctl(kSeqUpdate, ControlKind::DefPushButton, "&Update", 7, 231, 50, 14, ui::kDisabled));
  c.push_back(Ctl(kSeqAbort, ControlKind::PushButton, "Abort active", 63, 231, 56, 14));
  // Exit carries IDCANCEL, so it is routed through OnCancel.
  c.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "E&xit", 347, 231, 50, 14));
  return t;
}

}  // namespace hostcfg
