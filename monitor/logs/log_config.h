#pragma once
// The logging configurations a unit keeps (up to 16: a unit and the
// interval its inputs are logged at), edited locally and written back.
// The model is the dialog's state without a window; the exchanges run in
// the caller's LinkSession.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace devicelink {
class LinkSession;
}

namespace hostlogs {

constexpr int kMaxLogConfigs = 16;
constexpr const char* kInvalidInterval = "Invalid logging interval";
constexpr const char* kUnitAlreadySelected = "Unit already selected";
constexpr const char* kMaxConfigsText = "Maximum of 16 only allowed";

struct LogConfigEntry {
  int slot = 0;
  int unit = 1;  // as shown: 1 stands for the wire unit 0
  int days = 0;
  int hours = 0;
  int minutes = 0;
  bool modified = false;
};

// Whether each unit number's analog inputs are floating point; shared by
// the configuration and the listing.
std::array<bool, 256>& UnitFloatFlags();
// Profile section "Unit:%03d", key "float": 255 leaves a flag as it is.
void LoadUnitFloatFlags(const std::function<int(const std::string& section)>& readFloat);

class LogConfigModel {
public:
  const std::vector<LogConfigEntry>& Entries() const { return entries_; }
  int Index() const { return index_; }
  const LogConfigEntry* Current() const;
  unsigned UsedSlots() const { return used_; }
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  bool CanAdd() const { return entries_.size() < kMaxLogConfigs; }
  // "%d/%d": the current position and the count.
  std::string PositionText() const;

  void Clear();
  // A configuration as the unit listed it (unit 0 shows as 1), unmodified.
  void AddRead(int slot, int unit, int days, int hours, int minutes);
  // After loading: the first entry, or a new default one when none came.
  void FinishLoad();
  // A new entry in the lowest free slot: unit 1 every 30 minutes.
  bool Add();
  // "" or the warning that stops stepping and writing.
  std::string Validate() const;
  void Previous();
  void Next();
  void EditCurrent(int unit, int days, int hours, int minutes);
  // Drops the current entry; the first one becomes current.
  void RemoveCurrent();
  // After a write: the entry is as the unit holds it.
  void MarkWritten(std::size_t i) { entries_[i].modified = false; }

private:
  std::vector<LogConfigEntry> entries_;
  int index_ = -1;
  unsigned used_ = 0;
  bool modified_ = false;
};

// A "log config list" line: slot, a value not kept, unit, days, hours and
// minutes; false when it is not one.
bool ParseLogConfigLine(const std::string& line, LogConfigEntry& out);
// "log config add slot,kind,unit,days,hours,minutes,mask,255".
std::string LogConfigAddCommand(const LogConfigEntry& entry);

struct LogConfigTimings {
  uint32_t lineMs = 3500;
};

// "quiet" when the link asks for it, then "log config list" into the model
// (what came before a failure stays); `step` runs after each line other
// than "ok". 0, or -1 on a link failure.
int ReadLogConfigs(devicelink::LinkSession& link, LogConfigModel& model, const std::function<void()>& step = {},
                   const LogConfigTimings& timings = {});
// "log config del slot"; 0 or -1.
int DeleteLogConfig(devicelink::LinkSession& link, int slot, const LogConfigTimings& timings = {});

struct LogConfigWriteResult {
  int result = 0;                  // -1: the link failed (the rest stay marked)
  std::vector<int> notConfirmed;   // slots the unit does not list as written
};
// Rewrites each modified entry (delete, then add), then reads the list
// back: an entry the unit does not hold as written stays marked.
LogConfigWriteResult WriteLogConfigs(devicelink::LinkSession& link, LogConfigModel& model,
                                     const std::function<void()>& step = {}, const LogConfigTimings& timings = {});

}  // namespace hostlogs
