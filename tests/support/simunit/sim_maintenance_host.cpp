/*
 * Simulates a host's maintenance side for dialog tests. Answer, under the mutex, tries in order
 * the silenced lines, the refused prefixes, a fixed table of transcript replies, the write
 * prefixes that log the line and update the public fields, and finally the reads that print those
 * fields. Tests assign the public fields directly and read the log through Writes. Rules registers
 * one rule per command Answer serves, each calling the same lambda, so the table claims only these
 * commands.
 */
#include "tests/support/simunit/sim_maintenance_host.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {
namespace {

// A prefix longer than s simply gives false.
bool Starts(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// Each entry pairs an exact command with its reply lines; Answer appends "ok". Checked before
// reads, so "show capture" here always reports "Total=0".
const char* const kTranscriptAnswers[][2] = {
    {"show date", "Date=2026-03-14\r\n"},
    {"show esn", "ESN = 0769000000004321\r\n"},
    {"ivc show", "ivc speed=19.2\r\nivc parity=none\r\n"},
    {"ivc max offset", "max=64\r\n"},
    {"mbs show", "mbs speed=19.2\r\nmbs parity=none\r\nmbs mode=RS485\r\n"},
    {"mbs max offsets", "max coil=1000 inp=1000\r\n"},
    {"elgal card list", "no cards\r\n"},
    {"show ps cards", "Cards 788 771\r\n"},
    {"show structs", "structs 12\r\n"},
    {"show images", "images 3\r\n"},
    {"check route", "Route check passed: 4 units\r\n"},
    {"show capture", "Total=0\r\n"},
    {"show map", "Total=0\r\n"},
    {"show cards", "Net   1 Unit 001 (ESN=0769000000000001) Cards 769|001|   |   |   |   \r\nTotal=1\r\n"},
    {"show hailers all", "hailers 0\r\n"},
    {"net 1", "Net 1 selected\r\n"},
    {"freq get", "Radio has Freq = 458.100\r\n"},
    {"power get", "Radio has power = 5\r\n"},
    {"rf timeouts get", "Radio has RF timeouts = 3 5\r\n"},
    {"poll", "Pending=0x0000 Running=1\r\n"},
};

// Write prefixes; the text after the prefix is the value. "delay do " needs the space, so the bare
// read "delay do" does not match it. Prefixes with no field behind them are only logged.
const char* const kWrites[] = {
    "host ctrl = ",   "w2s ctrl = ",      "ivc control=",     "ivc mux=",     "elgal card ",       "host Id = ",
    "w2s Id = ",      "delay do ",        "host refresh = ",  "host cfg = ",  "period shifts = ",  "man slots = ",
    "man width = ",   "w2s awol_max = ",  "w2s stagger rate = ", "w2s stagger = ", "w2s cycle = ", "trip current = ",
    "trip period = ", "flash erase ",     "factory def",      "clear drops",  "host capture clear"};

}  // namespace

// Default "show units" lists two units on net 1.
SimMaintenanceHost::SimMaintenanceHost(Kind kind, const std::string& version) : kind_(kind), version_(version) {
  showUnits = "Net   1 Unit 001= Radio state=3\r\nNet   1 Unit 002= Radio state=7\r\nTotal=2\r\n";
}

// Matched as a prefix in Answer, so "w2s ctrl" refuses "w2s ctrl = Mbs".
void SimMaintenanceHost::Refuse(const std::string& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  refused_.insert(command);
}

// Matched exactly and checked before refusal, so a silenced line gets an empty reply and is not
// logged.
void SimMaintenanceHost::Silence(const std::string& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  silent_.insert(command);
}

// Whole lines in arrival order, with refused ones prefixed "refused: ".
std::vector<std::string> SimMaintenanceHost::Writes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return writes_;
}

// Both radio kinds share the second banner.
std::string SimMaintenanceHost::Banner() const {
  if (kind_ == Kind::TwoWire) return "Corvane 2-Wire Host " + version_ + " (Mar  3 2014)";
  return "769 Tavix Radio Host " + version_ + " (Mar 14 2026 10:00:00)";
}

// cfgDecimal picks the form: the default 0x0006 prints "cfg=6" or "cfg 0006".
std::string SimMaintenanceHost::ShowCfg() const {
  char word[32];
  if (cfgDecimal)
    std::snprintf(word, sizeof word, "cfg=%u", cfg);
  else
    std::snprintf(word, sizeof word, "cfg %04X", cfg);
  std::string r = Banner() + "\r\nCopyright 2026\r\n Id=" + std::to_string(id) + " ctrl=" + ctrl + "\r\n" + word + "\r\n";
  for (const std::string& l : cfgExtraLines) r += l + "\r\n";
  // Only a two-wire host adds its line settings, such as "cycle=40".
  if (kind_ == Kind::TwoWire) {
    r += "cycle=" + std::to_string(cycle) + "\r\nman slots=" + std::to_string(slots) +
         "\r\nman width=" + std::to_string(width) + "\r\nw2s awol_max=" + std::to_string(awolMax) + "\r\n";
  }
  return r + "ok\r\n";
}

