/*
 * Keeps a unit's logging configurations in LogConfigModel and moves them over a LinkSession. The
 * model is a list with a current index and a bitmask of occupied slots. ReadLogConfigs clears the
 * model, fills it from the "log config list" reply and then calls FinishLoad. WriteLogConfigs
 * sends a delete and an add for each modified entry, lists again, and clears the mark only where a
 * listed line matches. LoadUnitFloatFlags fills the process-wide UnitFloatFlags table, which
 * LogConfigAddCommand reads to pick the mask value.
 */
#include "monitor/logs/log_config.h"

#include <cstdio>

#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/reply_scanner.h"

namespace hostlogs {

using devicelink::LinkResult;

// One static table per process; every flag starts false until LoadUnitFloatFlags sets it.
std::array<bool, 256>& UnitFloatFlags() {
  static std::array<bool, 256> flags{};
  return flags;
}

void LoadUnitFloatFlags(const std::function<int(const std::string& section)>& readFloat) {
  for (int n = 0; n < 256; ++n) {
    char section[32];
    std::snprintf(section, sizeof section, "Unit:%03d", n);
    const int value = readFloat(section);
    // 255 leaves the flag as it was; any other value sets it when positive, so 0 or a negative
    // value clears it.
    if (value != 255) UnitFloatFlags()[static_cast<std::size_t>(n)] = value > 0;
  }
}

const LogConfigEntry* LogConfigModel::Current() const {
  // Index -1 (empty model) or one past the list gives nullptr, which EditCurrent and RemoveCurrent
  // treat as nothing to do.
  if (index_ < 0 || index_ >= static_cast<int>(entries_.size())) return nullptr;
  return &entries_[static_cast<std::size_t>(index_)];
}

std::string LogConfigModel::PositionText() const {
  // An empty model reads "0/0"; the second of three entries reads "2/3".
  return std::to_string(index_ + 1) + "/" + std::to_string(entries_.size());
}

void LogConfigModel::Clear() {
  entries_.clear();
  index_ = -1;
  used_ = 0;
  modified_ = false;
}

void LogConfigModel::AddRead(int slot, int unit, int days, int hours, int minutes) {
  // Wire unit 0 is shown as 1; a slot outside 0..15 is listed but sets no bit.
  entries_.push_back({slot, unit == 0 ? 1 : unit, days, hours, minutes, false});
  if (slot >= 0 && slot < kMaxLogConfigs) used_ |= 1u << slot;
}

void LogConfigModel::FinishLoad() {
  // With no slot bit set, a default entry is added and becomes current.
  if (used_ == 0) {
    index_ = -1;
    Add();
  } else {
    index_ = 0;
  }
}

bool LogConfigModel::Add() {
  if (!CanAdd()) return false;
  int slot = 0;
  while (slot < kMaxLogConfigs && (used_ & (1u << slot))) ++slot;
  if (slot == kMaxLogConfigs) return false;
  entries_.push_back({slot, 1, 0, 0, 30, true});
  used_ |= 1u << slot;
  index_ = static_cast<int>(entries_.size()) - 1;
  modified_ = true;
  return true;
}

std::string LogConfigModel::Validate() const {
  const LogConfigEntry* current = Current();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const LogConfigEntry& e = entries_[i];
    // Every entry's interval is checked, not only the current one; the first failing entry in list
    // order decides the message.
    if (e.days == 0 && e.hours == 0 && e.minutes == 0) return kInvalidInterval;
    // Only duplicates of the current entry's unit are found here.
    if (current && static_cast<int>(i) != index_ && e.unit == current->unit) return kUnitAlreadySelected;
  }
  return "";
}

void LogConfigModel::Previous() {
  if (index_ > 0) --index_;
}

void LogConfigModel::Next() {
  if (index_ + 1 < static_cast<int>(entries_.size())) ++index_;
}

void LogConfigModel::EditCurrent(int unit, int days, int hours, int minutes) {
  if (!Current()) return;
  LogConfigEntry& e = entries_[static_cast<std::size_t>(index_)];
  e.unit = unit;
  e.days = days;
  e.hours = hours;
  e.minutes = minutes;
  e.modified = true;
  modified_ = true;
}

void LogConfigModel::RemoveCurrent() {
  if (!Current()) return;
  const int slot = entries_[static_cast<std::size_t>(index_)].slot;
  entries_.erase(entries_.begin() + index_);
  if (slot >= 0 && slot < kMaxLogConfigs) used_ &= ~(1u << slot);
  // Erase shifts later entries down, so the index goes back to the first entry rather than a
  // neighbour.
  index_ = entries_.empty() ? -1 : 0;
  if (entries_.empty()) modified_ = false;
}

bool ParseLogConfigLine(const std::string& line, LogConfigEntry& out) {
  // Read as whole numbers and range checked here: a byte scan would wrap a
  // unit of 300 to 44 and name the wrong unit.
  int32_t slot, other, unit, days, hours, minutes;
  if (devicelink::ScanReply(line, "DDDDDD", nullptr, {&slot, &other, &unit, &days, &hours, &minutes}) != 0)
    return false;
  // Every field but the slot must fit in a byte.
  for (int32_t v : {other, unit, days, hours, minutes})
    if (v < 0 || v > 255) return false;
  // The slot must index the 16-bit slot mask.
  if (slot < 0 || slot >= kMaxLogConfigs) return false;
  out = {slot, unit == 0 ? 1 : unit, days, hours, minutes, false};
  return true;
}

