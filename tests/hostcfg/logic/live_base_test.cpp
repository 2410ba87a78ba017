// The live base line of a host's "show units" reply.
#include <gtest/gtest.h>

#include "hostcfg/logic/designer/live_base.h"

namespace {

using namespace hostcfg;

// Only the base line passes IsLiveBaseLine: unit 1 and the "Radio Base" line do, unit 12 does not.
// The ESN is the text after "(", up to ")" or the end of the line. The state stays empty when the
// line is cut before "state=" or nothing follows it, and a line with no "(" gives an empty ESN.
TEST(LiveBase, TheBaseLineGivesItsEsnAndState) {
  EXPECT_TRUE(IsLiveBaseLine("Unit   1 (00000000000F0F06) state=7 rssi=-60"));
  EXPECT_TRUE(IsLiveBaseLine("Radio Base (00000000000F0F06)"));
  EXPECT_FALSE(IsLiveBaseLine("Unit  12 (0000000000000A01) state=7"));
  const LiveBase full = ParseLiveBase("Unit   1 (00000000000F0F06) state=7 rssi=-60");
  EXPECT_EQ(full.esn, "00000000000F0F06");
  EXPECT_EQ(full.state, 7);
  const LiveBase cut = ParseLiveBase("Radio Base (00000F0");
  EXPECT_EQ(cut.esn, "00000F0");
  EXPECT_FALSE(cut.state);
  EXPECT_EQ(ParseLiveBase("Radio Base").esn, "");
  EXPECT_FALSE(ParseLiveBase("Unit   1 (x) state=").state);
}

}  // namespace

#include "tests/devicelink/link_fixture.h"
#include "tests/support/simunit/monitor_host_rules.h"

namespace {

// An empty subclass, so TEST_F can use LinkTest's Open with the simulated unit on the other end.
class LiveBaseExchange : public devicelink::LinkTest {};

// Over a real pseudo-terminal with the simulated v1 host on its other end.
TEST_F(LiveBaseExchange, TheBaseOfNetworkOneIsFoundOrLeftOut) {
  testsupport::SimMonitorHost host;
  // Unit 1 of net 1 is listed with state 5, the state the callbacks below test for.
  host.SetListing("show units", "Net 1   Unit   1 FW=1.70      (00000000000F0F06) state=5 f=0000 d=0\r\n"
                                "Net 1   Unit   2 FW=1.70      (0000000000000A01) state=5 f=0000 d=0\r\nok\r\n");
  testsupport::SimUnit unit(host.Rules());
  Open(unit, devicelink::DeviceType::HostV1);
  std::vector<std::string> log;
  // The callback turns the listed state into a presence code. Returning 3 for state 5 counts the
  // base as present, so its ESN is returned and one "Detected" line is logged.
  EXPECT_EQ(hostcfg::ReadLiveBase([](int state) { return state == 5 ? 3 : 0; }, log), "00000000000F0F06");
  EXPECT_EQ(log, (std::vector<std::string>{"[[Detected live base 00000000000F0F06]]"}));
  log.clear();
  // When the callback returns 0, an empty ESN comes back, and the log line names the ESN with its
  // state in parentheses.
  EXPECT_EQ(hostcfg::ReadLiveBase([](int) { return 0; }, log), "");
  EXPECT_EQ(log, (std::vector<std::string>{"[[Live base 00000000000F0F06 not present (5)]]"}));
  std::vector<std::string> sent;
  // Only the "net 1" and "show units" commands are kept. Each ReadLiveBase call sends that pair in
  // that order, so two calls give four.
  for (const std::string& c : unit.Commands())
    if (c == "net 1" || c == "show units") sent.push_back(c);
  EXPECT_EQ(sent, (std::vector<std::string>{"net 1", "show units", "net 1", "show units"}));
}

}  // namespace
