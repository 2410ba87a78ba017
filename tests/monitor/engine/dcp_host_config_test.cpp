// "show cfg" and the controller's "ivc show": pending changes, the control
// mode, the check counters and the end of the start-up steps, from lines
// and from the simulated v3 host over a pseudo-terminal.
#include <gtest/gtest.h>

#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_host_v3_monitor.h"

namespace monitor {
namespace {

TEST(DcpHostConfig, PendingControlModeAndCheckCounters) {
  struct Case {
    std::vector<std::string> lines;
    int pending;
    int mode;
    std::array<int, 2> counters;
    std::vector<std::string> sent;
    int step;
  };
  const std::vector<Case> cases = {
      {{"host ctrl=Ps", "ok"}, 0, 3, {0, 0}, {}, 0},
      {{"pending IvcMux (from host)", "ok"}, 1, 0, {0, 0}, {}, 0},
      {{"ctrl=Ivc", "check.0A0B 12,3", "ok", "control PRO", "pending 1", "ok"}, 2, 1, {12, 3}, {"ivc show"}, 0},
      {{"ctrl=Mbs", "check.0A0B 12,11", "ok"}, 0, 4, {13, 11}, {}, 0},
      {{"ctrl=nonsense", "check.0A0B", "check.ZZZZ 1,2", "ok"}, 0, 255, {0, 0}, {}, 0},
      // Nothing after "pending ": the overwritten characters name no mode.
      {{"pending ", "ok"}, 1, 255, {0, 0}, {}, 0},
  };
  for (const Case& c : cases) {
    DcpMonitorEngine e;
    SetBaseStartupStep(6);
    LinesListing source(c.lines);
    EXPECT_EQ(e.ReadCategoryListing(kDcpCfg, source) & kReadFailed, 0) << c.lines[0];
    EXPECT_EQ(e.configPending, c.pending) << c.lines[0];
    EXPECT_EQ(e.controlMode, c.mode) << c.lines[0];
    EXPECT_EQ(e.checkCounters, c.counters) << c.lines[0];
    EXPECT_EQ(source.sent, c.sent) << c.lines[0];
    EXPECT_EQ(BaseStartupStep(), c.step) << c.lines[0];
  }
  // The multiplexer's "on" counts only on a host with the option.
  for (bool mux : {false, true}) {
    DcpMonitorEngine e;
    e.controlMode = 2;
    e.muxCapable = mux;
    SetBaseStartupStep(7);
    LinesListing source({"mux on", "ok"});
    e.ReadCategoryListing(kDcpCfg, source);
    EXPECT_EQ(e.controlMode, mux ? 0 : 2);
  }
  SetBaseStartupStep(0);
}

class DcpHostConfigLinkTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    clock_.SetRealPollSlice(5);
    host_.Attach(unit_);
    Open(unit_, devicelink::DeviceType::HostV3);
  }
  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  testsupport::SimHostV3Monitor host_;
  testsupport::SimUnit unit_{testsupport::HostRules()};
};

TEST_F(DcpHostConfigLinkTest, AnIvcHostAsksTheControllerAndEndsTheStartUp) {
  host_.SetReply("show cfg", "host id=1\r\nctrl=Ivc\r\ncheck.0A0B 7,2\r\nok\r\n");
  host_.SetReply("ivc show", "control PRO\r\npending 1\r\nok\r\n");
  DcpMonitorEngine e(new sysdef::SystemTree);
  SetBaseStartupStep(5);
  EXPECT_EQ(e.ReadCategory(kDcpCfg), 0);
  EXPECT_EQ(e.controlMode, 1);
  EXPECT_EQ(e.configPending, 2);
  EXPECT_EQ(e.checkCounters, (std::array<int, 2>{7, 2}));
  EXPECT_EQ(BaseStartupStep(), 0);
  EXPECT_EQ(unit_.CountCommand("ivc show"), 1);
  EXPECT_EQ(e.failed.load(), 0);
}

}  // namespace
}  // namespace monitor
