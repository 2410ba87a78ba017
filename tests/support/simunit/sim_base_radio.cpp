#include "tests/support/simunit/sim_base_radio.h"

namespace testsupport {

RuleTable BaseRadioRules(const BaseRadioScript& script) {
  RuleTable t;
  t.Add("clear units", "All units cleared on next reboot\r\n");
  // The first "reset" asks for confirmation, the second restarts the base:
  // its banner, then the watchdog line that ends the start-up.
  auto armed = std::make_shared<bool>(false);
  const std::string version = script.version;
  const bool confirm = script.confirmReset;
  t.AddFunction("reset", SimRule::Match::Exact, [armed, version, confirm](SimUnit&, const std::string&) {
    if (confirm && !*armed) {
      *armed = true;
      return std::string("Type 'reset' again to restart\r\n");
    }
    *armed = false;
    return "\r\nOstrana Base Radio " + version + "\r\nRoute table loaded\r\nSuicide timer armed\r\n";
  });
  t.AddFunction("add unit ", SimRule::Match::Prefix, [](SimUnit&, const std::string& line) {
    return "Unit " + line.substr(9) + " added with ID 1\r\n";
  });
  t.AddPrefix("route unit ", "Unit Routed\r\nBucket 1 of 32\r\n");
  t.AddPrefix("wakeup ", "Wakeup Enabled\r\n");
  t.AddPrefix("cycle ", "Cycle Length 8 s\r\n");
  t.Add("show cfg", "Base " + script.version + " check." + script.state + " ok\r\n");
  return t;
}

}  // namespace testsupport
