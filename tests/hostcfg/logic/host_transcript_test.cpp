// Host transcripts: a recorded export from a simulated host on a real
// pseudo-terminal against a golden file (fixed clock, time zones with and
// without daylight saving), names, sections by firmware, the unit chosen,
// and the made-up transcript of a stand-alone radio unit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "devicelink/link/transcript.h"
#include "hostcfg/logic/host/host_transcript.h"
#include "platform/files.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_maintenance_host.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace hostcfg;
using testsupport::SimMaintenanceHost;

// Sets TZ for the test and puts the old one back.
class ScopedZone {
public:
  // Saves TZ only if it is set, so the destructor knows whether to restore or remove it.
  explicit ScopedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
    setenv("TZ", zone, 1);
  }
  ~ScopedZone() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
  }

private:
  std::string saved_;
  bool had_ = false;
};

// Records caption/text for each stage and counts steps. The third argument of Start is ignored.
struct CountingProgress : devicelink::RestartProgress {
  std::vector<std::string> stages;
  int steps = 0;
  void Start(const std::string& caption, const std::string& text, int) override { stages.push_back(caption + "/" + text); }
  void Step() override { ++steps; }
};

// Flattens the stages' commands in stage order.
std::vector<std::string> CommandsOf(const std::vector<TranscriptStage>& stages) {
  std::vector<std::string> out;
  for (const TranscriptStage& s : stages)
    for (const TranscriptCommand& c : s.commands) out.push_back(c.command);
  return out;
}
bool Holds(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(HostTranscriptRules, NamesAndTimeLines) {
  // Any name that is empty, holds a slash of either kind or contains ".." anywhere is refused.
  for (const char* bad : {"", "a/b", "..", "x..y", "a\\b", "../up"}) EXPECT_NE(TranscriptNameProblem(bad), "") << bad;
  EXPECT_EQ(TranscriptNameProblem("Farm North"), "");
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 2;
  t.tm_mday = 4;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  // tm_year 126 is 2026 and tm_mon 2 is March, giving 260304_090507. The 3 picks the expv3 suffix.
  EXPECT_EQ(StampedTranscriptName("Farm", t, 3), "Farm.260304_090507.expv3");

  // A zone that had daylight saving once but keeps none now (India, Japan)
  // writes Info=0.
  constexpr std::time_t kJuly = 1783000000;    // 2026-07-02 13:46:40 UTC
  constexpr std::time_t kJanuary = 1768435200;  // 2026-01-15 00:00:00 UTC
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Auto, kJuly);
  testsupport::ScopedClock scoped(clock);
  const struct {
    const char* zone;
    std::time_t when;
    const char* lines;
  } cases[] = {
      {"UTC0", kJuly, "GMT=1783000000\r\nGMTOff=0\r\nDSTOff=0\r\nInfo=0\r\n"},
      {"UTC", kJanuary, "GMT=1768435200\r\nGMTOff=0\r\nDSTOff=0\r\nInfo=0\r\n"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", kJuly, "GMT=1783000000\r\nGMTOff=3600\r\nDSTOff=3600\r\nInfo=16384\r\n"},
      // Southern winter: the zone has daylight saving, none in force.
      {"NZST-12NZDT,M9.5.0,M4.1.0/3", kJuly, "GMT=1783000000\r\nGMTOff=43200\r\nDSTOff=0\r\nInfo=16384\r\n"},
      {"Australia/Sydney", kJanuary, "GMT=1768435200\r\nGMTOff=36000\r\nDSTOff=3600\r\nInfo=16384\r\n"},
      {"Australia/Sydney", kJuly, "GMT=1783000000\r\nGMTOff=36000\r\nDSTOff=0\r\nInfo=16384\r\n"},
      {"America/New_York", kJuly, "GMT=1783000000\r\nGMTOff=-18000\r\nDSTOff=3600\r\nInfo=16384\r\n"},
      {"America/New_York", kJanuary, "GMT=1768435200\r\nGMTOff=-18000\r\nDSTOff=0\r\nInfo=16384\r\n"},
      {"Asia/Kolkata", kJuly, "GMT=1783000000\r\nGMTOff=19800\r\nDSTOff=0\r\nInfo=0\r\n"},
      {"Asia/Tokyo", kJanuary, "GMT=1768435200\r\nGMTOff=32400\r\nDSTOff=0\r\nInfo=0\r\n"},
  };
  // Each case sets TZ and the fake time before reading the zone. Info is 16384 for zones with
  // daylight rules and 0 otherwise, and DSTOff is 3600 only while saving is in force.
  for (const auto& c : cases) {
    ScopedZone zone(c.zone);
    clock.SetNow(c.when);
    configdb::TimeZoneInfo info;
    configdb::GetTimeZoneInfo(info);
    EXPECT_EQ(TranscriptTimeLines(info), c.lines) << c.zone << " at " << c.when;
  }
}

TEST(HostTranscriptRules, SectionsByFirmwareAndTheUnitChosen) {
  const auto v1 = CommandsOf(TranscriptStagesBeforeUnit(1, "v2.10"));
  EXPECT_TRUE(Holds(v1, "show capture"));
  EXPECT_FALSE(Holds(v1, "show tvz"));
  // Period shifts join the misc stage at 2.19, not at 2.10.
  EXPECT_FALSE(Holds(CommandsOf({TranscriptMiscStage("v2.10")}), "show period shifts"));
  EXPECT_TRUE(Holds(CommandsOf({TranscriptMiscStage("v2.19")}), "show period shifts"));
  const auto v328 = CommandsOf(TranscriptStagesBeforeUnit(3, "v3.28"));
  EXPECT_FALSE(Holds(v328, "show structs"));
  EXPECT_FALSE(Holds(v328, "show capture"));
  EXPECT_TRUE(Holds(v328, "show hailers all"));
  const auto v329 = TranscriptStagesBeforeUnit(3, "v3.29");
  EXPECT_TRUE(Holds(CommandsOf(v329), "show images"));
  // From v3.29 the first stage holds 13 commands.
  EXPECT_EQ(v329[0].commands.size(), 13u);

  const struct {
    const char* units;
    unsigned chosen;
  } cases[] = {
      {"Net   2 Unit 005= Radio state=9\r\nTotal=1\r\n", 1},
      {"Net   1 Unit 003= state=4\r\nNet   1 Unit 007= state=9\r\nNet   1 Unit 008= state=9\r\n", 7},
      {"Net   1 Unit 003= state=200\r\nNet   1 Unit 004= state=129\r\nNet   1 Unit 005= state=129\r\n", 4},
      {"Net   1 Unit 012= state=", 12},
      {"Net   1 Unit 012 no state", 1},
  };
  // Of equal states the earlier unit wins (7 over 8). A bare "state=" still names unit 12, while a
  // line without one gives 1.
  for (const auto& c : cases) EXPECT_EQ(ChooseTranscriptUnit(c.units), c.chosen) << c.units;
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "Net   1 Unit " + std::to_string(i % 999) + "= state=" + std::to_string(i % 100) + "\r\n";
  // State 99 first appears at i = 99, unit 99. Later state-99 lines tie, so unit 99 is kept.
  EXPECT_EQ(ChooseTranscriptUnit(many), 99u);
}

class HostTranscriptExport : public devicelink::LinkTest {
protected:
  void TearDown() override {
    // The export is closed before the link goes down.
    devicelink::ExportClose();
    LinkTest::TearDown();
  }
  testsupport::TempFolder folder_;
};

TEST_F(HostTranscriptExport, ARecordedV3ExportEqualsTheGoldenFile) {
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Auto, 1783000000);
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  ScopedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  SimMaintenanceHost host(SimMaintenanceHost::Kind::RadioV3, "v3.29");
  host.tvz = {"TVZ 0[16-120] 20260301_101010= Farm, 20260301_100000"};
  host.showUnits = "Net   1 Unit 001= Radio state=3\r\nNet   1 Unit 002= Radio state=7\r\nTotal=2\r\n";
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(host.Rules()));
  Open(unit, devicelink::DeviceType::HostV3);

  ASSERT_EQ(OpenTranscriptFile(folder_.Path(), 3, false, "Farm", false, false), 0);
  // 1783000000 is 13:46:40 UTC. Summer time in the CET zone adds two hours, so the stamp reads
  // 260702_154640.
  EXPECT_EQ(TranscriptPath(), folder_.Path() + "/Tavix_Systems/expv1v3 files/Farm.260702_154640.expv3");
  CountingProgress progress;
  const RecordedTranscript r = RecordHostTranscript(3, "v3.29", progress);
  EXPECT_TRUE(r.closed);
  EXPECT_EQ(r.incomplete, std::vector<std::string>{});
  EXPECT_EQ(progress.stages, (std::vector<std::string>{"Exporting/Exporting System Information",
                                                        "Exporting/Exporting Unit Information",
                                                        "Exporting/Exporting Misc Settings"}));
  // The step count equals the commands run across the stages.
  EXPECT_EQ(progress.steps, 13 + 5 + 1 + 3 + 7);
  const std::string text = testsupport::ReadFileText(TranscriptPath());
  EXPECT_EQ(text, testsupport::ReadFileText(std::string(CORVANE_MAP_GOLDEN_DIR) + "/host_export_v329.expv3"));
  // The unit with the highest state was recorded.
  EXPECT_NE(text.find("unit 2\r\nUnit 2 selected"), std::string::npos);
}

