/*
 * Builds rule tables that make a simulated unit answer monitor commands from a radio or surveyor
 * state shared with the test. Each stateful rule keeps its own copy of the shared_ptr and locks
 * the state's mutex before touching it, so a test thread can change readings while the unit
 * replies. The radio rules only read the state. The surveyor rules also use it up or advance it:
 * empty rounds, carrier-sense totals. So repeated commands give changing answers.
 */
#include "tests/support/simunit/monitor_radio_rules.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

// Puts CRLF after every line. An empty vector yields an empty string, so the reply is just "Ok".
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Two uppercase hex digits of the low byte; 8 gives "08" and 264 gives "08" too. The 4-byte buffer
// holds both digits plus the terminator.
std::string Hex2(int v) {
  char b[4];
  std::snprintf(b, sizeof b, "%02X", v & 0xFF);
  return b;
}

}  // namespace

RuleTable MonitorRadioRules(std::shared_ptr<SimMonitorRadio> r) {
  RuleTable t;
  t.AddFunction("esn ", SimRule::Match::Prefix, [r](SimUnit&, const std::string& line) {
    std::lock_guard<std::mutex> lock(r->mutex);
    // atoi reads the text after "esn "; a non-number parses as 0, so "esn x" asks for slot 0.
    const int slot = std::atoi(line.c_str() + 4);
    if (slot < 0 || slot >= static_cast<int>(r->cards.size()) || r->cards[static_cast<std::size_t>(slot)].empty())
      return "Card " + std::to_string(slot) + "  not present\r\n";
    return "ESN #" + std::to_string(slot) + " = " + r->cards[static_cast<std::size_t>(slot)] + "\r\n";
  });
  t.AddFunction("show units", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> lock(r->mutex);
    std::string out = "Command: show units\r\n";
    // The rtcWaits lines come before the unit list, as many as the test set.
    for (int i = 0; i < r->rtcWaits; ++i) out += "Waiting for RTC\r\n";
    for (const auto& [id, esn] : r->units) out += std::to_string(id) + ": " + esn + "\r\n";
    return out + "Total Units " + std::to_string(r->units.size()) + "\r\nOk\r\n";
  });
  t.AddFunction("show route", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> lock(r->mutex);
    std::string out = "Command: show route\r\n";
    // Thirty-two rows, one per slot 0, 8, ..., 248, each keyed by its slot in hex.
    for (int slot = 0; slot < 256; slot += 8) {
      std::string row;
      for (const auto& given : r->routeRows)
        if (given.rfind(Hex2(slot), 0) == 0) row = given;
      // A slot with no given row is listed as e.g. "18 < ? :".
      out += (row.empty() ? Hex2(slot) + " < ? :" : row) + "\r\n";
    }
    return out + "Total Routes\r\nOk\r\n";
  });
  t.AddFunction("cycle", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> lock(r->mutex);
    return "Network cycle = " + std::to_string(r->cycle) + "\r\nOk\r\n";
  });
  // Makes a rule from a pointer to a vector member, so dins and douts share one body.
  auto io = [r](std::vector<std::string> SimMonitorRadio::*lines) {
    return [r, lines](SimUnit&, const std::string&) {
      std::lock_guard<std::mutex> lock(r->mutex);
      return Lines((*r).*lines) + "Ok\r\n";
    };
  };
  t.AddFunction("dins", SimRule::Match::Exact, io(&SimMonitorRadio::dins));
  t.AddFunction("douts", SimRule::Match::Exact, io(&SimMonitorRadio::douts));
  t.AddFunction("ains", SimRule::Match::Exact, [r](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> lock(r->mutex);
    // Only a Dcp kind has analog inputs; other kinds get "Unknown Command" with no Ok line.
    if (r->kind != SimMonitorRadio::Kind::Dcp) return std::string("Unknown Command\r\n");
    return Lines(r->ains) + "Ok\r\n";
  });
  // The same pattern for single reading strings: the stored text, then CRLF and Ok.
  auto reading = [r](std::string SimMonitorRadio::*text) {
    return [r, text](SimUnit&, const std::string&) {
      std::lock_guard<std::mutex> lock(r->mutex);
      return (*r).*text + "\r\nOk\r\n";
    };
  };
  t.AddFunction("vbatt", SimRule::Match::Exact, reading(&SimMonitorRadio::vbatt));
  t.AddFunction("rssi", SimRule::Match::Exact, reading(&SimMonitorRadio::rssi));
  t.AddFunction("temp", SimRule::Match::Exact, reading(&SimMonitorRadio::temp));
  t.Add("reset", "Resetting\r\n");
  // Output switching is accepted without changing any state.
  t.AddPrefix("do set ", "Ok\r\n");
  t.AddPrefix("do clr ", "Ok\r\n");
  return t;
}

