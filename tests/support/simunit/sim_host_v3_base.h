#pragma once
// The base radio behind a simulated Host v3 (on top of SimHostV3Monitor):
// "show cfg" with the base's state word (0x100 no base, 0x200 loading
// routes) and a pending count, "show units" listing the base in net 1 and
// the route table in net 2 as the route tasks filled it, and the loading
// lines ("RX 72." ...) the host prints once asked to relay them.
//
//   testsupport::SimHostV3Monitor host;
//   testsupport::SimHostV3Base base(host);
//   host.Attach(unit);
//   base.Attach(unit);  // after the monitor: its rules win
//
// A host the main dialog identifies first keeps its identification's
// answers: AnswerIdentification(RadioHostIdentRules(identity)) before Attach.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/simunit/sim_host_v3_monitor.h"

namespace testsupport {

class SimHostV3Base {
public:
  explicit SimHostV3Base(SimHostV3Monitor& host) : host_(host) {}

  // The base's "Net   1" line values.
  void SetBase(const std::string& firmware, int unit = 1, int state = 129);
  // Lines put before the base's line (a unit at state 77, say).
  void SetLeadingUnitLines(const std::string& lines);
  // The state words (and the text after them) "show cfg" answers in turn;
  // the last one stays.
  void SetStates(const std::vector<std::string>& states);
  // Printed after "host comms = 1" while loading.
  void SetLoadingLines(const std::string& lines);
  // Changes to the route table as the base reports it: a unit no route
  // line named, and a routed unit left out.
  void AddRogue(int unit) { rogue_.push_back(unit); }
  void Drop(int unit) { dropped_.push_back(unit); }
  // The whole "show units" reply instead of the one built from the tasks.
  void SetUnitsReply(const std::string& reply);
  // The host's own answers from its identification rules: the lines the
  // monitor's listings would otherwise answer "Bad command" to ("show esn",
  // "show status" ...), and the banner its "show cfg" prints before the
  // base's check line ("check 1.<state>"). The host has one check line,
  // the base's: the rules must carry none of their own (an empty
  // `checkLine`).
  void AnswerIdentification(RuleTable identification);

  int StatesRead() const;
  // The text tasks the host received: word, argument and target code.
  struct TextTask {
    std::string word;
    std::string argument;
    int target = 0;
  };
  std::vector<TextTask> TextTasks() const;

  void Attach(SimUnit& unit);

private:
  std::string ShowCfg();
  std::string ShowUnits() const;

  SimHostV3Monitor& host_;
  mutable std::mutex mutex_;
  std::string firmware_ = "2.60";
  int unit_ = 1;
  int state_ = 129;
  std::string leading_;
  std::deque<std::string> states_{"0000 0,"};
  std::string loading_;
  std::vector<int> rogue_;
  std::vector<int> dropped_;
  std::string unitsReply_;
  std::string banner_;
  int statesRead_ = 0;
};

}  // namespace testsupport