TEST_F(HostTranscriptExport, AnAnswerThatNeverEndsIsNamedIncomplete) {
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Auto, 1783000000);
  clock.SetRealPollSlice(5);
  testsupport::ScopedClock scoped(clock);
  SimMaintenanceHost host(SimMaintenanceHost::Kind::RadioV1, "v1.80");
  host.Silence("ivc show");
  host.Silence("poll");
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(host.Rules()));
  Open(unit, devicelink::DeviceType::HostV1);
  ASSERT_EQ(OpenTranscriptFile(folder_.Path(), 1, false, "Old", false, false), 0);
  CountingProgress progress;
  const RecordedTranscript r = RecordHostTranscript(1, "v1.80", progress);
  EXPECT_TRUE(r.closed);
  // Silenced commands are listed in the order they were sent, and the file still closes.
  EXPECT_EQ(r.incomplete, (std::vector<std::string>{"ivc show", "poll"}));
  const std::string warning = IncompleteSectionsWarning(r.incomplete);
  EXPECT_NE(warning.find("ivc show"), std::string::npos);
  EXPECT_NE(warning.find("poll"), std::string::npos);
  const std::string text = testsupport::ReadFileText(TranscriptPath());
  // The V1 transcript begins with its ExportV1system header.
  EXPECT_EQ(text.rfind("ExportV1system\r\n", 0), 0u);
  EXPECT_NE(text.find("show capture"), std::string::npos);
}