// Runs under the caller's lock. The first matching prefix wins, and n is atoi of the value (0 if
// non-numeric), so "host cfg = 18" stores 18 and show prints "cfg 0012".
bool SimMaintenanceHost::Write(const std::string& line) {
  for (const char* w : kWrites) {
    if (!Starts(line, w)) continue;
    writes_.push_back(line);
    const int n = std::atoi(line.substr(std::string(w).size()).c_str());
    const std::string v = line.substr(std::string(w).size());
    // The chain tests the matched prefix, not the line; "w2s stagger rate" must stay above "w2s
    // stagger", which is also its prefix.
    if (Starts(w, "host ctrl") || Starts(w, "w2s ctrl")) ctrl = v;
    else if (Starts(w, "host Id") || Starts(w, "w2s Id")) id = n;
    else if (Starts(w, "delay do")) delay = n;
    else if (Starts(w, "host refresh")) refresh = n;
    else if (Starts(w, "host cfg")) cfg = static_cast<unsigned>(n);
    else if (Starts(w, "period shifts")) periodShifts = n;
    else if (Starts(w, "man slots")) slots = n;
    else if (Starts(w, "man width")) width = n;
    else if (Starts(w, "w2s awol_max")) awolMax = n;
    else if (Starts(w, "w2s stagger rate")) staggerRate = n;
    else if (Starts(w, "w2s stagger")) stagger = n;
    else if (Starts(w, "w2s cycle")) cycle = n;
    else if (Starts(w, "trip current")) trip = n;
    else if (Starts(w, "trip period")) tripPeriod = n;
    // True even for prefixes that set no field, so those are just logged and answered "ok".
    return true;
  }
  return false;
}

std::string SimMaintenanceHost::Answer(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (silent_.count(line)) return "";
  // The first matching refused prefix logs the line and answers "error" without applying it.
  for (const std::string& r : refused_)
    if (Starts(line, r)) {
      writes_.push_back("refused: " + line);
      return "error\r\n";
    }
  for (const auto& a : kTranscriptAnswers)
    if (line == a[0]) return std::string(a[1]) + "ok\r\n";
  if (Write(line)) return "ok\r\n";
  if (line == "show cfg") return ShowCfg();
  if (line == "delay do") return "Delayed Do = " + std::to_string(delay) + "\r\nok\r\n";
  if (line == "host refresh get") return "Refresh = " + std::to_string(refresh) + "\r\nok\r\n";
  if (line == "show period shifts") return "Period Shifts = " + std::to_string(periodShifts) + "\r\nok\r\n";
  if (line == "show stagger")
    return "stagger=" + std::to_string(stagger) + "\r\nstagger rate=" + std::to_string(staggerRate) + "\r\nok\r\n";
  if (line == "show trip") {
    const std::string t = "trip=" + std::to_string(trip);
    const std::string p = "period=" + std::to_string(tripPeriod);
    // "trip=400 period=120", or split onto two lines.
    return (tripPeriodOwnLine ? t + "\r\n" + p : t + " " + p) + "\r\nok\r\n";
  }
  if (line == "show tvz") {
    std::string r;
    for (const std::string& l : tvz) r += l + "\r\n";
    // Total counts the lines, so an empty list gives "Total=0".
    return r + "Total=" + std::to_string(tvz.size()) + "\r\nok\r\n";
  }
  // Post-increment: the first read gives 10:00:00 and every later one 10:00:01; the count never
  // resets.
  if (line == "show time") return (timeReads_++ == 0 ? "Time=10:00:00" : "Time=10:00:01") + std::string("\r\nok\r\n");
  if (line == "show units") return showUnits + "ok\r\n";
  // substr(5) drops "unit ", so "unit 2" answers "Unit 2 selected".
  if (Starts(line, "unit ")) return "Unit " + line.substr(5) + " selected\r\nok\r\n";
  if (line == "cycle get") return "Host has cycle = " + std::to_string(cycle) + "\r\nok\r\n";
  // Anything unmatched gets no reply, as a silenced line does.
  return "";
}

RuleTable SimMaintenanceHost::Rules() {
  // One rule per command, so the host goes on top of a kind's
  // identification rules and answers only what is its own.
  RuleTable t;
  auto answer = [this](SimUnit&, const std::string& line) { return Answer(line); };
  // The three value-less maintenance commands are also in kWrites, so they get both an exact and a
  // prefix rule.
  for (const char* c : {"show cfg", "delay do", "host refresh get", "show period shifts", "show stagger", "show trip",
                        "show tvz", "show time", "show units", "cycle get", "factory def", "clear drops",
                        "host capture clear"})
    t.AddFunction(c, SimRule::Match::Exact, answer);
  for (const auto& a : kTranscriptAnswers) t.AddFunction(a[0], SimRule::Match::Exact, answer);
  for (const char* w : kWrites) t.AddFunction(w, SimRule::Match::Prefix, answer);
  t.AddFunction("unit ", SimRule::Match::Prefix, answer);
  return t;
}

}  // namespace testsupport
