/*
 * Runs the Irrigator Sequences dialog. On opening it lists the host's sequences and reads each one
 * into a SequenceEditor. After that, each control event hands the typed text or click to the
 * editor, shows any warning it returns and redraws through Refresh. The editor holds the working
 * copy and its rules, while this code does the link traffic (list, read, write, delete, abort),
 * each call through a scoped LinkSession. refreshing_ keeps values set by code apart from user
 * edits, and ending_ stops the field handlers once Exit has begun.
 */
#include "hostcfg/seq_cfg_dlg.h"

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "dialogs/progress_box.h"
#include "hostcfg/add_valve_dlg.h"
#include "hostcfg/logic/irrigation/field_text.h"
#include "hostcfg/logic/irrigation/irrigation_exchange.h"
#include "platform/message_box.h"
#include "ui/interaction.h"
#include "ui/slider_ctrl.h"

namespace hostcfg {
namespace {

using platform::kMbIconInformation;
using platform::kMbIconWarning;

// A zero icon flag: start-time messages are shown with no icon.
constexpr unsigned kNoIcon = 0;

// Maps an editor field to its edit control; None gives 0, which FocusField takes as no field to
// focus.
int FieldId(EditorField field) {
  switch (field) {
    case EditorField::StartDate: return kSeqStartDate;
    case EditorField::EndDate: return kSeqEndDate;
    case EditorField::CycleStart: return kSeqCycleStart;
    case EditorField::Period: return kSeqPeriod;
    case EditorField::Start1: return kSeqStart1;
    case EditorField::Start2: return kSeqStart2;
    case EditorField::Start3: return kSeqStart3;
    case EditorField::MasterNumber: return kSeqMasterNumber;
    case EditorField::None: break;
  }
  return 0;
}

}  // namespace

// Only registers handlers; editor_ is created later, in OnInitDialog.
SeqCfgDlg::SeqCfgDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "SeqCfgDlg") {
  // Every edit field the user changes marks the working copy.
  for (int id : {kSeqStartDate, kSeqEndDate, kSeqInterval, kSeqCycleStart, kSeqPeriod, kSeqRuns, kSeqStart1,
                 kSeqStart2, kSeqStart3, kSeqMasterNumber})
    On(ui::EN_CHANGE, id, [this] { Edited(); });
  On(ui::BN_CLICKED, kSeqDaysSelected, [this] {
    editor_->Work().dayMethod = kSelectedWeekdays;
    Edited();
    Refresh();
  });
  On(ui::BN_CLICKED, kSeqDaysInterval, [this] {
    editor_->Work().dayMethod = kEveryNDays;
    Edited();
    Refresh();
  });
  On(ui::BN_CLICKED, kSeqCyclic, [this] {
    editor_->Work().timeMethod = kCyclicMethod;
    Edited();
    Refresh();
  });
  On(ui::BN_CLICKED, kSeqStartTimes, [this] {
    editor_->Work().timeMethod = kStartTimesMethod;
    Edited();
    Refresh();
  });
  for (int id : kSeqWeekdays)
    On(ui::BN_CLICKED, id, [this] {
      // Reads all seven boxes on any click, so the working copy's weekdays match every box, not
      // just the clicked one.
      for (std::size_t d = 0; d < 7; ++d) editor_->Work().weekdays[d] = Button(kSeqWeekdays[d]).GetCheck() ? 1 : 0;
      Edited();
      Refresh();
    });
  // Leaving a field hands its text to the editor, which checks it then and there rather than
  // waiting for Update.
  On(ui::EN_KILLFOCUS, kSeqStartDate, [this] { OnLeaveDate(true); });
  On(ui::EN_KILLFOCUS, kSeqEndDate, [this] { OnLeaveDate(false); });
  On(ui::EN_KILLFOCUS, kSeqCycleStart, [this] { OnLeaveTime(false); });
  On(ui::EN_KILLFOCUS, kSeqPeriod, [this] { OnLeaveTime(true); });
  On(ui::EN_KILLFOCUS, kSeqRuns, [this] { OnLeaveNumber(kSeqRuns); });
  On(ui::EN_KILLFOCUS, kSeqInterval, [this] { OnLeaveNumber(kSeqInterval); });
  for (int k = 0; k < kStartTimes; ++k) {
    On(ui::EN_KILLFOCUS, kSeqStartFields[static_cast<std::size_t>(k)], [this, k] { OnLeaveStart(k); });
    // Only Start 2 and Start 3 watch for entry, so the editor can send the focus back to an
    // earlier start field.
    if (k > 0) On(ui::EN_SETFOCUS, kSeqStartFields[static_cast<std::size_t>(k)], [this, k] { OnEnterStart(k); });
  }
  On(ui::EN_KILLFOCUS, kSeqMasterNumber, [this] { OnLeaveMaster(); });
  OnNotify(ui::UDN_DELTAPOS, kSeqMasterSpin, [this](ui::Notify& n) { OnSpin(n.delta); });

  On(ui::LBN_SELCHANGE, kSeqValves, [this] { OnValveSelection(); });
  OnNotify(ui::CLBN_CHKCHANGE, kSeqValves, [this](ui::Notify& n) {
    // Ticks set by Refresh are ignored; a user's tick first selects its line so OnValveSelection
    // acts on the ticked valve.
    if (refreshing_) return;
    CheckList(kSeqValves).SetCurSel(n.item);
    OnValveSelection();
  });
  On(ui::LBN_DBLCLK, kSeqValves, [this] { OnEditValve(); });
  On(ui::BN_CLICKED, kSeqValveAdd, [this] { OnAddValve(); });
  On(ui::BN_CLICKED, kSeqValveEdit, [this] { OnEditValve(); });
  On(ui::BN_CLICKED, kSeqValveDelete, [this] { OnDeleteValve(); });

  On(ui::BN_CLICKED, kSeqPrevious, [this] { StepTo(-1); });
  On(ui::BN_CLICKED, kSeqNext, [this] { StepTo(1); });
  OnNotify(ui::TRBN_POSCHANGED, kSeqSlider, [this](ui::Notify& n) { OnSlider(n.item); });
  On(ui::BN_CLICKED, kSeqAdd, [this] { OnAddSequence(); });
  On(ui::BN_CLICKED, kSeqDelete, [this] { OnDeleteSequence(); });
  On(ui::BN_CLICKED, kSeqUpdate, [this] { OnUpdate(); });
  On(ui::BN_CLICKED, kSeqAbort, [this] { OnAbort(); });
}