TEST_F(HostTranscriptExport, AMadeUpTranscriptNumbersItsUnitAfterTheQueue) {
  RadioUnitForTranscript u;
  u.esn = "0769000000001234";
  u.esnZeroAnswer = "ESN=0769000000001234 2 more";
  u.variantBits = 2;
  u.firmware = "3.12.5";
  u.cards = {"769000001", "Not present", "", "   ", "001000002", "x"};
  // The braced queue name becomes the file name as it stands, with no time stamp. Cards are cut to
  // three characters, with empty and blank entries kept.
  ASSERT_EQ(WriteRadioUnitTranscript(folder_.Path(), "{FakeQueueExpv3Import}", u, true, false), 1);
  const std::string path = TranscriptPath();
  EXPECT_EQ(path, folder_.Path() + "/Tavix_Systems/expv1v3 files/{FakeQueueExpv3Import}.expv3");
  std::string first = testsupport::ReadFileText(path);
  EXPECT_NE(first.find("Net   2 Unit 401 (ESN=0769000000001234) Cards 769|Not||   |001|x\r\nTotal=1\r\nok\r\n"),
            std::string::npos);
  EXPECT_NE(first.find("Net   2 Unit 401= Radio Data Acqn (0769000000001234:8A) FW=23.12\r\nTotal=1\r\nok\r\n"),
            std::string::npos);

  // A second unit with the queue pending carries the first unit's lines
  // ahead of its own.
  u.esn = "0769000000005678";
  u.esnZeroAnswer = "";
  u.variantBits = 0;
  // The last argument marks the queue as pending. The first unit's lines are carried ahead, the
  // new unit takes number 402, and the totals become 2.
  ASSERT_EQ(WriteRadioUnitTranscript(folder_.Path(), "{FakeQueueExpv3Import}", u, true, true), 1);
  const std::string second = testsupport::ReadFileText(path);
  const std::size_t old = second.find("Net   2 Unit 401 (ESN=0769000000001234)");
  const std::size_t added = second.find("Net   2 Unit 402 (ESN=0769000000005678)");
  ASSERT_NE(old, std::string::npos);
  ASSERT_NE(added, std::string::npos);
  EXPECT_LT(old, added);
  EXPECT_NE(second.find("Total=2\r\nok\r\n> show units"), std::string::npos);
  EXPECT_NE(second.find("Net   2 Unit 402= Radio Data Acqn (0769000000005678:80) FW=3.12\r\nTotal=2\r\n"),
            std::string::npos);
}

}  // namespace
