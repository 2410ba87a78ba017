#pragma once
// A kind of device as the simulated unit speaks it: whether and how it
// echoes, its prompt, the line speed it answers at, what it says to a line
// it does not know, and its command rules. A test declares one in a few
// lines and hands it to the unit:
//
//   testsupport::SimUnit unit(testsupport::SimDialect::Radio()
//                                 .AtBaud(38400)
//                                 .Answer("ver", "Version: v3.12.5 b2051 Remote (12 May 2019)\r\n"));
//
// The device issues add their commands to the kind's table in
// device_rules.cpp (or answer them in the test, as above).
#include <cstdint>
#include <functional>
#include <string>

#include "devicelink/dialect.h"
#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

class SimDialect {
public:
  explicit SimDialect(RuleTable rules = {}) : rules_(std::move(rules)) {}

  // The kinds of device, each with its table of device_rules.cpp.
  static SimDialect Host();         // Tavix hosts and Kestrum
  static SimDialect TwoWireHost();
  static SimDialect TwoWireRtu();
  static SimDialect Radio();        // with the radios' prompt
  static SimDialect Modem(const std::string& dialReply = "CONNECT 9600");
  static SimDialect For(devicelink::DeviceType type);

  SimDialect& Prompt(const std::string& prompt);
  SimDialect& Echo(bool on);
  SimDialect& CrEcho(const std::string& text);
  // Answers only at this line speed (noise at any other); 0 any speed.
  SimDialect& AtBaud(uint32_t baud);
  SimDialect& UnknownReply(const std::string& reply);
  // Rules on top of the kind's (later rules win).
  SimDialect& Answer(const std::string& command, const std::string& reply);
  SimDialect& AnswerPrefix(const std::string& prefix, const std::string& reply);
  SimDialect& AnswerWith(const std::string& command, SimRule::Match match,
                         std::function<std::string(SimUnit&, const std::string&)> respond);
  SimDialect& With(const RuleTable& rules);

  const RuleTable& Rules() const { return rules_; }
  bool EchoOn() const { return echo_; }
  const std::string& CrEchoText() const { return crEcho_; }
  const std::string& PromptText() const { return prompt_; }
  uint32_t Baud() const { return baud_; }
  const std::string& Unknown() const { return unknownReply_; }

private:
  RuleTable rules_;
  bool echo_ = true;
  std::string crEcho_ = "\r\n";
  std::string prompt_;
  uint32_t baud_ = 0;
  std::string unknownReply_;
};

}  // namespace testsupport
