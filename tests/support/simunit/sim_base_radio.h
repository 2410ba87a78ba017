#pragma once
// A base radio on the line, as a route-table run sees it: clearing its
// units, its two-step reset with the start-up banner, the replies to the
// route file's add, route, wakeup and cycle lines, and "show cfg" with its
// state word. Use with SimDialect::Radio().With(BaseRadioRules(...)).
#include <memory>
#include <string>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

struct BaseRadioScript {
  std::string version = "v2.60";
  // What "show cfg" says after "check." (the state word and pending count).
  std::string state = "0000 0,";
  // The reset line asks again only this often before the base restarts.
  bool confirmReset = true;
};

RuleTable BaseRadioRules(const BaseRadioScript& script = {});

}  // namespace testsupport
