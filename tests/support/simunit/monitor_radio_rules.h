#pragma once
// A radio and a surveyor as the single-unit monitors talk to them. The
// state is shared, so a test changes what the unit reports while it runs.
//
//   auto radio = std::make_shared<testsupport::SimMonitorRadio>();
//   radio->cards[2] = "7530000000001234";
//   testsupport::SimUnit unit(testsupport::SimDialect::Radio().With(testsupport::MonitorRadioRules(radio)));
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

struct SimMonitorRadio {
  enum class Kind { Remote, Base, Dcp };
  Kind kind = Kind::Remote;
  std::mutex mutex;  // the test changes the readings while the unit answers
  // Card ESNs by slot; "" answers "not present".
  std::vector<std::string> cards = std::vector<std::string>(8);
  // A base's allowed units (id, ESN) and how many "Waiting for RTC" lines come first.
  std::vector<std::pair<int, std::string>> units;
  int rtcWaits = 0;
  // Route rows as the base lists them ("%02X < M : 01 FF ..."); rows not
  // given are unused ('?').
  std::vector<std::string> routeRows;
  int cycle = 8;
  std::vector<std::string> dins, douts, ains;
  std::string vbatt = "Vbatt = 12.45V, 00";
  std::string rssi = "RSSI: -87";
  std::string temp = "Temperature: 25.57 [T{1}(0)(1)]";
};

RuleTable MonitorRadioRules(std::shared_ptr<SimMonitorRadio> radio);

// A surveyor under the monitor: answers "rssi" with a round of samples and
// a recommended threshold (an empty round is a lone "RSSI: 0"), "cs monitor" with test lines,
// "ber test %d" with one result line per level down to 0 dBm (or a time-out).
struct SimMonitorSurveyor {
  std::mutex mutex;
  std::vector<int> samples = {-120, -117, -99, -144, -150};
  int emptyRounds = 0;  // "rssi" answers with only the ending 0 this many times first
  int recommended = -97;
  bool csRefused = false;
  // The carrier-sense monitor: started by "cs monitor <dBm>", each bare
  // "cs monitor" then reports 5 s more with 0.3 s and 2 pulses more.
  bool csRunning = false;
  int csLevel = 0, csSeconds = 0, csTenths = 0, csPulses = 0;
  bool berTimesOut = false;
  int berErrors = 0;
  int dbmLimit = 10, maximum = 27;
  std::string firmware = "v2.20";
};

RuleTable MonitorSurveyorRules(std::shared_ptr<SimMonitorSurveyor> surveyor);

// What a surveyor answers to "ver": it is a remote radio run in surveyor
// mode, so its version line names it a Remote (a line naming neither Base,
// DCP nor Remote is a device the program refuses).
inline constexpr const char* kSurveyorVersionLine = "Version: v2.20 b100 Remote (1 Jan 2019)";

}  // namespace testsupport