SeqCfgDlg::~SeqCfgDlg() = default;

// ---- opening and closing ----

bool SeqCfgDlg::OnInitDialog() {
  // Clears any earlier abort request before this dialog talks to the host.
  devicelink::CommsAbortFlag().store(0);
  // The editor must exist before Load, which fills it.
  editor_ = std::make_unique<SequenceEditor>();
  // OnSpin uses only the sign of each spin notification.
  Spin(kSeqMasterSpin).SetRange(0, 16);
  // A nonzero CommsCheckConnected result or a failed load ends the dialog at once with IDCANCEL;
  // returning true still finishes initialisation.
  if (devicelink::CommsCheckConnected() != 0 || !Load()) {
    editor_.reset();
    EndDialog(ui::IDCANCEL);
    return true;
  }
  // Slider positions are sequence positions, 1 to Count.
  ui::SliderCtrl(Item(kSeqSlider).Widget()).SetRange(1, editor_->Count());
  Refresh();
  Item(kSeqDelete).Enable(editor_->Count() > 0);
  // OnTimer and Exit use the id returned here, not kSeqTimerId.
  timerId_ = StartTimerFrom(kSeqTimerId, 60000, 29);
  // Fields the editor found at odds while reading are reported once, after the first Refresh.
  const std::string disagreements = editor_->DisagreementText();
  if (!disagreements.empty()) Warn(disagreements, kMbIconWarning);
  return true;
}

