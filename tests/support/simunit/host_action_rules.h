#pragma once
// What a host answers to the main dialog's host actions: restarting (the
// second of the two reset commands brings the banner back, as a host that
// reboots does), clearing the restart counter and the capture; and a DCP
// radio's list of digital outputs.
#include <string>
#include <vector>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

// `banner` is sent after the second "reset save" or "reset now"; "" keeps
// the host silent after a reset.
RuleTable HostRestartRules(const std::string& banner);
// The banner of a radio host: "769 Tavix Radio Host <version> sim_769" and
// its "ESN = " line.
std::string RadioHostBanner(const std::string& version = "v3.22", const std::string& esn = "0769000000004321");
// "host capture clear" answered with "ok".
RuleTable CaptureClearRules();
// "douts" answered with one "Dout <c> ..." line per output and the total.
RuleTable RadioOutputRules(const std::vector<std::string>& outputLines);

}  // namespace testsupport
