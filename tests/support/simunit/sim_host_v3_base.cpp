/*
 * Adds a base radio's answers on top of a SimHostV3Monitor: Attach registers rules for "show cfg",
 * "show units", the loading relay and quiet reset and comms commands. "show units" is rebuilt on
 * every call from the text tasks the monitor recorded, so route tasks the program sends change the
 * next listing. The setters and rules lock mutex_; task lists come from the monitor under its own
 * lock.
 */
#include "tests/support/simunit/sim_host_v3_base.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace testsupport {

void SimHostV3Base::SetBase(const std::string& firmware, int unit, int state) {
  std::lock_guard lock(mutex_);
  firmware_ = firmware;
  unit_ = unit;
  state_ = state;
}

void SimHostV3Base::SetLeadingUnitLines(const std::string& lines) {
  std::lock_guard lock(mutex_);
  leading_ = lines;
}

void SimHostV3Base::SetStates(const std::vector<std::string>& states) {
  std::lock_guard lock(mutex_);
  states_.assign(states.begin(), states.end());
}

void SimHostV3Base::SetLoadingLines(const std::string& lines) {
  std::lock_guard lock(mutex_);
  loading_ = lines;
}

void SimHostV3Base::SetUnitsReply(const std::string& reply) {
  std::lock_guard lock(mutex_);
  unitsReply_ = reply;
}

// Only rules with a fixed reply (no respond callback) are copied into the monitor's replies.
void SimHostV3Base::AnswerIdentification(RuleTable identification) {
  // The monitor answers every "show " line and "ivc show" itself; these
  // would leave the identification without the unit's serial number.
  for (const char* own : {"show esn", "show status", "show ps cards", "ivc show"})
    if (const SimRule* rule = identification.Find(own); rule && !rule->respond) host_.SetReply(own, rule->reply);
  const SimRule* cfg = identification.Find("show cfg");
  // The banner is the fixed reply of the identification's "show cfg" rule, or empty when it has
  // none.
  std::string banner = cfg && !cfg->respond ? cfg->reply : std::string();
  static const std::string kOk = "ok\r\n";
  // The trailing "ok\r\n" is cut so ShowCfg can add the check line before its own "ok": "Host
  // X\r\nok\r\n" becomes "Host X\r\n".
  if (banner.size() >= kOk.size() && banner.compare(banner.size() - kOk.size(), kOk.size(), kOk) == 0)
    banner.erase(banner.size() - kOk.size());
  std::lock_guard lock(mutex_);
  banner_ = banner;
}

int SimHostV3Base::StatesRead() const {
  std::lock_guard lock(mutex_);
  return statesRead_;
}

std::vector<SimHostV3Base::TextTask> SimHostV3Base::TextTasks() const {
  std::vector<TextTask> out;
  for (const SimFrame& frame : host_.Tasks()) {
    // Type, network, unit, 2, target, argument length, word length, texts.
    const std::vector<uint8_t>& p = frame.payload;
    if (p.size() < 7) continue;
    const std::size_t argLength = p[5], wordLength = p[6];
    // A task whose declared lengths overrun it is skipped: with p[5] 3 and p[6] 10 it needs at
    // least 20 bytes.
    if (p.size() < 7 + argLength + wordLength) continue;
    TextTask task;
    task.target = p[4];
    task.argument.assign(p.begin() + 7, p.begin() + 7 + static_cast<std::ptrdiff_t>(argLength));
    task.word.assign(p.begin() + 7 + static_cast<std::ptrdiff_t>(argLength),
                     p.begin() + 7 + static_cast<std::ptrdiff_t>(argLength + wordLength));
    out.push_back(task);
  }
  return out;
}

std::string SimHostV3Base::ShowCfg() {
  std::lock_guard lock(mutex_);
  // Every read is counted; the front state is removed unless it is the last, so states {"A", "B"}
  // answer A, B, B, ...
  ++statesRead_;
  const std::string state = states_.front();
  if (states_.size() > 1) states_.pop_front();
  // Without a banner the answer is one line, such as "Host cfg: base check.0000 0, ok".
  if (banner_.empty()) return "Host cfg: base check." + state + " ok\r\n";
  // As the identification reads it too: the check line on its own (a "cfg"
  // in it would be taken for the host's configuration step), "ok" after.
  return banner_ + "check 1." + state + "\r\nok\r\n";
}

std::string SimHostV3Base::ShowUnits() const {
  // Parents as the route tasks set them, by radio id.
  std::map<int, int> routed;
  // Tasks are read before mutex_ is taken. "clear units" empties the table; each "route unit"
  // argument is "id parent": "12 0" routes unit 12 directly, "12 5" routes it via 5, and a later
  // route for the same id replaces it.
  for (const TextTask& task : TextTasks()) {
    if (task.word == "clear units") routed.clear();
    if (task.word != "route unit") continue;
    char* end = nullptr;
    const long id = std::strtol(task.argument.c_str(), &end, 10);
    const long parent = std::strtol(end, nullptr, 10);
    routed[static_cast<int>(id)] = static_cast<int>(parent);
  }
  std::lock_guard lock(mutex_);
  // A reply set with SetUnitsReply replaces the whole built listing.
  if (!unitsReply_.empty()) return unitsReply_;
  char line[160];
  std::string out = leading_;
  std::snprintf(line, sizeof line, "Net   1 Unit %d ESN=7420000000000000 FW=%s state=%d\r\n", unit_, firmware_.c_str(),
                state_);
  out += line;
  // The map lists routed units by ascending id.
  for (const auto& [id, parent] : routed) {
    // A dropped unit loses its line but is still counted in Total below.
    if (std::find(dropped_.begin(), dropped_.end(), id) != dropped_.end()) continue;
    if (parent == 0) std::snprintf(line, sizeof line, "Net   2 Unit %d routed\r\n", id);
    else std::snprintf(line, sizeof line, "Net   2 Unit %d routed via %d\r\n", id, parent);
    out += line;
  }
  for (int id : rogue_) {
    std::snprintf(line, sizeof line, "Net   2 Unit %d rogue\r\n", id);
    out += line;
  }
  // Total counts routed and rogue units; the base's line and the leading lines are not counted.
  return out + "Total=" + std::to_string(routed.size() + rogue_.size()) + "\r\nok\r\n";
}

void SimHostV3Base::Attach(SimUnit& unit) {
  unit.AddRule({"show cfg", "", SimRule::Match::Exact, [this](SimUnit&, const std::string&) { return ShowCfg(); }, -1});
  unit.AddRule(
      {"show units", "", SimRule::Match::Exact, [this](SimUnit&, const std::string&) { return ShowUnits(); }, -1});
  unit.AddRule({"host comms = 1", "", SimRule::Match::Exact, [this](SimUnit&, const std::string&) {
                  std::lock_guard lock(mutex_);
                  const std::string lines = loading_;
                  // The loading lines are printed once; later "host comms = 1" lines get an empty
                  // answer.
                  loading_.clear();
                  return lines;
                },
                -1});
  // Fixed empty replies: these commands are taken without an answer.
  for (const char* quiet : {"reset now", "reset unit", "host comms = 0"})
    unit.AddRule({quiet, "", SimRule::Match::Exact, nullptr, -1});
}

}  // namespace testsupport