RuleTable MonitorSurveyorRules(std::shared_ptr<SimMonitorSurveyor> s) {
  RuleTable t;
  t.AddFunction("rssi", SimRule::Match::Exact, [s](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> lock(s->mutex);
    std::string out;
    // Each "rssi" while emptyRounds is above zero uses one up, so emptyRounds 2 gives two lone
    // zeros before the samples.
    if (s->emptyRounds > 0) {
      --s->emptyRounds;
      return std::string("RSSI: 0\r\n");
    }
    for (int v : s->samples) out += "RSSI: " + std::to_string(v) + "\r\n";
    // The threshold closes a round with samples; a 0 alone is an empty round
    // (it would clear the samples before the threshold adds them up).
    return out + "Recommended CS threshold: " + std::to_string(s->recommended) + "\r\n";
  });
  // One prefix rule serves three forms. The two exact texts are tested first, and anything else
  // beginning "cs monitor" starts the monitor.
  t.AddFunction("cs monitor", SimRule::Match::Prefix, [s](SimUnit&, const std::string& line) {
    std::lock_guard<std::mutex> lock(s->mutex);
    if (line == "cs monitor disable") {
      s->csRunning = false;
      return std::string("CS Disabled\r\n");
    }
    if (line == "cs monitor") {
      // The running monitor's next test line; nothing to say otherwise.
      if (!s->csRunning) return std::string();
      // Worked: the first bare call after a start reports 5 s, 0.3 s and 2 pulses; the fourth
      // reports 20 s, 1.2 s and 8. Starting or disabling does not reset these totals.
      s->csSeconds += 5;
      s->csTenths += 3;
      s->csPulses += 2;
      char b[120];
      std::snprintf(b, sizeof b, "Test Duration %d @ %d dBm, CS Duration %d.%d secs, Pulses %d\r\n", s->csSeconds,
                    s->csLevel, s->csTenths / 10, s->csTenths % 10, s->csPulses);
      return std::string(b);
    }
    // A refused start leaves csRunning as it was.
    if (s->csRefused) return std::string("CS Level too high\r\n");
    s->csRunning = true;
    // The level follows the 11 characters of "cs monitor "; "cs monitor -90" sets -90.
    s->csLevel = std::atoi(line.c_str() + 11);
    return "CS Active, threshold " + std::to_string(s->csLevel) + "\r\n";
  });
  t.AddFunction("ber test ", SimRule::Match::Prefix, [s](SimUnit&, const std::string& line) {
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->berTimesOut) return std::string("BER Test Timed Out\r\n");
    std::string out;
    // "ber test 2" gives lines for 2, 1 and 0, with errors at -62/-64, -61/-63 and -60/-62 dBm. A
    // negative start gives only the end line.
    for (int level = std::atoi(line.c_str() + 9); level >= 0; --level) {
      char b[160];
      std::snprintf(b, sizeof b, "BER Test @ %d dBm. %d errors @ -%d dBm, %d errors @ -%d dBm\r\n", level, s->berErrors,
                    60 + level, s->berErrors, 62 + level);
      out += b;
    }
    return out + "BER Test Ended\r\n";
  });
  t.AddFunction("temp", SimRule::Match::Exact, [s](SimUnit&, const std::string&) {
    // Reads no state, so it takes no lock.
    return std::string("Temperature: 21.46 [T{1}(0)(1)]\r\n");
  });
  t.Add("vbatt", "Vbatt = 6.125V\r\n");
  t.Add("esn 0", "ESN #0 = 8260000000000042\r\n");
  t.Add("get freq", "Frequency: 434750000\r\n");
  t.AddFunction("get dbm limit", SimRule::Match::Exact, [s](SimUnit&, const std::string&) {
    std::lock_guard<std::mutex> lock(s->mutex);
    return "dBm Limit: " + std::to_string(s->dbmLimit) + " Max: " + std::to_string(s->maximum) + "\r\n";
  });
  t.Add("reset", "Welcome to the Tavix Surveyor\r\n");
  return t;
}

}  // namespace testsupport
