#pragma once
// The sequence editor's data and rules, apart from its window: the list of
// sequences read from the host with the current one and its working copy,
// the valve list shared by all sequences, the changed flag, the checks of
// the working copy (with messages, or quiet for the next-irrigation text)
// and the rules of the valve slots, the master valve, the start times and
// the update. The dialog (hostcfg/seq_cfg_dlg.*) shows what this holds and
// the boxes its answers name. UI thread only.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostcfg/logic/irrigation/sequence_record.h"

namespace hostcfg {

// The editor's messages, as the boxes show them.
inline constexpr const char* kInvalidStartDate = "Invalid start date";
inline constexpr const char* kInvalidEndDate = "Invalid end date";
inline constexpr const char* kNoDaysSelected = "No days selected";
inline constexpr const char* kInvalidInterval = "Invalid interval";
inline constexpr const char* kNoStartTimes = "No Start times";
inline constexpr const char* kNoValvesSelected = "No valves selected";
inline constexpr const char* kMasterValveInvalid = "Master valve invalid";
inline constexpr const char* kInvalidTime = "Invalid Time";
inline constexpr const char* kOnly16Valves = "Only 16 valves per sequence";
inline constexpr const char* kOnly16Sequences = "Only 16 sequences allowed";
inline constexpr const char* kNumberTooLarge = "Number too large";
inline constexpr const char* kSelectValveFirst = "Select Valve first";
inline constexpr const char* kValveAlreadyDefined = "Valve Already defined";
inline constexpr const char* kSequenceLoadError = "Sequence load error";
inline constexpr const char* kSequenceSaveError = "Sequence save error";

// The field a refused entry or check returns the focus to.
enum class EditorField { None, StartDate, EndDate, CycleStart, Period, Start1, Start2, Start3, MasterNumber };

struct EditorCheck {
  std::string message;  // empty: passed
  EditorField focus = EditorField::None;
  bool Ok() const { return message.empty(); }
};

enum class TickResult { Unchanged, Changed, Refused };

// One line of the defined-valves list.
struct ValveLine {
  std::string text;  // three blanks and the list form; "*" second for the master
  bool ticked = false;
};

class SequenceEditor {
public:
  SequenceEditor();
  ~SequenceEditor();  // frees the numbers of its sequences
  SequenceEditor(const SequenceEditor&) = delete;
  SequenceEditor& operator=(const SequenceEditor&) = delete;

  // ---- loading ----
  // A sequence read from the host (in ascending number order).
  void AddLoaded(const SequenceBlock& block);
  // The last one read becomes current; a host without sequences gets a new
  // one, modified, and the editor counts as changed.
  void FinishLoading();
  // Valves that sequences named or timed differently (list indexes).
  void NoteDisagreements(const std::vector<int>& valves);
  // The one message about them after loading; "" when all agreed.
  std::string DisagreementText() const;

  // ---- state ----
  int Count() const { return static_cast<int>(sequences_.size()); }
  int Position() const { return position_; }  // 1-based; 0 without sequences
  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }
  // An edit: the working copy is modified and the editor changed.
  void MarkChanged();
  SequenceBlock& Work() { return work_; }
  const SequenceBlock& Work() const { return work_; }
  const SequenceRecord& Sequence(int index) const { return *sequences_[static_cast<std::size_t>(index)]; }
  std::vector<IrrigationValve>& Valves() { return valves_; }
  const std::vector<IrrigationValve>& Valves() const { return valves_; }

  // ---- checks of the working copy, in order, stopping at the first ----
  // The date fields are judged by their texts (what the user sees).
  EditorCheck Validate(const std::string& startDateText, const std::string& endDateText) const;

  // ---- sequences ----
  // One step back (-1) or on (+1): the working copy goes into the current
  // sequence and the other one's block becomes it. false at either end.
  bool Step(int delta);
  // A new sequence (lowest free number) in number order, made current.
  EditorCheck AddSequence();
  // Removes the current sequence, lowers its valves' use counts and makes
  // its neighbour current (the next, else the one before). The number it
  // had; none without sequences.
  std::optional<int> DeleteSequence();

  // ---- valves ----
  std::vector<ValveLine> ValveLines() const;
  int MasterValve() const;  // the valve in slot 0, -1 none
  std::string MasterName() const;
  bool InSequence(int valve) const;
  TickResult Tick(int valve, bool ticked);
  // The spin: the next (up) or previous valve number this sequence uses
  // becomes the master. false when there is none.
  bool MasterStep(bool up);
  EditorCheck SetMaster(int valve);
  // false when a valve with the same net, unit and output exists.
  bool AddValve(const ValveBlock& block);
  bool EditValve(int valve, const ValveBlock& block);
  void DeleteValve(int valve);

  // ---- fields left by the user ----
  EditorCheck LeaveDate(bool start, const std::string& text);
  EditorCheck LeaveTime(bool period, const std::string& text);
  // Start k (0..2) left; texts are the three start fields, moved up here
  // when an empty one is left.
  EditorCheck LeaveStart(int k, std::array<std::string, kStartTimes>& texts);
  // The start field the focus belongs in when the user enters start k.
  int StartFieldToEnter(int k) const;

  // ---- update ----
  enum class SaveResult { Saved, WriteFailed, NotKept };
  // Writes every sequence marked modified, in list order, clearing each
  // mark as its write succeeds (a failed write keeps its own mark and those
  // after it), then asks the host's list once: a written sequence it does
  // not hold is marked again, and only when it holds every one is the
  // editor unchanged. `step` runs before each sequence.
  SaveResult Save(const std::function<bool(const SequenceBlock&)>& write,
                  const std::function<std::optional<uint16_t>()>& list, const std::function<void()>& step);

private:
  SequenceRecord& Current() { return *sequences_[static_cast<std::size_t>(position_ - 1)]; }
  void StoreWork();
  void LoadWork();
  // Every sequence whose slots hold the valve is to be written again.
  void MarkSequencesUsing(int valve);

  std::vector<std::unique_ptr<SequenceRecord>> sequences_;
  std::vector<IrrigationValve> valves_;
  std::vector<int> disagreements_;
  SequenceBlock work_;
  int position_ = 0;
  bool changed_ = false;
};

}  // namespace hostcfg