// Works in two passes. The first session fetches a bit mask of the sequences the host holds; the
// second reads the sequence for each set bit and stops at the first failed read. For a mask of
// 0b101, count is 2, the progress box gets two steps and sequences 0 and 2 are read.
bool SeqCfgDlg::Load() {
  std::optional<uint16_t> mask;
  {
    devicelink::LinkSession link;
    mask = ListSequences(link);
  }
  bool loaded = mask.has_value();
  if (loaded) {
    int count = 0;
    // The bit count only sizes the progress box.
    for (int n = 0; n < kMaxSequences; ++n) count += (*mask >> n) & 1;
    dialogs::BusyDlg box(Parent());
    box.Create();
    box.ShowWindow(true);
    box.Start("Loading", "Loading irrigation sequences", count);
    devicelink::LinkSession link;
    for (int n = 0; n < kMaxSequences && loaded; ++n) {
      if (!((*mask >> n) & 1)) continue;
      box.Step();
      SequenceBlock block;
      ReadNotes notes;
      loaded = ReadSequence(link, n, block, editor_->Valves(), &notes);
      if (loaded) {
        editor_->AddLoaded(block);
        editor_->NoteDisagreements(notes.disagreements);
      }
    }
  }
  // A failure in the list or in any read warns and releases the link with true; success releases
  // with false and then lets the editor finish loading.
  if (!loaded) {
    Warn(kSequenceLoadError, kMbIconWarning);
    devicelink::CommsRelease(true);
    return false;
  }
  devicelink::CommsRelease(false);
  editor_->FinishLoading();
  return true;
}

void SeqCfgDlg::OnCancel() { Exit(); }

void SeqCfgDlg::Exit() {
  // A second call while ending does nothing, and answering No keeps the dialog open with its
  // changes.
  if (ending_) return;
  // The prompt appears only when the working copy changed; No is the default button.
  if (editor_ && editor_->Changed() &&
      ui::MessageBox("Sequences not updated.\nLose changes?", ui::kProgramCaption,
                     platform::kMbYesNo | platform::kMbIconWarning | platform::kMbDefButton2, this) != ui::IDYES)
    return;
  ending_ = true;
  if (timerId_) KillTimer(timerId_);
  timerId_ = 0;
  editor_.reset();  // the sequences give back their numbers
  EndDialog(ui::IDCANCEL);
}

void SeqCfgDlg::OnTimer(int id) {
  // Other timer ids are ignored; each tick only refreshes the next-run text.
  if (id == timerId_) RefreshNextRun();
}

// ---- helpers ----

void SeqCfgDlg::Warn(const std::string& text, unsigned icon) {
  ui::MessageBox(text, ui::kProgramCaption, platform::kMbOk | icon, this);
}

void SeqCfgDlg::FocusField(EditorField field) {
  // After the focus change under way (a field being left or entered) has
  // ended, or it would take the focus on with it.
  if (const int id = FieldId(field))
    Post([this, id] {
      if (HasWindow()) Item(id).SetFocus();
    });
}

void SeqCfgDlg::Edited() {
  // Values set by Refresh are not user edits, and nothing is marked once the editor is gone.
  if (refreshing_ || !editor_) return;
  editor_->MarkChanged();
  Item(kSeqUpdate).Enable(true);
}

bool SeqCfgDlg::ValidateWithMessages() {
  // Reads the date texts straight from the controls, so a date still being typed is checked as
  // well.
  const EditorCheck check = editor_->Validate(GetItemText(kSeqStartDate), GetItemText(kSeqEndDate));
  if (check.Ok()) return true;
  Warn(check.message, kMbIconWarning);
  FocusField(check.focus);
  return false;
}

