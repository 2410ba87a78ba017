// The reader of a host's answer to "irrigate seq show n", one line at a time
// (sequence_reply.h).
#include "hostcfg/logic/irrigation/sequence_reply.h"

#include <algorithm>

#include "hostcfg/logic/reply_tokens.h"

namespace hostcfg {
namespace {

// Each value is the index of the same word in Words(), so the keyword number SplitReply gives a
// token can be compared with these names directly; kMon to kSun must stay consecutive because the
// weekday stage uses kMon + day.
enum Word {
  kOk, kStart, kEnd, kDate, kDays, kSelected, kMon, kTue, kWed, kThu, kFri, kSat, kSun, kEvery, kTime, kPeriod,
  kRepeats, kTimes,
};

const std::vector<std::string>& Words() {
  // The order here must match the Word enum one for one. "time(s)" is one token because brackets
  // are not separators in SplitReply.
  static const std::vector<std::string> kWords = {"ok",  "start", "end", "date", "days",  "selected",
                                                  "mon", "tue",   "wed", "thu",  "fri",   "sat",
                                                  "sun", "every", "time", "period", "repeats", "time(s)"};
  return kWords;
}

// Matches tokens in order and stops at the first that does not fit.
class Cursor {
public:
  // The line is split once, and every later call walks these tokens from the front.
  explicit Cursor(const std::string& line) : tokens_(SplitReply(line, Words())) {}
  bool Empty() const { return tokens_.empty(); }
  // Looks only at the first token, whatever the cursor's position or failure state.
  bool FirstWord(int word) const { return !tokens_.empty() && !tokens_[0].number && tokens_[0].keyword == word; }
  bool Word(int word) {
    // After any failure ok_ stays false and every later call also fails, so a chain joined with &&
    // stops at the first mismatch and keeps the fields already filled.
    if (!ok_ || next_ >= tokens_.size() || tokens_[next_].number || tokens_[next_].keyword != word) return ok_ = false;
    ++next_;
    return true;
  }
  // A number up to `maximum` into `out`.
  template <typename T>
  bool Number(T& out, uint32_t maximum) {
    // The range check uses the unwrapped token value, so "32" as a day is refused instead of being
    // cast into a byte.
    if (!ok_ || next_ >= tokens_.size() || !tokens_[next_].number || tokens_[next_].value > maximum) return ok_ = false;
    out = static_cast<T>(tokens_[next_++].value);
    return true;
  }
  // Steps over one token of any kind, such as a label whose text is not needed.
  bool Skip() {
    if (!ok_ || next_ >= tokens_.size()) return ok_ = false;
    ++next_;
    return true;
  }
  bool Text(std::string& out) {
    if (!ok_ || next_ >= tokens_.size()) return ok_ = false;
    out = tokens_[next_++].text;
    return true;
  }
  // An hour 0..23 and a minute 0..59, both or neither.
  bool Time(HourMinute& out) {
    uint8_t h = 0, m = 0;
    // If the hour fits but the minute does not, out is left untouched.
    if (!Number(h, 23) || !Number(m, 59)) return false;
    out = HourMinute{h, m};
    return true;
  }
  // Day 1..31 and month 1..12; a date the month does not have is left out.
  bool DayMonth(uint8_t& day, uint8_t& month) {
    uint8_t d = 0, m = 0;
    // The day is stored before the month is checked, so "start date 12/13" keeps day 12 and leaves
    // the month as it was.
    if (!Number(d, 31)) return false;
    day = d;
    if (!Number(m, 12)) return false;
    month = m;
    return true;
  }

private:
  std::vector<ReplyToken> tokens_;
  std::size_t next_ = 0;
  bool ok_ = true;
};

}  // namespace

// The block starts cleared for this sequence number, so any field no line fills stays at its
// cleared value.
SequenceReplyReader::SequenceReplyReader(int number, std::vector<IrrigationValve>& valves)
    : number_(number), valves_(valves), block_(SequenceBlock::Cleared(number)) {}

bool SequenceReplyReader::Take(const std::string& line) {
  if (stage_ == Stage::Done) return false;
  Cursor c(line);
  // Blank lines leave the stage where it is.
  if (c.Empty()) return true;
  switch (stage_) {
    case Stage::StartDate:
      // The chain's result is ignored: the stage moves on whether the line matched or not, so each
      // stage takes exactly one non-blank line.
      c.Word(kStart) && c.Word(kDate) && c.DayMonth(block_.startDay, block_.startMonth);
      stage_ = Stage::EndDate;
      break;
    case Stage::EndDate:
      c.Word(kEnd) && c.Word(kDate) && c.DayMonth(block_.endDay, block_.endMonth);
      stage_ = Stage::DayMethod;
      break;
    case Stage::DayMethod:
      if (c.Word(kDays) && c.Word(kSelected)) {
        block_.dayMethod = kSelectedWeekdays;
        block_.interval = 1;
        stage_ = Stage::Weekdays;
      } else {
        // A fresh cursor is needed because c has already failed and moved past tokens. Without
        // "every" and a number, interval keeps its cleared value.
        Cursor every(line);
        block_.dayMethod = kEveryNDays;
        if (every.Word(kEvery)) every.Number(block_.interval, 255);
        stage_ = Stage::Skip1;
      }
      break;
    case Stage::Weekdays:
      if (c.FirstWord(kOk)) {
        stage_ = Stage::Skip1;
      } else {
        // Each line before "ok" sets at most one day, chosen by its first word.
        for (int day = 0; day < 7; ++day)
          if (c.FirstWord(kMon + day)) block_.weekdays[static_cast<std::size_t>(day)] = 1;
      }
      break;
    // The two lines after the day method are passed over without reading them.
    case Stage::Skip1:
      stage_ = Stage::Skip2;
      break;
    case Stage::Skip2:
      stage_ = Stage::Valves;
      break;
    case Stage::Valves:
      // Every line until the "ok" line is taken as a valve line.
      if (c.FirstWord(kOk)) stage_ = Stage::TimeMethod;
      else TakeValve(line);
      break;
    case Stage::TimeMethod:
      if (c.Word(kStart) && c.Word(kTimes)) {
        block_.timeMethod = kStartTimesMethod;
        stage_ = Stage::StartTimes;
      } else {
        // Anything that is not "start time(s)" is read as the cyclic form, again from the start of
        // the line with a new cursor.
        Cursor cyclic(line);
        block_.timeMethod = kCyclicMethod;
        cyclic.Word(kStart) && cyclic.Word(kTime) && cyclic.Time(block_.cycleStart);
        stage_ = Stage::Period;
      }
      break;
    case Stage::StartTimes:
      if (c.FirstWord(kOk)) {
        // A start-times sequence always runs once.
        block_.repeats = 1;
        stage_ = Stage::Last;
      } else if (startLines_ >= kStartTimes) {
        notes_.push_back("sequence " + std::to_string(number_) + ": start time line " + std::to_string(++startLines_) +
                         " ignored");
      } else {
        // The slot is used up even when the line does not parse, so a bad line leaves its startSet
        // at 0 and the next line goes into the next slot.
        const auto k = static_cast<std::size_t>(startLines_++);
        if (c.Skip() && c.Time(block_.startTimes[k])) block_.startSet[k] = 1;
      }
      break;
    case Stage::Period:
      c.Word(kPeriod) && c.Time(block_.period);
      stage_ = Stage::Repeats;
      break;
    case Stage::Repeats:
      c.Word(kRepeats) && c.Number(block_.repeats, 255);
      stage_ = Stage::Last;
      break;
    // The final line is consumed without being read; after it Take returns false.
    case Stage::Last:
      stage_ = Stage::Done;
      break;
    case Stage::Done:
      return false;
  }
  return true;
}

void SequenceReplyReader::TakeValve(const std::string& line) {
  const int position = valveLines_++;
  if (position >= kValveSlots) {
    notes_.push_back("sequence " + std::to_string(number_) + ": valve line " + std::to_string(position + 1) +
                     " ignored");
    return;
  }
  ValveBlock v;
  // An empty name field gives ",," and SplitReply drops empty tokens, so the name is made up, e.g.
  // "Valve_3_0" for the first valve line of sequence 3.
  const bool unnamed = line.find(",,") != std::string::npos;
  if (unnamed) v.name = "Valve_" + std::to_string(number_) + "_" + std::to_string(position);
  Cursor c(line);
  // Token order: one skipped token, name, net, unit, output, one skipped token, water, fertiliser;
  // a mismatch leaves the remaining fields at their defaults.
  c.Skip() && (unnamed || c.Text(v.name)) && c.Number(v.net, 255) && c.Number(v.unit, 255) &&
      c.Number(v.output, 255) && c.Skip() && c.Number(v.water, 65535) && c.Number(v.fertiliser, 65535);
  if (v.name.size() > kValveNameMax) v.name.resize(kValveNameMax);

  int index = -1;
  // The first list entry for which SameValve holds is reused; without one the valve is appended.
  for (std::size_t i = 0; i < valves_.size(); ++i) {
    if (valves_[i].SameValve(v)) {
      index = static_cast<int>(i);
      break;
    }
  }
  if (index < 0) {
    valves_.emplace_back(v);
    index = static_cast<int>(valves_.size() - 1);
  } else {
    const ValveBlock& kept = valves_[static_cast<std::size_t>(index)].Block();
    // For unnamed lines the name made up above is not compared. Each list index is recorded once,
    // however many lines disagree.
    if (((!unnamed && kept.name != v.name) || kept.water != v.water || kept.fertiliser != v.fertiliser) &&
        std::find(disagreements_.begin(), disagreements_.end(), index) == disagreements_.end())
      disagreements_.push_back(index);
  }
  IrrigationValve& valve = valves_[static_cast<std::size_t>(index)];
  // The use count stops at 255 instead of wrapping.
  if (valve.useCount < 255) ++valve.useCount;
  // The slot holds the valve's index in the shared list, not a copy.
  block_.slots[static_cast<std::size_t>(position)] = index;
}

}  // namespace hostcfg
