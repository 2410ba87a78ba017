// The session: the port held for a whole exchange, one result for every
// call, a lost line reported by every call that follows and the port closed
// when the session ends, and the link state refused to a thread that
// reaches past the session that holds the port.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/port_lock.h"
#include "platform/thread_owner.h"
#include "tests/devicelink/link_fixture.h"

namespace devicelink {
namespace {

using Clock = std::chrono::steady_clock;
using testsupport::SimDialect;
using testsupport::SimUnit;

// The fixture's SetUp and TearDown reset the link state and close the port, so each session test
// starts with no port open.
class LinkSessionTest : public LinkTest {};

TEST_F(LinkSessionTest, TwoWorkersGetWholeExchangesOneAfterTheOther) {
  // The simulated host answers each command with one line and then "ok".
  SimUnit unit(SimDialect::Host()
                   .Answer("show esn", "ESN = 0769000000004321\r\nok\r\n")
                   .Answer("show cfg", "Id=1 net=2 ctrl=mbs\r\nok\r\n"));
  // The slowest pacing there is: 20 ms a character keeps each exchange long.
  Open(unit, DeviceType::TwoWireRtu);
  // The result starts as TimedOut so a thread that never ran its exchange cannot pass as Ok.
  struct Exchange {
    std::string command;
    std::string reply;
    LinkResult result = LinkResult::TimedOut;
    Clock::time_point began, ended;
  } exchanges[2] = {{"show esn", "", LinkResult::TimedOut, {}, {}}, {"show cfg", "", LinkResult::TimedOut, {}, {}}};
  // Each thread opens its own session and keeps it for the send and every read of the reply. The
  // loop's condition assigns the read result, so the first non-Ok read stops it; the last
  // non-empty line before "ok" is kept as the reply.
  auto talk = [](Exchange& e) {
    LinkSession link;
    e.began = Clock::now();
    e.result = link.Send(e.command, SendFlag::Echo | SendFlag::Paced);
    std::string line;
    while (e.result == LinkResult::Ok && (e.result = link.ReadLine(line, 128, 2000)) == LinkResult::Ok) {
      if (line == "ok") break;
      if (!line.empty()) e.reply = line;
    }
    e.ended = Clock::now();
  };
  // std::ref is needed because std::thread copies its arguments, and the results must land in the
  // array.
  std::thread first(talk, std::ref(exchanges[0]));
  std::thread second(talk, std::ref(exchanges[1]));
  first.join();
  second.join();

  EXPECT_EQ(exchanges[0].result, LinkResult::Ok);
  EXPECT_EQ(exchanges[0].reply, "ESN = 0769000000004321");
  EXPECT_EQ(exchanges[1].result, LinkResult::Ok);
  EXPECT_EQ(exchanges[1].reply, "Id=1 net=2 ctrl=mbs");
  const std::string received = unit.Received();
  // Either order is accepted because the scheduler decides which thread takes the port first, but
  // each command must arrive whole.
  EXPECT_TRUE(received == "show esn\rshow cfg\r" || received == "show cfg\rshow esn\r") << received;
  // Whichever came second began only once the first had ended.
  const Exchange& early = exchanges[0].began < exchanges[1].began ? exchanges[0] : exchanges[1];
  const Exchange& late = &early == &exchanges[0] ? exchanges[1] : exchanges[0];
  // With the port held for the whole exchange, the later one's start can be no earlier than the
  // earlier one's end.
  EXPECT_LE(early.ended, late.began);
}

TEST_F(LinkSessionTest, ALostUnitIsReportedByEveryCallThatFollowsAndThePortCloses) {
  SimUnit unit(SimDialect::Host().Answer("ver", "v3.10\r\nok\r\n"));
  // The unit drops its line when it receives "status", which the session must report as Lost.
  unit.DropLineOn("status");
  Open(unit, DeviceType::HostV1);
  {
    LinkSession link;
    EXPECT_EQ(link.SendWaitOk("ver"), LinkResult::Ok);
    const auto start = Clock::now();
    // The clock starts before the lost exchange, so the bound below covers it and every call after
    // it.
    EXPECT_EQ(link.SendWaitOk("status"), LinkResult::Lost);
    std::string line;
    int value = 0;
    uint8_t buffer[8] = {};
    // Every call form is tried once after the loss; each must return Lost at once instead of
    // waiting out its 3500 ms time-out.
    const LinkResult results[] = {link.Send("ver"),
                                  link.ReadLine(line, 128, 3500),
                                  link.WaitOk(3500),
                                  link.WaitPrompt(),
                                  link.WaitFor("x", nullptr, 3500),
                                  link.EnterTerminal(),
                                  link.ReadChar(value, 3500),
                                  link.WriteChar('\r'),
                                  link.ReadFrame(buffer, 8, 3500, value),
                                  link.WriteBytes(buffer, 8),
                                  link.Ack(),
                                  link.Flush()};
    for (std::size_t i = 0; i < std::size(results); ++i)
      EXPECT_EQ(results[i], LinkResult::Lost) << "call " << i << ": " << LinkResultName(results[i]);
    // 2500 ms is shorter than any of the time-outs given, so one call that waited would fail this
    // check.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500)) << "nothing waited out a time-out";
    EXPECT_TRUE(link.Lost());
  }
  // Leaving the session's scope after a loss closes both the comms port and the link's port.
  EXPECT_FALSE(CommsPortIsOpen());
  EXPECT_FALSE(Link().port.IsOpen());
  LinkSession later;
  // A new session on the closed port reports Lost rather than reopening it.
  EXPECT_EQ(later.Send("ver"), LinkResult::Lost);
}

TEST_F(LinkSessionTest, ResultsSayWhatStoppedTheCall) {
  SimUnit unit;
  unit.SetSilent(true);
  {
    LinkSession closed;
    // With no port open yet, the first call reports Lost.
    EXPECT_EQ(closed.Send("ver"), LinkResult::Lost) << "no port open";
  }
  Open(unit, DeviceType::HostV1);
  LinkSession link;
  std::string line;
  // A silent unit gives TimedOut after the 50 ms wait.
  EXPECT_EQ(link.ReadLine(line, 128, 50), LinkResult::TimedOut);
  // The global abort flag turns the read into Aborted; it is cleared again so the calls below are
  // not stopped by it.
  CommsAbortFlag().store(1);
  EXPECT_EQ(link.ReadLine(line, 128, 50), LinkResult::Aborted);
  CommsAbortFlag().store(0);
  unit.SetSilent(false);
  unit.Send("System busy, try again later\r");
  link.State().linkType = DeviceType::Radio;
  // On a Radio link the busy text from the unit makes WaitFor return Refused instead of waiting
  // for "reg".
  EXPECT_EQ(link.WaitFor("reg", nullptr, 1000), LinkResult::Refused);
}

TEST(LinkOwnershipDeathTest, TheLinkStateStopsAThreadThatReachesPastTheSessionHoldingThePort) {
  if (!platform::ThreadChecksEnabled()) GTEST_SKIP() << "a release build checks no owners";
  // The threadsafe style runs the death statement in a fresh run of the test binary, which is
  // needed because the statement starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        LinkSession held;
        std::thread other([] { Link().echoSkipSet = "x"; });
        other.join();
      },
      "the device link's state touched while another thread holds the port");
}

// Comms() may be touched only from the UI thread; the check aborts with the quoted message when
// another thread writes comPort.
TEST(LinkOwnershipDeathTest, TheConnectionSettingsBelongToTheUiThread) {
  if (!platform::ThreadChecksEnabled()) GTEST_SKIP() << "a release build checks no owners";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([] { Comms().comPort = 2; }).join(),
               "devicelink::Comms\\(\\) touched from a thread other than the UI thread");
  // The readers any thread may call stop nothing.
  std::thread reader([] {
    // LinkDeviceType and LinkPortOpen may be called from any thread without tripping the owner
    // check.
    EXPECT_EQ(LinkDeviceType(), Link().deviceType.load());
    EXPECT_FALSE(LinkPortOpen());
  });
  reader.join();
}

}  // namespace
}  // namespace devicelink