void SeqCfgDlg::TakeEntries() {
  // Only the fields of the chosen time and day methods are taken. A run count outside 1 to 255 or
  // an interval outside 1 to 14 keeps the stored value, so Runs "300" leaves the earlier repeats.
  SequenceEditor& e = *editor_;
  e.LeaveDate(true, GetItemText(kSeqStartDate));
  e.LeaveDate(false, GetItemText(kSeqEndDate));
  if (e.Work().timeMethod == kCyclicMethod) {
    e.LeaveTime(false, GetItemText(kSeqCycleStart));
    e.LeaveTime(true, GetItemText(kSeqPeriod));
    if (const std::optional<int> runs = ParseNumber(GetItemText(kSeqRuns), 1, 255)) e.Work().repeats = static_cast<uint8_t>(*runs);
  }
  if (e.Work().dayMethod == kEveryNDays)
    if (const std::optional<int> n = ParseNumber(GetItemText(kSeqInterval), 1, 14)) e.Work().interval = static_cast<uint8_t>(*n);
}

// ---- fields ----

void SeqCfgDlg::OnLeaveDate(bool start) {
  // A bad date warns but, unlike a bad time, does not pull the focus back; the next-run text is
  // refreshed either way.
  if (!editor_ || ending_) return;
  const EditorCheck check = editor_->LeaveDate(start, GetItemText(start ? kSeqStartDate : kSeqEndDate));
  if (!check.Ok()) Warn(check.message, kMbIconWarning);
  RefreshNextRun();
}

void SeqCfgDlg::OnLeaveTime(bool period) {
  if (!editor_ || ending_) return;
  const EditorCheck check = editor_->LeaveTime(period, GetItemText(period ? kSeqPeriod : kSeqCycleStart));
  if (!check.Ok()) {
    Warn(check.message, kMbIconWarning);
    FocusField(check.focus);
  }
  RefreshNextRun();
}

void SeqCfgDlg::OnLeaveNumber(int id) {
  if (!editor_ || ending_) return;
  // Runs accept 1 to 255 and the day interval 1 to 14, the same ranges TakeEntries uses.
  const bool runs = id == kSeqRuns;
  int value = 0;
  // A number past its range keeps the last good one and says so.
  if (ui::GetIntInRange(*this, id, 1, runs ? 255 : 14, &value))
    (runs ? editor_->Work().repeats : editor_->Work().interval) = static_cast<uint8_t>(value);
  RefreshNextRun();
}

void SeqCfgDlg::OnLeaveStart(int k) {
  if (!editor_ || ending_) return;
  // The editor may rewrite any of the three texts, not only field k; only the fields whose text it
  // changed are written back.
  std::array<std::string, kStartTimes> texts;
  for (std::size_t i = 0; i < kStartTimes; ++i) texts[i] = GetItemText(kSeqStartFields[i]);
  const std::array<std::string, kStartTimes> before = texts;
  const EditorCheck check = editor_->LeaveStart(k, texts);
  for (std::size_t i = 0; i < kStartTimes; ++i)
    if (texts[i] != before[i]) SetItemText(kSeqStartFields[i], texts[i]);
  if (!check.Ok()) {
    Warn(check.message, kNoIcon);
    FocusField(check.focus);
  }
  RefreshNextRun();
}

void SeqCfgDlg::OnEnterStart(int k) {
  if (!editor_ || ending_) return;
  // The editor names the start field the user may enter. If that differs from k, the focus moves
  // there, counting on Start1 to Start3 being consecutive: entering Start 3 (k 2) with an answer
  // of 1 focuses Start2.
  const int to = editor_->StartFieldToEnter(k);
  if (to != k) FocusField(static_cast<EditorField>(static_cast<int>(EditorField::Start1) + to));
}

void SeqCfgDlg::OnLeaveMaster() {
  // A disabled master field is skipped. Text outside 0 to 255 is reported as kNumberTooLarge and
  // the focus goes back to the field.
  if (!editor_ || ending_ || !Item(kSeqMasterNumber).IsEnabled()) return;
  const std::optional<int> number = ParseNumber(GetItemText(kSeqMasterNumber), 0, 255);
  const EditorCheck check = number ? editor_->SetMaster(*number) : EditorCheck{kNumberTooLarge, EditorField::MasterNumber};
  if (!check.Ok()) {
    Warn(check.message, kMbIconWarning);
    FocusField(check.focus);
    return;
  }
  // Only an accepted number triggers a redraw, so a rejected one stays in the field to be
  // corrected.
  Refresh();
}

