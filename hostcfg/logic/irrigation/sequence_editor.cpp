// The sequence editor's data and rules, apart from its window
// (sequence_editor.h).
#include "hostcfg/logic/irrigation/sequence_editor.h"

#include <algorithm>

#include "hostcfg/logic/irrigation/field_text.h"

namespace hostcfg {
namespace {

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

}  // namespace

SequenceEditor::SequenceEditor() = default;
// Destroying sequences_ destroys each SequenceRecord, and each record's destructor frees its
// number in the shared mask.
SequenceEditor::~SequenceEditor() = default;

// ---- loading ----

void SequenceEditor::AddLoaded(const SequenceBlock& block) {
  // The record takes the block's number in the shared mask; loading does not mark the editor
  // changed.
  sequences_.push_back(std::make_unique<SequenceRecord>(block));
}

void SequenceEditor::FinishLoading() {
  if (sequences_.empty()) {
    // A new record takes the lowest free number. LoadWork has to come before MarkChanged, or it
    // would overwrite the modified mark that makes the new sequence be written at the next update.
    sequences_.push_back(std::make_unique<SequenceRecord>());
    position_ = 1;
    LoadWork();
    MarkChanged();
    return;
  }
  // The last record loaded becomes current; for example, three loaded give position 3.
  position_ = Count();
  LoadWork();
}

void SequenceEditor::NoteDisagreements(const std::vector<int>& valves) {
  // A valve noted again by a later sequence is skipped, so each appears once, in the order first
  // noted.
  for (int v : valves)
    if (std::find(disagreements_.begin(), disagreements_.end(), v) == disagreements_.end()) disagreements_.push_back(v);
}

std::string SequenceEditor::DisagreementText() const {
  std::string names;
  for (int v : disagreements_) {
    // Indexes outside the valve list are skipped; when every one is skipped, the text is empty
    // like a full agreement.
    if (v < 0 || Index(v) >= valves_.size()) continue;
    names += "\n" + valves_[Index(v)].ListForm();
  }
  if (names.empty()) return "";
  return "Sequences define these valves differently:" + names +
         "\nEach is shown as first read; an Update writes it so to every sequence changed.";
}

void SequenceEditor::MarkChanged() {
  // Only the working copy gets the mark; a record gets it when StoreWork copies work_ back (Step,
  // AddSequence, Save).
  work_.modified = 1;
  changed_ = true;
}

// ---- checks ----

EditorCheck SequenceEditor::Validate(const std::string& startDateText, const std::string& endDateText) const {
  // Only the two date checks return a focus field; the others leave it at None.
  if (!ParseDayMonth(startDateText)) return {kInvalidStartDate, EditorField::StartDate};
  if (!ParseDayMonth(endDateText)) return {kInvalidEndDate, EditorField::EndDate};
  if (work_.dayMethod == kSelectedWeekdays) {
    if (std::none_of(work_.weekdays.begin(), work_.weekdays.end(), [](uint8_t d) { return d != 0; }))
      return {kNoDaysSelected};
  } else if (work_.interval == 0) {
    return {kInvalidInterval};
  }
  // Only the first flag is checked: StartFieldToEnter steers entries to the front and LeaveStart
  // closes gaps.
  if (work_.timeMethod == kStartTimesMethod && !work_.startSet[0]) return {kNoStartTimes};
  if (std::none_of(work_.slots.begin(), work_.slots.end(), [](int32_t s) { return s != kNoValve; }))
    return {kNoValvesSelected};
  // Slot 0 can be empty while others are filled after DeleteValve clears a master slot.
  if (work_.slots[0] == kNoValve) return {kMasterValveInvalid};
  return {};
}

// ---- sequences ----

void SequenceEditor::StoreWork() {
  // Position 0 means no sequences, so there is no record to store into; SetBlock keeps the
  // record's own number.
  if (position_ > 0) Current().SetBlock(work_);
}

void SequenceEditor::LoadWork() {
  if (position_ > 0) work_ = Current().Block();
}

bool SequenceEditor::Step(int delta) {
  const int to = position_ + delta;
  // For example, from position 2 a delta of -1 gives 1, and a further -1 gives 0 and is refused;
  // storing before moving puts the edits in the sequence they were made on.
  if (sequences_.empty() || to < 1 || to > Count()) return false;
  StoreWork();
  position_ = to;
  LoadWork();
  return true;
}

EditorCheck SequenceEditor::AddSequence() {
  // The count is checked before a record is made, since a 17th record would find no free number.
  if (Count() >= kMaxSequences) return {kOnly16Sequences};
  StoreWork();
  auto record = std::make_unique<SequenceRecord>();
  const int number = record->Number();
  // The list stays in number order: with 0, 1 and 3 held, the new record takes 2 and goes before
  // 3, at position 3.
  auto at = std::find_if(sequences_.begin(), sequences_.end(), [&](const auto& s) { return s->Number() > number; });
  at = sequences_.insert(at, std::move(record));
  position_ = static_cast<int>(at - sequences_.begin()) + 1;
  LoadWork();
  MarkChanged();
  return {};
}

std::optional<int> SequenceEditor::DeleteSequence() {
  // The working copy's slots are used, not the record's, since they hold the edits shown; no
  // StoreWork is needed for a sequence about to go.
  if (sequences_.empty()) return std::nullopt;
  // The valves the sequence held are no longer used by it.
  for (int32_t slot : work_.slots)
    if (slot >= 0 && Index(slot) < valves_.size() && valves_[Index(slot)].useCount > 0) --valves_[Index(slot)].useCount;
  const int number = Current().Number();
  // Erasing destroys the record and frees its number, so the number is read first.
  sequences_.erase(sequences_.begin() + (position_ - 1));
  if (sequences_.empty()) {
    position_ = 0;
    work_ = SequenceBlock();
    return number;
  }
  // Deleting the last of three at position 3 gives position 2; deleting position 2 of three keeps
  // 2, now the former third.
  if (position_ > Count()) position_ = Count();
  LoadWork();
  return number;
}

// ---- valves ----

bool SequenceEditor::InSequence(int valve) const {
  return std::find(work_.slots.begin(), work_.slots.end(), valve) != work_.slots.end();
}

int SequenceEditor::MasterValve() const {
  const int32_t v = work_.slots[0];
  // A slot naming an index beyond the list counts as no master, like an empty slot.
  return v >= 0 && Index(v) < valves_.size() ? v : -1;
}

std::string SequenceEditor::MasterName() const {
  const int v = MasterValve();
  return v < 0 ? std::string() : valves_[Index(v)].Name();
}

std::vector<ValveLine> SequenceEditor::ValveLines() const {
  std::vector<ValveLine> lines;
  const int master = MasterValve();
  for (std::size_t i = 0; i < valves_.size(); ++i) {
    ValveLine line;
    line.text = "   " + valves_[i].ListForm();
    if (static_cast<int>(i) == master) line.text[1] = '*';
    line.ticked = InSequence(static_cast<int>(i));
    lines.push_back(std::move(line));
  }
  return lines;
}

TickResult SequenceEditor::Tick(int valve, bool ticked) {
  // An out-of-range index leaves everything untouched and marks nothing.
  if (valve < 0 || Index(valve) >= valves_.size()) return TickResult::Unchanged;
  IrrigationValve& v = valves_[Index(valve)];
  auto& slots = work_.slots;
  const auto at = std::find(slots.begin(), slots.end(), valve);
  if (ticked && at == slots.end()) {
    // Removal keeps the filled slots packed at the front, so the first empty slot follows them
    // all; the first valve ticked into an empty sequence becomes its master. Slots [4,7,-1…]
    // ticked with 2 give [4,7,2,-1…].
    const auto empty = std::find(slots.begin(), slots.end(), kNoValve);
    if (empty == slots.end()) return TickResult::Refused;
    *empty = valve;
    // The use count is a byte, so it stops at 255.
    if (v.useCount < 255) ++v.useCount;
  } else if (!ticked && at != slots.end()) {
    // The rest move up in their order: without the master, the next valve is it.
    std::move(at + 1, slots.end(), at);
    // Unticking 4 from [4,7,2] gives [7,2,-1]: 7 is now the master.
    slots.back() = kNoValve;
    if (v.useCount > 0) --v.useCount;
  } else {
    return TickResult::Unchanged;
  }
  MarkChanged();
  return TickResult::Changed;
}

bool SequenceEditor::MasterStep(bool up) {
  // Only slots 1 and on are searched. Slots [5,2,9,7] going up pick the smallest number above 5,
  // which is 7, and swap it into slot 0 to give [7,2,9,5]; going down picks 2. With slot 0 empty
  // (-1), up picks the smallest valve used and down finds none.
  const int master = work_.slots[0];
  int best = -1;
  std::size_t bestSlot = 0;
  for (std::size_t s = 1; s < work_.slots.size(); ++s) {
    const int v = work_.slots[s];
    if (v < 0) continue;
    const bool candidate = up ? v > master && (best < 0 || v < best) : v < master && (best < 0 || v > best);
    if (candidate && v != master) {
      best = v;
      bestSlot = s;
    }
  }
  if (best < 0) return false;
  std::swap(work_.slots[0], work_.slots[bestSlot]);
  MarkChanged();
  return true;
}

EditorCheck SequenceEditor::SetMaster(int valve) {
  if (valve < 0 || Index(valve) >= valves_.size()) return {kNumberTooLarge, EditorField::MasterNumber};
  const auto at = std::find(work_.slots.begin(), work_.slots.end(), valve);
  if (at == work_.slots.end()) return {kSelectValveFirst, EditorField::MasterNumber};
  // The old master takes the chosen valve's slot and stays in the sequence; a valve already in
  // slot 0 marks nothing.
  if (at != work_.slots.begin()) {
    std::swap(work_.slots[0], *at);
    MarkChanged();
  }
  return {};
}

bool SequenceEditor::AddValve(const ValveBlock& block) {
  for (const IrrigationValve& v : valves_)
    if (v.SameValve(block)) return false;
  // Appending keeps the indexes that the slots already hold valid; the new valve's use count is 0.
  valves_.emplace_back(block);
  MarkChanged();
  return true;
}

bool SequenceEditor::EditValve(int valve, const ValveBlock& block) {
  if (valve < 0 || Index(valve) >= valves_.size()) return false;
  // The valve itself is skipped, so it may keep its net, unit and output while its name or times
  // change.
  for (std::size_t i = 0; i < valves_.size(); ++i)
    if (static_cast<int>(i) != valve && valves_[i].SameValve(block)) return false;
  valves_[Index(valve)].SetBlock(block);
  MarkSequencesUsing(valve);
  MarkChanged();
  return true;
}

void SequenceEditor::MarkSequencesUsing(int valve) {
  for (auto& s : sequences_) {
    SequenceBlock b = s->Block();
    if (std::find(b.slots.begin(), b.slots.end(), valve) == b.slots.end()) continue;
    b.modified = 1;
    s->SetBlock(b);
  }
  // The current sequence is marked through work_ as well, because the next StoreWork copies work_
  // over its record and would clear the record's mark.
  if (InSequence(valve)) work_.modified = 1;
}

void SequenceEditor::DeleteValve(int valve) {
  if (valve < 0 || Index(valve) >= valves_.size()) return;
  // The current edits go into the record first, so the renumbering below reaches them; LoadWork at
  // the end brings the renumbered slots back into work_.
  StoreWork();
  for (auto& s : sequences_) {
    SequenceBlock b = s->Block();
    bool changed = false;
    for (int32_t& slot : b.slots) {
      if (slot == valve) {
        slot = kNoValve;  // slot 0 too: the sequence is left without a master
        changed = true;
      } else if (slot > valve) {
        // Erasing the valve shifts every later one down by one: deleting valve 2 turns slots
        // [3,2,5] into [2,-1,4]. The emptied slot is not packed, and empty slots (-1) are never
        // lowered.
        --slot;
      }
    }
    // Only sequences that held the deleted valve are marked to be written again.
    if (changed) b.modified = 1;
    s->SetBlock(b);
  }
  valves_.erase(valves_.begin() + valve);
  // Disagreement indexes are dropped and lowered in the same way as the slots.
  disagreements_.erase(std::remove(disagreements_.begin(), disagreements_.end(), valve), disagreements_.end());
  for (int& d : disagreements_)
    if (d > valve) --d;
  LoadWork();
  MarkChanged();
}

// ---- fields ----

EditorCheck SequenceEditor::LeaveDate(bool start, const std::string& text) {
  const std::optional<DayMonth> date = ParseDayMonth(text);
  // On a failed parse the working copy keeps its old date and the focus returns to that field.
  if (!date) return {start ? kInvalidStartDate : kInvalidEndDate, start ? EditorField::StartDate : EditorField::EndDate};
  (start ? work_.startDay : work_.endDay) = date->day;
  (start ? work_.startMonth : work_.endMonth) = date->month;
  return {};
}

EditorCheck SequenceEditor::LeaveTime(bool period, const std::string& text) {
  const std::optional<HourMinute> time = ParseHourMinute(text);
  // On a failed parse the working copy keeps its old time.
  if (!time) return {kInvalidTime, period ? EditorField::Period : EditorField::CycleStart};
  (period ? work_.period : work_.cycleStart) = *time;
  return {};
}

EditorCheck SequenceEditor::LeaveStart(int k, std::array<std::string, kStartTimes>& texts) {
  // A k outside 0..2 is ignored.
  if (k < 0 || k >= kStartTimes) return {};
  const auto blank = [](const std::string& t) { return t.find_first_not_of(" \t") == std::string::npos; };
  if (blank(texts[Index(k)])) {
    // The later start times move up into the empty one.
    for (int i = k; i + 1 < kStartTimes; ++i) {
      texts[Index(i)] = texts[Index(i + 1)];
      work_.startSet[Index(i)] = work_.startSet[Index(i + 1)];
      work_.startTimes[Index(i)] = work_.startTimes[Index(i + 1)];
    }
    texts[kStartTimes - 1].clear();
    work_.startSet[kStartTimes - 1] = 0;
    work_.startTimes[kStartTimes - 1] = HourMinute{};
    return {};
  }
  const std::optional<HourMinute> time = ParseHourMinute(texts[Index(k)]);
  // This relies on Start1..Start3 being consecutive in EditorField.
  if (!time) return {kInvalidTime, static_cast<EditorField>(static_cast<int>(EditorField::Start1) + k)};
  work_.startSet[Index(k)] = 1;
  work_.startTimes[Index(k)] = *time;
  return {};
}

int SequenceEditor::StartFieldToEnter(int k) const {
  while (k > 0 && !work_.startSet[Index(k - 1)]) --k;
  return k;
}

// ---- update ----

SequenceEditor::SaveResult SequenceEditor::Save(const std::function<bool(const SequenceBlock&)>& write,
                                                const std::function<std::optional<uint16_t>()>& list,
                                                const std::function<void()>& step) {
  // Storing first brings the working copy's edits and its mark into the current record.
  StoreWork();
  const auto setMark = [](SequenceRecord& s, uint8_t mark) {
    SequenceBlock b = s.Block();
    b.modified = mark;
    s.SetBlock(b);
  };
  // Bit n stands for sequence n, as in the host's list.
  const auto bit = [](const SequenceRecord& s) { return static_cast<uint16_t>(1u << (s.Number() & 15)); };
  uint16_t written = 0;
  for (const auto& s : sequences_) {
    // `step` runs for every sequence, modified or not.
    if (step) step();
    if (!s->Block().modified) continue;
    // Returning here leaves changed_ set, and this record and every later one keep their marks.
    if (!write(s->Block())) return SaveResult::WriteFailed;
    // Cleared at once: when a later write fails, the next Update does not
    // send this one again.
    setMark(*s, 0);
    written = static_cast<uint16_t>(written | bit(*s));
  }
  if (written != 0) {
    // The host answers every write with a line nobody judges: only its own
    // list tells whether the sequences are there. Those it does not hold
    // are to be written again.
    const std::optional<uint16_t> held = list();
    // A failed list counts as holding none, so every written sequence is marked again. Written
    // 0b0101 with host 0b0001 marks sequence 2 again.
    const uint16_t kept = held ? static_cast<uint16_t>(*held & written) : 0;
    if (kept != written) {
      for (auto& s : sequences_)
        if ((written & bit(*s)) && !(kept & bit(*s))) setMark(*s, 1);
      return SaveResult::NotKept;
    }
  }
  // A run with nothing to write also ends here as Saved.
  changed_ = false;
  return SaveResult::Saved;
}

}  // namespace hostcfg
