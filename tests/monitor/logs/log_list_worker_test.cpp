// A listing against the simulated log host: the command for each range,
// the records in the two files, the stamp the next listing starts from,
// and Cancel and a silent unit.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "devicelink/link/link_session.h"
#include "monitor/logs/log_config.h"
#include "monitor/logs/log_list_worker.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/simunit/host_log_rules.h"
#include "tests/support/temp_folder.h"

namespace hostlogs {
namespace {

using testsupport::ReadFileText;

// The request fields, as the cases show, are kind, from date, from time, to date, to time and unit
// version. NoStamp gives "all" at version 2.19 but an empty range at 2.18. SinceLast appends " -"
// to the stamp. An empty from time leaves a double space before " - ".
TEST(LogListRangeTest, RangeForEachChoice) {
  struct Case {
    LogListRequest request;
    std::string stamp;
    std::string range;
  } cases[] = {
      {{kListSinceLastNoStamp, "", "", "", "", "2.19"}, "", "all"},
      {{kListSinceLastNoStamp, "", "", "", "", "2.18"}, "", ""},
      {{kListSinceLast, "", "", "", "", "2.19"}, "05/03/07 14:30", "05/03/07 14:30 -"},
      {{kListPeriod, "01/02/07", "", "03/02/07", "12:00", "2.10"}, "", "01/02/07  - 03/02/07 12:00"},
      {{kListFromDate, "01/02/07", "08:00", "", "", "2.10"}, "", "01/02/07 08:00"},
      {{kListFromDate, "", "", "", "", "3.00"}, "", "all"},
  };
  // The expected range is printed as the failure message.
  for (const Case& c : cases) EXPECT_EQ(LogListRange(c.request, c.stamp), c.range) << c.range;
}

// List opens both CSV files in append mode on every call, so a second listing adds to what the
// first wrote. stamp_ survives between calls, Run reads and updates it, and stop_ is the cancel
// flag.
class LogListWorkerTest : public devicelink::LinkTest {
protected:
  void Connect(testsupport::SimUnit& unit) { Open(unit, devicelink::DeviceType::HostV3); }
  int List(const LogListRequest& request) {
    std::FILE* d = std::fopen(Digital().c_str(), "a");
    std::FILE* a = std::fopen(Analog().c_str(), "a");
    devicelink::LinkSession link;
    LogListWorker worker(link, d, a, stop_, status_, timings_);
    const int r = worker.Run(request, stamp_);
    std::fclose(d);
    std::fclose(a);
    // The return value is Run's code: 0 on success, -2 when cancelled and -1 when the unit is
    // silent, as the tests show.
    return r;
  }
  std::string Digital() const { return folder_.Path() + "/digital.csv"; }
  std::string Analog() const { return folder_.Path() + "/analog.csv"; }

  testsupport::TempFolder folder_;
  testsupport::SimLogHost host_;
  std::atomic<int> stop_{0};
  SharedStatus status_;
  std::string stamp_;
  LogListTimings timings_{400};
};

TEST_F(LogListWorkerTest, RecordsGoToTheirFilesOnceWithAHeader) {
  // UnitFloatFlags is a global table that is reset around this test. Only the record whose fourth
  // field is 4 has its words turned into floats; the analog record with 3 is written as it came.
  UnitFloatFlags().fill(false);
  UnitFloatFlags()[4] = true;
  host_.SetListLines({"05/03/07,14:30,1,3,digital,1,0,0,0", "tick",
                      "05/03/07,14:35,1,4,analog,0,16320,0,16256,0,0,0,0,0,0,0,0,0,0,0,0",
                      "05/03/07,14:40,1,3,analog,10,20,30", "garbage line"});
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  const LogListRequest request{kListSinceLastNoStamp, "", "", "", "", "2.19"};
  ASSERT_EQ(List(request), 0);
  // The stamp the next listing starts from is the last record's. The status shows the same moment
  // in yyyy/mm/dd-hh:mm form.
  EXPECT_EQ(stamp_, "05/03/07 14:40");
  EXPECT_EQ(status_.Get(), "2007/03/05-14:40");
  ASSERT_EQ(List(request), 0);
  // Cleared so the global table does not carry over into other tests.
  UnitFloatFlags().fill(false);
  const std::string digitalRow = "05/03/07,14:30,1,3,1,0,0,0\n";
  // Two listings give two copies of each row but only one header.
  EXPECT_EQ(ReadFileText(Digital()), kDigitalHeader + digitalRow + digitalRow);
  const std::string analogRows =
      "05/03/07,14:35,1,4,1.500000,1.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,\n"
      "05/03/07,14:40,1,3,10,20,30\n";
  EXPECT_EQ(ReadFileText(Analog()), kAnalogHeader + analogRows + analogRows);
  const std::vector<std::string> sent = unit.Commands();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "log list all"), sent.end());
}

// No list lines are set, so the listing is empty and the stamp is kept unchanged.
TEST_F(LogListWorkerTest, SinceLastSendsTheStampAndAnEmptyListingKeepsIt) {
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  stamp_ = "05/03/07 14:30";
  ASSERT_EQ(List({kListSinceLast, "", "", "", "", "2.19"}), 0);
  EXPECT_EQ(unit.Commands().back(), "log list 05/03/07 14:30 -");
  EXPECT_EQ(stamp_, "05/03/07 14:30");
}

TEST_F(LogListWorkerTest, CancelSendsLogStopAndKeepsTheStamp) {
  host_.SetListLines({"05/03/07,14:30,1,3,digital,1,0,0,0"});
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  stamp_ = "01/01/07 00:00";
  // The stop flag is set before the listing starts.
  stop_ = 1;
  EXPECT_EQ(List({kListSinceLast, "", "", "", "", "2.19"}), -2);
  EXPECT_EQ(unit.Commands().back(), "log stop");
  EXPECT_EQ(stamp_, "01/01/07 00:00");
  EXPECT_EQ(status_.Get(), "stopping...");
}

TEST_F(LogListWorkerTest, ASilentUnitFailsTheListing) {
  testsupport::SimUnit unit(host_.Rules());
  unit.SetSilent(true);
  Connect(unit);
  // The stamp stays empty because no record came.
  EXPECT_EQ(List({kListSinceLastNoStamp, "", "", "", "", "2.19"}), -1);
  EXPECT_EQ(stamp_, "");
}

}  // namespace
}  // namespace hostlogs
