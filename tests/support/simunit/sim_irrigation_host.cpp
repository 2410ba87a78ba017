/*
 * Simulates an irrigation host behind a rule table: every "irrigate " line reaches Answer, which
 * serves list and show from a map of stored sequences and builds a pending sequence from field
 * commands until "irrigate seq write n" copies it into the map under n. Tests seed and inspect the
 * same map through Store, Stored and Numbers, and shape failures with SetRawShow, RefuseWrites and
 * SilenceNextWrite. Every member that touches this state takes the one mutex, so the unit's thread
 * and the test's thread can interleave. ShowText is static and lock-free and renders the CR LF
 * text a show returns.
 */
#include "tests/support/simunit/sim_irrigation_host.h"

#include <cstdlib>
#include <sstream>

#include "tests/support/simunit/identification_rules.h"

namespace testsupport {
namespace {

// Each reply line, including every closing "ok", ends with this.
constexpr const char* kEnd = "\r\n";

// The text after `prefix`, or nullopt.
std::optional<std::string> After(const std::string& line, const std::string& prefix) {
  // A line shorter than the prefix compares unequal here rather than throwing, so it yields
  // nullopt.
  if (line.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  // The remainder may be empty, as for "irrigate seldays" with nothing after it.
  return line.substr(prefix.size());
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

}  // namespace

// Replaces any sequence already under this number; numbers are not range-checked.
void SimIrrigationHost::Store(int number, const SimSequence& sequence) {
  std::lock_guard lock(mutex_);
  sequences_[number] = sequence;
}

// nullopt for a number never stored or since deleted.
std::optional<SimSequence> SimIrrigationHost::Stored(int number) const {
  std::lock_guard lock(mutex_);
  const auto it = sequences_.find(number);
  if (it == sequences_.end()) return std::nullopt;
  return it->second;
}

// Ascending, because the map is ordered by number.
std::vector<int> SimIrrigationHost::Numbers() const {
  std::lock_guard lock(mutex_);
  std::vector<int> numbers;
  for (const auto& [n, s] : sequences_) numbers.push_back(n);
  return numbers;
}

// Takes precedence over the stored sequence in show, survives del and write, and is sent verbatim,
// so it must carry its own CR LF and closing "ok".
void SimIrrigationHost::SetRawShow(int number, const std::string& reply) {
  std::lock_guard lock(mutex_);
  rawShow_[number] = reply;
}

void SimIrrigationHost::RefuseWrites(bool refuse) {
  std::lock_guard lock(mutex_);
  refuseWrites_ = refuse;
}

// Only one number is armed at a time; a later call replaces it, and -1 means none.
void SimIrrigationHost::SilenceNextWrite(int number) {
  std::lock_guard lock(mutex_);
  silentWrite_ = number;
}

int SimIrrigationHost::Aborts() const {
  std::lock_guard lock(mutex_);
  return aborts_;
}

// Blocks in order: dates; weekday block closed by "ok" or "Every n days"; valve table closed by
// "ok"; cyclic lines or numbered start times closed by "ok"; then a final "ok". Start times count
// from 1, so {"06:00","18:00"} print "1 06:00" and "2 18:00".
std::string SimIrrigationHost::ShowText(const SimSequence& s) {
  std::string t = "Start date " + s.startDate + kEnd + "End date " + s.endDate + kEnd;
  // Interval 0 always picks the weekday form; with no weekdays "Days selected" is followed
  // directly by "ok".
  if (s.interval == 0) {
    t += std::string("Days selected") + kEnd;
    for (const std::string& day : s.weekdays) t += day + kEnd;
    t += std::string("ok") + kEnd;
  } else {
    t += "Every " + std::to_string(s.interval) + " days" + kEnd;
  }
  t += std::string("Valves:") + kEnd + "No,Name,Net,Unit,Output,Flags,Water,Fert" + kEnd;
  for (std::size_t i = 0; i < s.valves.size(); ++i) {
    const SimValveLine& v = s.valves[i];
    // Rows count from 0 and Flags is always 0; an empty name gives "0,,1,2,3,0,10,0".
    t += std::to_string(i) + "," + v.name + "," + std::to_string(v.net) + "," + std::to_string(v.unit) + "," +
         std::to_string(v.output) + ",0," + std::to_string(v.water) + "," + std::to_string(v.fertiliser) + kEnd;
  }
  t += std::string("ok") + kEnd;
  // Cyclic fields are printed only when there are no start times.
  if (s.startTimes.empty()) {
    t += "Start time " + s.cycleStart + kEnd + "Period " + s.period + kEnd + "Repeats " + std::to_string(s.repeats) +
         kEnd;
  } else {
    t += std::string("Start time(s):") + kEnd;
    for (std::size_t i = 0; i < s.startTimes.size(); ++i) t += std::to_string(i + 1) + " " + s.startTimes[i] + kEnd;
    t += std::string("ok") + kEnd;
  }
  return t + "ok" + kEnd;
}

// Exact commands come first, then prefixes; field setters fall through to the shared "ok" at the
// end and anything else gets the error line.
std::string SimIrrigationHost::Answer(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (line == "irrigate seq list") {
    std::string t = std::string("Sequences") + kEnd;
    // One row per stored sequence, ascending, such as "3 01/01-31/12".
    for (const auto& [n, s] : sequences_) t += std::to_string(n) + " " + s.startDate + "-" + s.endDate + kEnd;
    return t + "ok" + kEnd;
  }
  if (auto n = After(line, "irrigate seq show ")) {
    // atoi turns non-numeric text into 0, so "irrigate seq show x" asks for sequence 0.
    const int number = std::atoi(n->c_str());
    if (const auto raw = rawShow_.find(number); raw != rawShow_.end()) return raw->second;
    const auto it = sequences_.find(number);
    return it == sequences_.end() ? std::string("Err: no sequence") + kEnd : ShowText(it->second);
  }
  if (auto n = After(line, "irrigate seq del ")) {
    // Erasing a missing number still answers "ok"; a raw show reply for it stays.
    sequences_.erase(std::atoi(n->c_str()));
    return std::string("ok") + kEnd;
  }
  // Only counted; the pending sequence is left as it is.
  if (line == "irrigate seq abort") {
    ++aborts_;
    return std::string("ok") + kEnd;
  }
  if (line == "irrigate reset") {
    // Back to the defaults, so a following write holds only the fields sent after the reset.
    pending_ = SimSequence{};
    return std::string("ok") + kEnd;
  }
  if (auto v = After(line, "irrigate startdate ")) pending_.startDate = *v;
  else if (auto v = After(line, "irrigate enddate ")) pending_.endDate = *v;
  else if (auto v = After(line, "irrigate interval ")) pending_.interval = std::atoi(v->c_str());
  else if (auto v = After(line, "irrigate seldays")) {
    pending_.interval = 0;
    pending_.weekdays.clear();
    for (const std::string& day : Split(*v, ' '))
      if (!day.empty()) pending_.weekdays.push_back(std::string(1, static_cast<char>(day[0] - 'a' + 'A')) + day.substr(1));
  } else if (auto v = After(line, "irrigate schedrep ")) {
    // "06:00,02:00,3" sets start, period and repeats; any other field count leaves them unchanged
    // but still clears start times and answers "ok".
    const std::vector<std::string> parts = Split(*v, ',');
    if (parts.size() == 3) {
      pending_.cycleStart = parts[0];
      pending_.period = parts[1];
      pending_.repeats = std::atoi(parts[2].c_str());
    }
    pending_.startTimes.clear();
  } else if (auto v = After(line, "irrigate schedat ")) {
    // Appended in arrival order, duplicates included.
    pending_.startTimes.push_back(*v);
  } else if (auto v = After(line, "irrigate valve ")) {
    // Fields are net, unit, output, an unread fourth, water, fertiliser, name:
    // "1,2,3,x,10,0,Front" adds Front on net 1, unit 2, output 3. Other counts are dropped but
    // still answered "ok".
    const std::vector<std::string> f = Split(*v, ',');
    if (f.size() == 7) {
      pending_.valves.push_back(SimValveLine{f[6], std::atoi(f[0].c_str()), std::atoi(f[1].c_str()),
                                             std::atoi(f[2].c_str()), std::atoi(f[4].c_str()),
                                             std::atoi(f[5].c_str())});
    }
  } else if (auto n = After(line, "irrigate seq write ")) {
    // Refusal is checked first, so a refused write leaves an armed silent number in place.
    if (refuseWrites_) return std::string("Err: sequence not saved") + kEnd;
    // Matches the parsed number once, then disarms; the empty reply means nothing is sent back.
    if (std::atoi(n->c_str()) == silentWrite_) {
      silentWrite_ = -1;
      return "";
    }
    // pending_ is copied, not cleared, so valves keep accumulating across writes until "irrigate
    // reset".
    sequences_[std::atoi(n->c_str())] = pending_;
    // Echoes the number as sent, so "03" is saved under 3 but reported as "Sequence 03 saved".
    return "Sequence " + *n + " saved" + kEnd;
  } else {
    return std::string("Err: unknown command") + kEnd;
  }
  return std::string("ok") + kEnd;
}

// A single prefix rule routes every "irrigate " line to Answer; the lambda captures this.
RuleTable SimIrrigationHost::Rules() {
  RuleTable t;
  t.AddFunction("irrigate ", SimRule::Match::Prefix,
                [this](SimUnit&, const std::string& line) { return Answer(line); });
  return t;
}

// Layers, in order, the host dialect, the identification rules for `version`, and this host's
// rules.
SimDialect IrrigationHostDialect(SimIrrigationHost& host, const std::string& version) {
  return SimDialect::Host().With(KestrumIdentRules(version)).With(host.Rules());
}

}  // namespace testsupport