void SeqCfgDlg::OnSpin(int delta) {
  // One step up or down per notification, whatever the size of delta; a zero delta is ignored.
  if (refreshing_ || !editor_ || delta == 0) return;
  editor_->MasterStep(delta > 0);
  Refresh();
}

// ---- valves ----

void SeqCfgDlg::OnValveSelection() {
  if (refreshing_ || !editor_) return;
  ui::CheckListCtrl list = CheckList(kSeqValves);
  const int line = list.GetCurSel();
  if (line < 0) return;
  Item(kSeqValveEdit).Enable(true);
  // The editor decides whether a tick stands; a refused one (kOnly16Valves) is unticked again on
  // screen.
  const TickResult result = editor_->Tick(line, list.GetCheck(line));
  if (result == TickResult::Refused) {
    Warn(kOnly16Valves, kMbIconWarning);
    list.SetCheck(line, false);
  }
  // Refresh rebuilds the list, so the line is selected again afterwards.
  Refresh();
  list.SetCurSel(line);
  const auto& valves = editor_->Valves();
  // Delete is offered only for a valve that no sequence uses.
  Item(kSeqValveDelete).Enable(line < static_cast<int>(valves.size()) && valves[static_cast<std::size_t>(line)].useCount == 0);
}

void SeqCfgDlg::OnAddValve() {
  // Each new valve starts with water set to 1. The loop reopens the valve dialog on valve_,
  // keeping what was typed, until the editor accepts it or the user cancels.
  valve_.water = 1;
  for (;;) {
    AddValveDlg dlg(this, false, valve_);
    if (dlg.DoModal() != ui::IDOK) return;
    if (editor_->AddValve(valve_)) break;
    Warn(kValveAlreadyDefined, kMbIconWarning);
  }
  Refresh();
}

void SeqCfgDlg::OnEditValve() {
  const int line = CheckList(kSeqValves).GetCurSel();
  // A selection beyond the valve list only redraws the list.
  if (line < 0 || line >= static_cast<int>(editor_->Valves().size())) {
    Refresh();
    return;
  }
  // The dialog edits a copy of the chosen valve; the editor changes only when EditValve accepts
  // it, and on false the dialog reopens.
  valve_ = editor_->Valves()[static_cast<std::size_t>(line)].Block();
  for (;;) {
    AddValveDlg dlg(this, true, valve_);
    if (dlg.DoModal() != ui::IDOK) return;
    if (editor_->EditValve(line, valve_)) break;
    Warn(kValveAlreadyDefined, kMbIconWarning);
  }
  Refresh();
}

void SeqCfgDlg::OnDeleteValve() {
  const int line = CheckList(kSeqValves).GetCurSel();
  if (line < 0 || line >= static_cast<int>(editor_->Valves().size())) return;
  const std::string name = editor_->Valves()[static_cast<std::size_t>(line)].Name();
  if (ui::MessageBox("Delete definition for valve: " + name + "\nAre you sure?", ui::kProgramCaption,
                     platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, this) != ui::IDYES)
    return;
  editor_->DeleteValve(line);
  Item(kSeqValveDelete).Enable(false);
  Refresh();
}

// ---- sequences ----

void SeqCfgDlg::StepTo(int delta) {
  // Moves only within 1 to Count and only after the shown sequence passes validation. At 3 of 3,
  // StepTo(1) targets 4 and does nothing.
  const int to = editor_->Position() + delta;
  if (editor_->Count() == 0 || to < 1 || to > editor_->Count() || !ValidateWithMessages()) return;
  // Valve Edit and Delete are turned off on each step; OnValveSelection turns them back on if a
  // line is still selected.
  Item(kSeqValveDelete).Enable(false);
  Item(kSeqValveEdit).Enable(false);
  editor_->Step(delta);
  Refresh();
  if (CheckList(kSeqValves).GetCurSel() >= 0) OnValveSelection();
}

