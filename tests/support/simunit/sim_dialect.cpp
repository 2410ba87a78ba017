/*
 * Builds the simulated unit's dialects: each named kind starts from its own rule table, For picks
 * a kind from a device type, and every setter returns the dialect itself so a test can chain them.
 * Rules added through Answer, AnswerPrefix, AnswerWith or With all land in the one table the
 * dialect carries, in call order.
 */
#include "tests/support/simunit/sim_dialect.h"

namespace testsupport {

SimDialect SimDialect::Host() { return SimDialect(HostRules()); }
SimDialect SimDialect::TwoWireHost() { return SimDialect(TwoWireHostRules()); }
SimDialect SimDialect::TwoWireRtu() { return SimDialect(TwoWireRtuRules()); }
// Only the radio kind sets a prompt; the others keep the empty default.
SimDialect SimDialect::Radio() { return SimDialect(RadioRules()).Prompt(kRadioPrompt); }
SimDialect SimDialect::Modem(const std::string& dialReply) { return SimDialect(ModemRules(dialReply)); }

SimDialect SimDialect::For(devicelink::DeviceType type) {
  // Radio types are tested before the switch, so they never reach it; any type the switch does not
  // name gets the host dialect.
  if (devicelink::IsRadio(type)) return Radio();
  switch (type) {
    case devicelink::DeviceType::TwoWireHost: return TwoWireHost();
    case devicelink::DeviceType::TwoWireRtu: return TwoWireRtu();
    default: return Host();
  }
}

SimDialect& SimDialect::Prompt(const std::string& prompt) {
  prompt_ = prompt;
  return *this;
}

SimDialect& SimDialect::Echo(bool on) {
  echo_ = on;
  return *this;
}

SimDialect& SimDialect::CrEcho(const std::string& text) {
  crEcho_ = text;
  return *this;
}

SimDialect& SimDialect::AtBaud(uint32_t baud) {
  baud_ = baud;
  return *this;
}

SimDialect& SimDialect::UnknownReply(const std::string& reply) {
  unknownReply_ = reply;
  return *this;
}

SimDialect& SimDialect::Answer(const std::string& command, const std::string& reply) {
  rules_.Add(command, reply);
  return *this;
}

SimDialect& SimDialect::AnswerPrefix(const std::string& prefix, const std::string& reply) {
  rules_.AddPrefix(prefix, reply);
  return *this;
}

SimDialect& SimDialect::AnswerWith(const std::string& command, SimRule::Match match,
                                   std::function<std::string(SimUnit&, const std::string&)> respond) {
  rules_.AddFunction(command, match, std::move(respond));
  return *this;
}

SimDialect& SimDialect::With(const RuleTable& rules) {
  rules_.Merge(rules);
  return *this;
}

}  // namespace testsupport
