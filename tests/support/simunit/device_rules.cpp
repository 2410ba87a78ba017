/*
 * Builds the scripted rule tables a simulated unit answers with, one function per kind of unit.
 * Each rule is either a fixed reply to an exact or prefix match, or a function that works the
 * reply out from the unit and the received line when it arrives. Host tables answer the greeting,
 * the clock queries and the commands that quiet the unit; the modem table switches the unit's echo
 * as the dialling goes. RulesForDevice leaves the choice of table to the device type's dialect.
 */
#include "tests/support/simunit/sim_unit.h"

#include <cstdio>

#include "platform/clock.h"
#include "tests/support/simunit/sim_dialect.h"

namespace testsupport {

// Any `what` other than "Date" gives the "Time=" form; tm_year counts from 1900 and tm_mon from 0,
// so tm_mon 0 prints as "01".
std::string HostClockReply(const std::string& what, std::time_t when) {
  const std::tm t = platform::LocalTime(when);
  char text[64];
  if (what == "Date")
    std::snprintf(text, sizeof text, "Date=%04d/%02d/%02d\r\nok\r\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  else
    std::snprintf(text, sizeof text, "Time=%02d:%02d:%02d\r\nok\r\n", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

RuleTable HostRules() {
  RuleTable t;
  t.Add("hello", "Terminal Ready\r\nok\r\n");
  // A host's clock agrees with the program's (fake or real), so connecting
  // asks nothing about it; a test sets another clock over this.
  t.AddFunction("show date", SimRule::Match::Exact, [](SimUnit&, const std::string&) {
    // The clock is read when the line arrives, not when the table is built, so a clock a test sets
    // later still shows in the reply.
    return HostClockReply("Date", platform::GetClock().Now());
  });
  t.AddFunction("show time", SimRule::Match::Exact, [](SimUnit&, const std::string&) {
    return HostClockReply("Time", platform::GetClock().Now());
  });
  // Each quieting command is acknowledged with a bare "ok".
  for (const char* quiet : {"host monitor = 0", "host dbg = 0", "host comms = 0", "host unsol = 0", "debug set 0",
                            "quiet"})
    t.Add(quiet, "ok\r\n");
  return t;
}

// Greets like the host above but has no clock rules and quiets a different set of subsystems.
RuleTable TwoWireHostRules() {
  RuleTable t;
  t.Add("hello", "Terminal Ready\r\nok\r\n");
  for (const char* quiet : {"w2s unsol = 0", "w2s dbg = 0", "man dbg = 0", "mbs dbg = 0", "ivc dbg = 0",
                            "elgal dbg = 0", "pid dbg 0", "per dbg 0", "ps dbg 0", "quiet"})
    t.Add(quiet, "ok\r\n");
  return t;
}

RuleTable TwoWireRtuRules() {
  RuleTable t;
  t.Add("q00", "ok\r\n");
  t.Add("hi", "??\r\n");
  return t;
}

RuleTable RadioRules() {
  RuleTable t;
  t.Add("hello", "Hello\r\n");
  t.Add("free", "Free: 12034\r\n");
  // The radio gives an empty reply to these, so nothing comes back for them.
  for (const char* quiet : {"debug 0", "unsol 0", "timestamp 0"}) t.Add(quiet, "");
  return t;
}

RuleTable ModemRules(const std::string& dialReply) {
  RuleTable t;
  // "at...e0..." turns the modem's echo off from the next command on.
  t.AddFunction("at", SimRule::Match::Prefix, [](SimUnit& unit, const std::string& line) {
    if (line.find("e0") != std::string::npos) unit.SetEcho(false);
    return std::string("\r\nOK\r\n");
  });
  // Once connected, the far unit echoes what the PC types.
  t.AddFunction("atdt", SimRule::Match::Prefix, [dialReply](SimUnit& unit, const std::string&) {
    // rfind at position 0 tests that the dial reply starts with "CONNECT"; only a connect turns
    // echo on, and an empty dialReply leaves the dial unanswered.
    if (dialReply.rfind("CONNECT", 0) == 0) unit.SetEcho(true);
    return dialReply.empty() ? std::string() : "\r\n" + dialReply + "\r\n";
  });
  t.Add("ath", "\r\nOK\r\n");
  return t;
}

RuleTable RulesForDevice(devicelink::DeviceType deviceType) { return SimDialect::For(deviceType).Rules(); }

}  // namespace testsupport
