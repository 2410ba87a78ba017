/*
 * Builds the rule tables for the host actions: a restart whose banner follows the second reset
 * command, clearing the capture, and a radio's digital-output listing put together from the test's
 * lines.
 */
#include "tests/support/simunit/host_action_rules.h"

#include <memory>

namespace testsupport {

RuleTable HostRestartRules(const std::string& banner) {
  RuleTable t;
  t.Add("sr = 0", "ok\r\n");
  for (const char* reset : {"reset save", "reset now"}) {
    // Each reset command has its own counter, shared by every copy of the lambda, so only its
    // second use sends the banner; the first and any after the second get an empty reply.
    auto seen = std::make_shared<int>(0);
    t.AddFunction(reset, SimRule::Match::Exact,
                  [seen, banner](SimUnit&, const std::string&) { return ++*seen == 2 ? banner : std::string(); });
  }
  return t;
}

std::string RadioHostBanner(const std::string& version, const std::string& esn) {
  return "769 Tavix Radio Host " + version + " sim_769\r\nESN = " + esn + "\r\n";
}

RuleTable CaptureClearRules() {
  RuleTable t;
  t.Add("host capture clear", "ok\r\n");
  return t;
}

RuleTable RadioOutputRules(const std::vector<std::string>& outputLines) {
  std::string reply;
  for (const std::string& line : outputLines) reply += line + "\r\n";
  // Two output lines, for example, end the reply with "Total Douts 2".
  reply += "Total Douts " + std::to_string(outputLines.size()) + "\r\n";
  RuleTable t;
  t.Add("douts", reply);
  return t;
}

}  // namespace testsupport
