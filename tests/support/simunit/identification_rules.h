#pragma once
// What each kind of unit answers when the main program asks who it is.
// Each function gives the rules a test adds on top of the device's table.
#include <string>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

struct HostIdentity {
  std::string esn = "0769000000004321";
  std::string version = "v3.10";
  std::string ctrl = "mbs";
  std::string checkLine = "check 1.0.0";  // "" sends none
  std::string cfgLine;                    // e.g. "cfg=4"; "" sends none
  std::string cards = "Cards 788 771";
  std::string alive = "alive 12.0";
};
// A Tavix radio host (v1 or v3): "show esn", "show cfg" with its banner,
// "show status", "show ps cards", "mbs show", "ivc show", "host cfg = n".
RuleTable RadioHostIdentRules(const HostIdentity& host = {});
// A two-wire host: the "Corvane 2-Wire Host" banner and "show cards".
RuleTable TwoWireHostIdentRules(const HostIdentity& host = {});
// The same for a host of `version` in control mode `ctrl` that sends no check
// line, as the main dialog's tests meet one.
RuleTable TwoWireHostIdentRules(const std::string& version, const std::string& ctrl = "mbs");

// A radio of a v3 system: "ver" and "esn 0".
RuleTable RadioIdentRules(const std::string& versionLine = "Version: v3.12.5 b2051 Remote (12 May 2019)",
                          const std::string& esn = "0753000000001111");

// A two-wire RTU: "id" answers the identification line and "ok".
RuleTable TwoWireRtuIdentRules(const std::string& idLine = "ID 797 2.04");
// An RTU identified by its id line (an RTUx8 sends no "ok" after it) that
// answers "cfg" with `cfgReply` and takes every setting of its setup.
RuleTable TwoWireRtuSetupRules(const std::string& idLine, bool okAfterId, const std::string& cfgReply);

// A Kestrum unit: "show cfg" answers "Version <word>".
// The time and date lines a Kestrum unit sends after its version: the
// program's clock.
std::string KestrumClockLines();
RuleTable KestrumIdentRules(const std::string& version = "K2.04");

}  // namespace testsupport
