/*
 * Builds rule tables for the setup dialogs. Reading commands format the current shared settings.
 * Programming commands parse their argument, store it and confirm it. The rules write the shared
 * struct directly, without a lock. One radio table serves both command sets: the get/set style and
 * the first generation's own words. The kind changes only how some arguments are parsed and what
 * is confirmed. busyAnswers lets a test make guarded programming commands answer busy, leaving the
 * settings unchanged, until it runs out. The surveyor table is a smaller frequency and power set
 * with no busy handling.
 */
#include "tests/support/simunit/radio_setup_rules.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

using Kind = SimRadioState::Kind;
constexpr const char* kBusy = "system busy, try again later\r\n";

// Tenths to a volt string: 115 gives "11.5", 70 gives "7.0".
std::string Volts(int tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

// Volts text to rounded tenths: "11.5" gives 115, and "9.97" gives 99.7 + 0.5, truncated to 100.
int TenthsOf(const std::string& text) {
  const double v = std::atof(text.c_str());
  return static_cast<int>(v * 10 + 0.5);
}

// Callers pass the prefix their rule matched, so the line is at least that long.
std::string After(const std::string& line, const std::string& prefix) { return line.substr(prefix.size()); }

}  // namespace

RuleTable RadioSetupRules(std::shared_ptr<SimRadioState> r) {
  RuleTable t;
  // The kind is read once here. Changing r->kind after building the table does not change the
  // netid, battery and fire-level answers.
  const bool v1 = r->kind == Kind::FirstGeneration;
  // Taking a programming command; busy first while the test asks for it.
  auto busy = [r]() { return r->busyAnswers > 0 ? (--r->busyAnswers, true) : false; };
  t.Add("radio down", "Radio Down\r\n");
  t.AddFunction("batt", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    return std::string(r->factoryFirmware ? "!Unknown command\r\n" : "Command: batt\r\ngood = ...\r\n");
  });
  t.AddFunction("set freq ", SimRule::Match::Prefix, [r, busy](SimUnit&, const std::string& line) -> std::string {
    // With knowsFrequency false, every argument is refused before parsing.
    if (!r->knowsFrequency) return "!Unknown command\r\n";
    const uint32_t f = static_cast<uint32_t>(std::strtoul(After(line, "set freq ").c_str(), nullptr, 10));
    // The range is inclusive: rangeMin itself is taken. Because this test runs before busy(), an
    // out-of-range request does not use up a busy answer.
    if (f < r->rangeMin || f > r->rangeMax)
      return "Frequency out of range (" + std::to_string(r->rangeMin) + " - " + std::to_string(r->rangeMax) + ")\r\n";
    if (busy()) return kBusy;
    r->frequency = f;
    return "Frequency set to " + std::to_string(f) + " \r\n";
  });
  t.AddFunction("get freq", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    return "Frequency: " + std::to_string(r->frequency) + "\r\n";
  });
  t.AddFunction("get dbm limit", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    return "dBm Limit: " + std::to_string(r->power) + " Max: " + std::to_string(r->maxPower) + "\r\n";
  });
  t.AddFunction("set dbm limit ", SimRule::Match::Prefix, [r, busy](SimUnit&, const std::string& line) -> std::string {
    if (busy()) return kBusy;
    r->power = std::atoi(After(line, "set dbm limit ").c_str());
    return "dBm limit set to " + std::to_string(r->power) + " \r\n";
  });
  // The first generation's own commands.
  t.AddFunction("show freq", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    // One reply carries both settings, frequency first.
    return "Freq=" + std::to_string(r->frequency) + "\r\ndBm: " + std::to_string(r->power) + "\r\n";
  });
  // The first generation's set commands reply with nothing; the test reads the state instead.
  t.AddFunction("setdbm ", SimRule::Match::Prefix, [r](SimUnit&, const std::string& line) {
    r->power = std::atoi(After(line, "setdbm ").c_str());
    return std::string();
  });
  t.AddFunction("setfreq ", SimRule::Match::Prefix, [r](SimUnit&, const std::string& line) {
    r->frequency = static_cast<uint32_t>(std::strtoul(After(line, "setfreq ").c_str(), nullptr, 10));
    return std::string();
  });
  // These echo-style lines get an empty reply.
  t.AddPrefix("freq=", "");
  t.AddPrefix("dbm =", "");
  t.Add("config now", "Config...\r\nDone\r\n");
  t.Add("saflvl", "saflvl: 0\r\n");
  t.Add("showcom", "Commissioning mode off\r\n");

  t.AddFunction("netid", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    return "Network ID: " + std::to_string(r->netId) + "\r\n";
  });
  // The exact "netid" rule above never sees these, since a bare "netid" has no trailing space. A
  // first-generation radio confirms with "ok"; others stay silent.
  t.AddFunction("netid ", SimRule::Match::Prefix, [r, busy, v1](SimUnit&, const std::string& line) -> std::string {
    if (busy()) return kBusy;
    r->netId = std::atoi(After(line, "netid ").c_str());
    return v1 ? "ok\r\n" : "";
  });
  t.AddFunction("batts", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    char text[32];
    // The four thresholds as hex bytes; the defaults 115, 100, 80 and 70 give "Batts 73645046".
    std::snprintf(text, sizeof text, "Batts %02X%02X%02X%02X\r\n", r->good, r->warn, r->low, r->fail);
    return std::string(text);
  });
  t.AddFunction("batts ", SimRule::Match::Prefix, [r, busy](SimUnit&, const std::string& line) -> std::string {
    if (busy()) return kBusy;
    // The decimal argument packs good in the top byte down to fail in the low byte; "batts
    // 1935953990" sets the defaults. The reply echoes the decimal word.
    const unsigned long w = std::strtoul(After(line, "batts ").c_str(), nullptr, 10);
    r->good = (w >> 24) & 0xFF, r->warn = (w >> 16) & 0xFF, r->low = (w >> 8) & 0xFF, r->fail = w & 0xFF;
    return "batts " + std::to_string(w) + "\r\n";
  });
  // Each threshold name gets a reading rule and a setting rule. field returns a reference into the
  // shared state chosen by name, so both rules reach the same member.
  for (const char* name : {"good", "warn", "low", "fail"}) {
    const std::string n = name;
    auto field = [r, n]() -> int& {
      return n == "good" ? r->good : n == "warn" ? r->warn : n == "low" ? r->low : r->fail;
    };
    t.AddFunction("batt " + n, SimRule::Match::Exact,
                  [field, n](SimUnit&, const std::string&) { return "batt " + n + " = " + Volts(field()) + "\r\n"; });
    t.AddFunction("batt " + n + " ", SimRule::Match::Prefix,
                  [r, field, n, busy, v1](SimUnit&, const std::string& line) -> std::string {
                    if (busy()) return kBusy;
                    const std::string value = After(line, "batt " + n + " ");
                    // A first-generation radio takes tenths as an integer ("batt warn 95"); others
                    // take volts ("batt warn 9.5"). Both give 95.
                    const int tenths = v1 ? std::atoi(value.c_str()) : TenthsOf(value);
                    // The radio refuses a threshold that breaks the order.
                    const int lower = n == "good" ? r->warn : n == "warn" ? r->low : n == "low" ? r->fail : -1;
                    const int upper = n == "fail" ? r->low : n == "low" ? r->warn : n == "warn" ? r->good : 1000;
                    // Each threshold must lie strictly between its neighbours, with -1 below fail
                    // and 1000 above good. With the defaults, warn accepts 81 to 114, and "batt
                    // warn 11.5" (115) is refused.
                    if (tenths <= lower || tenths >= upper) return "!Out of order\r\n";
                    field() = tenths;
                    // Other kinds confirm with the stored value formatted back as volts.
                    return v1 ? std::string("ok\r\n") : "batt " + n + " = " + Volts(tenths) + "\r\n";
                  });
  }
  t.AddFunction("oc test", SimRule::Match::Exact,
                [r](SimUnit&, const std::string&) { return "oc test = " + std::to_string(r->ocTest) + "\r\n"; });
  t.AddFunction("oc test ", SimRule::Match::Prefix, [r, busy](SimUnit&, const std::string& line) -> std::string {
    if (busy()) return kBusy;
    r->ocTest = std::atoi(After(line, "oc test ").c_str());
    return "oc test = " + std::to_string(r->ocTest) + "\r\n";
  });
  t.AddFunction("fire level", SimRule::Match::Exact,
                [r](SimUnit&, const std::string&) { return "fire level = " + Volts(r->fire) + "\r\n"; });
  // Not guarded by busy(); first-generation input is tenths, others volts.
  t.AddFunction("fire level ", SimRule::Match::Prefix, [r, v1](SimUnit&, const std::string& line) {
    const std::string value = After(line, "fire level ");
    r->fire = v1 ? std::atoi(value.c_str()) : TenthsOf(value);
    return std::string(v1 ? "ok\r\n" : "");
  });
  t.AddFunction("di asap", SimRule::Match::Exact,
                [r](SimUnit&, const std::string&) { return "di asap = " + std::to_string(r->diAsap) + "\r\n"; });
  t.AddFunction("di asap ", SimRule::Match::Prefix, [r](SimUnit&, const std::string& line) {
    r->diAsap = std::atoi(After(line, "di asap ").c_str());
    return "di asap = " + std::to_string(r->diAsap) + "\r\n";
  });
  t.AddFunction("rf timeouts", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    // The second figure is whenIdle plus one, so the default 300 reads back as 301.
    return "RF Timeouts (secs): " + std::to_string(r->outputOn) + ", " + std::to_string(r->whenIdle + 1) + "\r\n";
  });
  t.AddFunction("rf timeouts ", SimRule::Match::Prefix, [r](SimUnit&, const std::string& line) {
    // sscanf stores only the numbers it parses. "rf timeouts 20" changes outputOn and leaves
    // whenIdle.
    std::sscanf(line.c_str(), "rf timeouts %d %d", &r->outputOn, &r->whenIdle);
    return "rf timeouts (" + std::to_string(r->outputOn) + ", " + std::to_string(r->whenIdle) + ")\r\n";
  });
  t.AddFunction("rep after", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    return "Report after " + std::to_string(r->repAfter) + " mins\r\n";
  });
  t.AddFunction("rep under", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    return "rate under % = " + std::to_string(r->repUnder) + "\r\n";
  });
  t.AddFunction("rep over", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    return "rate over % = " + std::to_string(r->repOver) + "\r\n";
  });
  t.AddFunction("di over", SimRule::Match::Exact,
                [r](SimUnit&, const std::string&) { return "di over = " + std::to_string(r->diOver) + "\r\n"; });
  t.AddFunction("rep after ", SimRule::Match::Prefix, [r](SimUnit&, const std::string& line) {
    // The argument is divided by 4 with integer division and read back as minutes: "rep after 60"
    // and "rep after 62" both give 15.
    r->repAfter = std::atoi(After(line, "rep after ").c_str()) / 4;
    return std::string();
  });
  t.AddFunction("rep over ", SimRule::Match::Prefix, [r](SimUnit&, const std::string& line) {
    r->repOver = std::atoi(After(line, "rep over ").c_str());
    return std::string();
  });
  t.AddFunction("rep under ", SimRule::Match::Prefix, [r](SimUnit&, const std::string& line) {
    r->repUnder = std::atoi(After(line, "rep under ").c_str());
    return std::string();
  });
  t.AddFunction("di over ", SimRule::Match::Prefix, [r](SimUnit&, const std::string& line) {
    r->diOver = std::atoi(After(line, "di over ").c_str());
    return std::string();
  });
  t.Add("reset", "Command: 'reset'\r\n");
  // The factory tests.
  t.Add("radio up", "Radio Up\r\n");
  t.Add("radio tx", "Radio Up TX\r\n");
  t.AddFunction("radio rx 2880", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    std::string reply = "RX UART Mode\r\n";
    // Twenty identical lines, each a TAB and then rxByte.
    for (int i = 0; i < 20; ++i) reply += "rx\t" + r->rxByte + "\r\n";
    return reply;
  });
  return t;
}