std::string LogConfigAddCommand(const LogConfigEntry& e) {
  // Shown units 0 and 1 both go out as wire unit 0 with kind 0, and units 2 and up keep their
  // number with kind 2. For example, shown unit 1 gives kind 0, wire 0 and float index 1, while
  // shown unit 5 gives kind 2, wire 5 and index 5.
  const int kind = e.unit >= 2 ? 2 : 0;
  const int wireUnit = e.unit < 2 ? 0 : e.unit;
  const int floatUnit = wireUnit == 0 ? 1 : wireUnit;
  // The bound keeps the table index in range; a set flag sends 65535 instead of 255 in the mask
  // field.
  const bool isFloat = floatUnit < 256 && UnitFloatFlags()[static_cast<std::size_t>(floatUnit)];
  char text[96];
  std::snprintf(text, sizeof text, "log config add %d,%d,%d,%d,%d,%d,%d,255", e.slot, kind, wireUnit, e.days, e.hours,
                e.minutes, isFloat ? 65535 : 255);
  return text;
}

namespace {

bool FirstWordOk(const std::string& line) {
  // Accepts "ok" alone or followed by a blank, so a line such as "okay" does not end the list.
  return line.rfind("ok", 0) == 0 && (line.size() == 2 || line[2] == ' ' || line[2] == '\t');
}

// The command (echo checked) and the one line after it.
bool SendAndRead(devicelink::LinkSession& link, const std::string& command, const LogConfigTimings& timings) {
  std::string line;
  // The line after the command is read and discarded; failure of either step returns false.
  return link.Send(command) == LinkResult::Ok && link.ReadLine(line, 64, timings.lineMs) == LinkResult::Ok;
}

// The unit's list as lines until "ok" (one ignored line first), or -1.
int ListConfigs(devicelink::LinkSession& link, std::vector<LogConfigEntry>& out, const std::function<void()>& step,
                const LogConfigTimings& timings) {
  // SendAndRead consumes the one line that comes before the entries.
  if (!SendAndRead(link, "log config list", timings)) return -1;
  std::string line;
  for (;;) {
    if (link.ReadLine(line, 64, timings.lineMs) != LinkResult::Ok) return -1;
    if (FirstWordOk(line)) return 0;
    LogConfigEntry e;
    // A line that does not parse is skipped but still triggers step.
    if (ParseLogConfigLine(line, e)) out.push_back(e);
    if (step) step();
  }
}

}  // namespace

int ReadLogConfigs(devicelink::LinkSession& link, LogConfigModel& model, const std::function<void()>& step,
                   const LogConfigTimings& timings) {
  model.Clear();
  // A host that talks unasked would mix its own lines into the listing; it
  // is told to hold them first, the links that have no such talk are not.
  if (link.State().quietOnConnect && link.Send("quiet") != LinkResult::Ok) return -1;
  std::vector<LogConfigEntry> listed;
  const int r = ListConfigs(link, listed, step, timings);
  // Entries listed before a failure are still added, but FinishLoad runs only after a complete
  // list, so a failed read leaves the index at -1.
  for (const LogConfigEntry& e : listed) model.AddRead(e.slot, e.unit, e.days, e.hours, e.minutes);
  if (r == 0) model.FinishLoad();
  return r;
}

int DeleteLogConfig(devicelink::LinkSession& link, int slot, const LogConfigTimings& timings) {
  // 0 only means the command went out and a line came back; that line's content is not checked.
  return SendAndRead(link, "log config del " + std::to_string(slot), timings) ? 0 : -1;
}

LogConfigWriteResult WriteLogConfigs(devicelink::LinkSession& link, LogConfigModel& model,
                                     const std::function<void()>& step, const LogConfigTimings& timings) {
  LogConfigWriteResult out;
  std::vector<std::size_t> written;
  const auto& entries = model.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].modified) {
      // The first link failure returns at once, so this entry and all later ones stay marked
      // modified.
      if (DeleteLogConfig(link, entries[i].slot, timings) != 0 ||
          !SendAndRead(link, LogConfigAddCommand(entries[i]), timings)) {
        out.result = -1;
        return out;
      }
      written.push_back(i);
    }
    // step runs between entries, not after the last one.
    if (step && i + 1 < entries.size()) step();
  }
  // The unit's replies to "del" and "add" say nothing dependable: what it
  // lists afterwards is the proof that an entry was kept.
  std::vector<LogConfigEntry> listed;
  // With nothing written, no list is requested, allKept stays true and the model ends unmodified.
  if (!written.empty() && ListConfigs(link, listed, {}, timings) != 0) {
    out.result = -1;
    return out;
  }
  bool allKept = true;
  for (std::size_t i : written) {
    const LogConfigEntry& e = entries[i];
    bool found = false;
    for (const LogConfigEntry& l : listed)
      found = found || (l.slot == e.slot && l.unit == e.unit && l.days == e.days && l.hours == e.hours &&
                        l.minutes == e.minutes);
    if (found) model.MarkWritten(i);
    else {
      out.notConfirmed.push_back(e.slot);
      allKept = false;
    }
  }
  // The model stays modified while any written entry went unconfirmed; those slots are returned in
  // notConfirmed.
  model.SetModified(!allKept);
  return out;
}

}  // namespace hostlogs
