#pragma once
// A host as its maintenance dialogs see it: a radio host v1 or v3 or a
// two-wire host with its control mode, id, system settings, two-wire line
// settings and archives, answering "show cfg" in its own form, the setting
// reads and every write and maintenance command with "ok" (kept, so a
// later read shows them), and the fixed command list of a host transcript
// with a "show time" that changes once.
//
//   testsupport::SimMaintenanceHost host(SimMaintenanceHost::Kind::TwoWire, "1.52");
//   testsupport::SimUnit unit(SimDialect::TwoWireHost().With(host.Rules()));
//
// The unit's thread calls the host: the host must outlive the unit.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

class SimMaintenanceHost {
public:
  enum class Kind { RadioV1, RadioV3, TwoWire };
  SimMaintenanceHost(Kind kind, const std::string& version);

  // State the host reports (and writes change).
  int id = 5;
  std::string ctrl = "Mbs";   // the word after "ctrl="
  int delay = 0;              // "Delayed Do ="
  int refresh = 30;           // "Refresh ="
  unsigned cfg = 0x0006;      // "cfg XXXX"
  bool cfgDecimal = false;    // "cfg=<n>" instead
  std::vector<std::string> cfgExtraLines;  // after "cfg" (a v3 host's "check" line)
  int periodShifts = 3;
  int cycle = 40, slots = 64, width = 82, awolMax = 5, stagger = 1, staggerRate = 20, trip = 400, tripPeriod = 120;
  bool tripPeriodOwnLine = false;     // "period=" on a line of its own
  std::vector<std::string> tvz;       // "show tvz" lines before "Total="
  std::string showUnits;              // "show units" reply before "ok" (lines CR LF)

  // A command (exact, or the start of a write such as "w2s ctrl") answered
  // with "error" instead of "ok"; a read answered with nothing.
  void Refuse(const std::string& command);
  void Silence(const std::string& command);
  // What the writes did, in order.
  std::vector<std::string> Writes() const;
  std::string Banner() const;

  RuleTable Rules();

private:
  std::string Answer(const std::string& line);
  std::string ShowCfg() const;
  bool Write(const std::string& line);

  mutable std::mutex mutex_;
  Kind kind_;
  std::string version_;
  int timeReads_ = 0;
  std::set<std::string> refused_, silent_;
  std::vector<std::string> writes_;
};

}  // namespace testsupport