// The same frequency and power rules as the radio, without busy answers or a kind.
RuleTable SurveyorSetupRules(std::shared_ptr<SimSurveyorState> s) {
  RuleTable t;
  t.AddFunction("set freq ", SimRule::Match::Prefix, [s](SimUnit&, const std::string& line) -> std::string {
    if (!s->knowsFrequency) return "!Unknown command\r\n";
    const uint32_t f = static_cast<uint32_t>(std::strtoul(After(line, "set freq ").c_str(), nullptr, 10));
    if (f < s->rangeMin || f > s->rangeMax)
      return "Frequency out of range (" + std::to_string(s->rangeMin) + " - " + std::to_string(s->rangeMax) + ")\r\n";
    s->frequency = f;
    return "Frequency set to " + std::to_string(f) + " \r\n";
  });
  t.AddFunction("get freq", SimRule::Match::Exact, [s](SimUnit&, const std::string&) {
    return "Frequency: " + std::to_string(s->frequency) + "\r\n";
  });
  t.AddFunction("get dbm limit", SimRule::Match::Exact, [s](SimUnit&, const std::string&) {
    return "dBm Limit: " + std::to_string(s->power) + " Max: " + std::to_string(s->maxPower) + "\r\n";
  });
  t.AddFunction("set dbm limit ", SimRule::Match::Prefix, [s](SimUnit&, const std::string& line) {
    s->power = std::atoi(After(line, "set dbm limit ").c_str());
    return "dBm limit set to " + std::to_string(s->power) + " \r\n";
  });
  t.Add("reset", "Command: 'reset'\r\n");
  return t;
}

}  // namespace testsupport