void SeqCfgDlg::OnSlider(int position) {
  if (refreshing_ || !editor_) return;
  // Steps one position at a time so each move is validated. A step that does not move ends the
  // loop, and the slider is set back to the actual position: going from 2 to 5 with an invalid
  // sequence fails at once, and the slider returns to 2.
  while (editor_->Position() != position) {
    const int before = editor_->Position();
    StepTo(position > before ? 1 : -1);
    if (editor_->Position() == before) break;
  }
  ui::SliderCtrl(Item(kSeqSlider).Widget()).SetPos(editor_->Position());
}

void SeqCfgDlg::OnAddSequence() {
  // With no sequences there is nothing to validate before adding.
  if (editor_->Count() > 0 && !ValidateWithMessages()) return;
  const EditorCheck check = editor_->AddSequence();
  if (!check.Ok()) {
    Warn(check.message, kMbIconWarning);
    return;
  }
  // The slider range grows with the count, and Delete becomes available.
  ui::SliderCtrl(Item(kSeqSlider).Widget()).SetRange(1, editor_->Count());
  Item(kSeqDelete).Enable(true);
  Refresh();
}

void SeqCfgDlg::OnDeleteSequence() {
  if (editor_->Count() == 0) return;
  if (ui::MessageBox("Delete sequence\nAre you sure?", ui::kProgramCaption,
                     platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, this) != ui::IDYES)
    return;
  // The editor removes the shown sequence. The host is asked to delete only when the editor
  // returns a number and the link is up.
  const std::optional<int> number = editor_->DeleteSequence();
  if (number && devicelink::CommsIsConnected()) {
    bool deleted = false;
    {
      devicelink::LinkSession link;
      deleted = DeleteSequence(link, *number);
    }
    // A delete the host did not answer leaves the line as it was found.
    if (!deleted) devicelink::LogText("\r\n((irrigate seq del " + std::to_string(*number) + " failed))\r\n");
    devicelink::CommsRelease(false);
  }
  // Once the last sequence is gone, Exit runs with its usual unsaved-changes prompt.
  if (editor_->Count() == 0) {
    Exit();
    if (!ending_) Refresh();  // kept open: nothing left to show
    return;
  }
  ui::SliderCtrl(Item(kSeqSlider).Widget()).SetRange(1, editor_->Count());
  Refresh();
}

void SeqCfgDlg::OnUpdate() {
  // Typed entries go into the working copy before validation and saving.
  TakeEntries();
  if (editor_->Count() == 0 || !ValidateWithMessages()) return;
  // Update does nothing without a connection.
  if (!devicelink::CommsIsConnected()) return;
  dialogs::BusyDlg box(Parent());
  box.Create();
  box.ShowWindow(true);
  box.Start("Saving", "Saving irrigation sequences", editor_->Count());
  SequenceEditor::SaveResult result;
  {
    devicelink::LinkSession link;
    const std::vector<IrrigationValve>& valves = editor_->Valves();
    // Save gets three callbacks that share one link session: write one block, list the host's
    // sequences, and step the progress box. The session closes before the box is destroyed.
    result = editor_->Save([&](const SequenceBlock& b) { return WriteSequence(link, b, valves); },
                           [&] { return ListSequences(link); }, [&] { box.Step(); });
  }
  box.DestroyWindow();
  // A failed save warns and releases with true; both outcomes redraw the dialog.
  if (result != SequenceEditor::SaveResult::Saved) {
    Warn(kSequenceSaveError, kMbIconWarning);
    devicelink::CommsRelease(true);
    Refresh();
    return;
  }
  devicelink::CommsRelease(false);
  Refresh();
}

void SeqCfgDlg::OnAbort() {
  if (!devicelink::CommsIsConnected()) return;
  if (ui::MessageBox("Abort Active Sequence\nAre you sure?", ui::kProgramCaption,
                     platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, this) != ui::IDYES)
    return;
  bool aborted = false;
  {
    devicelink::LinkSession link;
    aborted = AbortSequence(link);
  }
  // A failed abort returns without a message.
  if (!aborted) return;
  Warn("Active sequence (if any) aborted", kMbIconInformation);
  devicelink::CommsRelease(false);
}

}  // namespace hostcfg
