/*
 * Builds the identification rule tables for each kind of unit. Host tables start from the plain
 * host or two-wire host table, merge the answers both kinds of host share, then add their own
 * "show cfg" banner and card listing; the radio, RTU and Kestrum tables extend their own base
 * tables. Optional HostIdentity fields pass through Line, so an empty field sends no line.
 */
#include "tests/support/simunit/identification_rules.h"

#include <cstdio>

#include "platform/clock.h"

namespace testsupport {

namespace {

// An empty text gives nothing at all rather than a bare "\r\n", which is how a HostIdentity field
// set to "" sends no line.
std::string Line(const std::string& text) { return text.empty() ? std::string() : text + "\r\n"; }

// The answers radio and two-wire hosts share; "host cfg = " is a prefix rule, so any value is
// acknowledged.
RuleTable HostCommon(const HostIdentity& h) {
  RuleTable t;
  t.Add("host unsol=0", "ok\r\n");
  t.Add("host pc=1", "ok\r\n");
  t.Add("show esn", "ESN = " + h.esn + "\r\nok\r\n");
  t.Add("show status", Line(h.alive) + "ok\r\n");
  t.Add("mbs show", "speed=19\r\nparity=EVEN\r\nok\r\n");
  t.Add("ivc show", "control MUX\r\nmux on\r\nMux ver 1.02 ESN = 0837000000000042\r\nok\r\n");
  t.AddPrefix("host cfg = ", "ok\r\n");
  return t;
}

}  // namespace

RuleTable RadioHostIdentRules(const HostIdentity& h) {
  RuleTable t = HostRules();
  t.Merge(HostCommon(h));
  // The banner line, the id and control line, the optional check and cfg lines, then "ok", in that
  // order.
  t.Add("show cfg", "769 Tavix Radio Host " + h.version + "\r\nId=1 net=2 ctrl=" + h.ctrl + "\r\n" +
                        Line(h.checkLine) + Line(h.cfgLine) + "ok\r\n");
  t.Add("show ps cards", Line(h.cards) + "ok\r\n");
  return t;
}

RuleTable TwoWireHostIdentRules(const HostIdentity& h) {
  RuleTable t = TwoWireHostRules();
  t.Merge(HostCommon(h));
  t.Add("show cfg", "Corvane 2-Wire Host " + h.version + "\r\nId=1 ctrl=" + h.ctrl + "\r\ncycle=40\r\n" +
                        Line(h.checkLine) + Line(h.cfgLine) + "ok\r\n");
  t.Add("show cards", Line(h.cards) + "ok\r\n");
  return t;
}

// Only checkLine is cleared; every other field keeps HostIdentity's default.
RuleTable TwoWireHostIdentRules(const std::string& version, const std::string& ctrl) {
  HostIdentity h;
  h.version = version;
  h.ctrl = ctrl;
  h.checkLine = "";
  return TwoWireHostIdentRules(h);
}

RuleTable RadioIdentRules(const std::string& versionLine, const std::string& esn) {
  RuleTable t = RadioRules();
  t.Add("ver", versionLine + "\r\n");
  // The ESN "0753000000001111" is answered as "ESN #0 = 0753000000001111".
  t.Add("esn 0", "ESN #0 = " + esn + "\r\n");
  return t;
}

RuleTable TwoWireRtuIdentRules(const std::string& idLine) {
  RuleTable t = TwoWireRtuRules();
  t.Add("status 0", "St=0\r\n");
  t.Add("id", idLine + "\r\nok\r\n");
  return t;
}

RuleTable TwoWireRtuSetupRules(const std::string& idLine, bool okAfterId, const std::string& cfgReply) {
  RuleTable t = TwoWireRtuRules();
  t.Add("status 0", "St=0\r\n");
  // Without okAfterId the id line ends the reply, with no "ok" after it.
  t.Add("id", idLine + (okAfterId ? "\r\nok\r\n" : "\r\n"));
  t.Add("cfg", cfgReply);
  // Each setup setting that starts with one of these words is acknowledged with "ok".
  for (const char* prefix : {"id ", "flag ", "pre ", "oc "}) t.AddPrefix(prefix, "ok\r\n");
  t.Add("save", "ok\r\n");
  return t;
}

std::string KestrumClockLines() {
  // The date is printed day, month, year, unlike the year/month/day order of the host's "Date="
  // reply.
  const std::tm now = platform::LocalTime(platform::GetClock().Now());
  char clock[80];
  std::snprintf(clock, sizeof clock, "time = %02d:%02d:%02d\r\ndate = %02d/%02d/%04d\r\n", now.tm_hour, now.tm_min,
                now.tm_sec, now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
  return clock;
}

RuleTable KestrumIdentRules(const std::string& version) {
  RuleTable t = HostRules();
  // After its version a Kestrum unit tells its time and date, here the
  // program's own.
  t.AddFunction("show cfg", SimRule::Match::Exact, [version](SimUnit&, const std::string&) {
    return "Version " + version + "\r\n" + KestrumClockLines() + "ok\r\n";
  });
  return t;
}

}  // namespace testsupport
