// The hailer and Arec events of the DCP monitor: their times, the event
// list and the history files below the program folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "platform/files.h"
#include "tests/monitor/engine/memory_tree_view.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"

namespace monitor {
namespace {

// Builds a local time on 2026-12-13: tm_year counts from 1900 and tm_mon from 0, and tm_isdst of
// -1 lets mktime decide daylight saving, so the hour stays the one given.
std::time_t LocalAt(int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = 126;
  tm.tm_mon = 11;
  tm.tm_mday = 13;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// "age field tail:qualifier signal:receiver" as the host lays a hailer out.
std::string Hailer(int age, const char* tail, int qualifier, int signal, int receiver) {
  char text[64];
  // The age is right-aligned in six columns: Hailer(11, "0004", 1, -70, 0) gives "    11 Hailer
  // 0004:1 -70:0".
  std::snprintf(text, sizeof text, "%6d Hailer %s:%d %d:%d", age, tail, qualifier, signal, receiver);
  return text;
}

class DcpEventsTest : public ::testing::Test {
protected:
  // Points CORVANE_HOME at the temporary folder so the history files land there, and sets the
  // clock at 10:00:12, from which line ages are subtracted.
  void SetUp() override {
    const char* home = std::getenv("CORVANE_HOME");
    if (home) previousHome_ = home;
    setenv("CORVANE_HOME", home_.Path().c_str(), 1);
    clock_.SetNow(LocalAt(10, 0, 12));
    tree_ = new sysdef::SystemTree;
    sysdef::AddNetwork(*tree_, 1);
    // Network 2 holds unit 4 with a known ESN; a receiver of 4 is then listed as "10004" in the
    // expected texts.
    sysdef::NetNode* net = sysdef::AddNetwork(*tree_, 2);
    sysdef::UnitNode* known = sysdef::AddUnit(*net, 4);
    known->esnText = "0002000000010004";
    engine_ = std::make_unique<DcpMonitorEngine>(tree_);
    engine_->SetViews(&captured_, &live_);
    engine_->statusRecords = 1;
    engine_->RebuildTrees();
    engine_->systemName = "Riverside";
    engine_->systemVersion = "20240101";
  }
  void TearDown() override {
    // An empty saved value is treated as if the variable had not been set.
    if (previousHome_.empty()) unsetenv("CORVANE_HOME");
    else setenv("CORVANE_HOME", previousHome_.c_str(), 1);
  }
  int Read(std::vector<std::string> lines) {
    // Each listing ends with "ok", as the host ends its replies.
    lines.push_back("ok");
    LinesListing source(std::move(lines));
    return engine_->ReadCategoryListing(kDcpHailers, source);
  }
  std::string File(const std::string& relative) {
    std::string text;
    platform::ReadWholeFile(home_.Path() + "/" + relative, text);
    return text;
  }

  testsupport::TempFolder home_;
  std::string previousHome_;
  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  sysdef::SystemTree* tree_ = nullptr;
  MemoryTreeView captured_, live_;
  std::unique_ptr<DcpMonitorEngine> engine_;
};

// The first hailer is 11 s old: 10:00:12 minus 11 is 10:00:01, stamped 10:00:00; receiver 0 reads
// "Base" and signal 0 reads "Unknown".
TEST_F(DcpEventsTest, AHailerIsStampedRoundedNeverBeforeTheLastAndWrittenToItsHistory) {
  EXPECT_EQ(Read({"Hailers fresh:", Hailer(11, "0004", 1, -70, 0), Hailer(30, "0099", 2, 0, 4)}), kReadEvents);
  ASSERT_EQ(engine_->events.size(), 2u);
  EXPECT_EQ(engine_->events[0].time, LocalAt(10, 0, 0));
  // 30 s old would be 09:59:45, before the event already listed.
  EXPECT_EQ(engine_->events[1].time, LocalAt(10, 0, 0));
  EXPECT_EQ(engine_->EventList(), " 0004:1   -70 dBm by Base\n 0099:2 Unknown by 10004");
  EXPECT_EQ(File("Tavix_Systems/Riverside/Reports/Hailers/Hailer_History_Riverside.txt"),
            "Hailer Reports for System: Riverside 20240101\r\n"
            "2026-12-13 10:00:00 Hailer  0004:1 from Base -70 dBm\r\n"
            "2026-12-13 10:00:00 Hailer  0099:2 from 10004 0      Unknown\r\n");
}

TEST_F(DcpEventsTest, TheListKeepsTenLinesAndOldOrShortLinesAddNothing) {
  // Over an hour old once rounded: written to the history, not listed.
  EXPECT_EQ(Read({Hailer(3610, "0004", 1, -50, 0)}), 0);
  EXPECT_TRUE(engine_->events.empty());
  std::vector<std::string> lines;
  // Twelve one-second-old hailers with signals -60 down to -71.
  for (int i = 0; i < 12; ++i) lines.push_back(Hailer(1, "0004", 1, -60 - i, 0));
  EXPECT_EQ(Read(lines), kReadEvents);
  ASSERT_EQ(engine_->events.size(), kDcpEventLines);
  // The list drops from its front: -60 and -61 are gone, so -62 leads.
  EXPECT_EQ(engine_->events.front().text, " 0004:1   -62 dBm by Base");
  // Short, unaligned and garbled lines are no events.
  const std::deque<DcpEvent> before = engine_->events;
  EXPECT_EQ(Read({"   12 Hailer 0004:", std::string(23, ' '),
                  "      Hailer 0004:1 -50", "     1 Hailer 00x4:1 -70:0", "     1 Hailer 0004:1 -70:9999",
                  "     1 Hailer 0004:1 -99999999999:0"}),
            0);
  EXPECT_EQ(engine_->events.size(), before.size());
  EXPECT_EQ(engine_->events.back().text, before.back().text);
  // One for the old hailer and twelve for the listed ones; the garbled lines add none.
  EXPECT_EQ(engine_->hailerEvents, 13);
}

TEST_F(DcpEventsTest, ArecEventsGoToTheirHistoryAndToTheListOnlyInDetailMode) {
  const std::string arec = "     5 Arec 0002000000010004 A3 00FF 12 0A0B 0C0D";
  // Outside detail mode an Arec goes only to its history, so the read reports no event.
  EXPECT_EQ(Read({arec}), 0);
  EXPECT_TRUE(engine_->events.empty());
  engine_->monitorDetailMode = 1;
  // Only the first line lists: the "A0" line and the line cut short after "00FF" add no event.
  EXPECT_EQ(Read({arec, "     5 Arec 0002000000010004 A0 00FF 12 0A0B 0C0D",
                  "     5 Arec 0002000000010004 A3 00FF"}),
            kReadEvents);
  ASSERT_EQ(engine_->events.size(), 1u);
  EXPECT_EQ(engine_->events[0].text, " 0002000000010004    A3 at 00FF.12");
  const std::string history = File("Tavix_Systems/Riverside/Reports/Arecs/Arec_History_Riverside.txt");
  // Two A3 lines reached the history, one from each read; 10:00:12 minus 5 s gives 10:00:07,
  // unrounded, unlike hailers.
  EXPECT_EQ(history, "Arec Reports for System: Riverside 20240101\r\n"
                     "2026-12-13 10:00:07 0002000000010004   3,  0 00FF,00012 0A0B,0C0D\r\n"
                     "2026-12-13 10:00:07 0002000000010004   3,  0 00FF,00012 0A0B,0C0D\r\n");
}

TEST_F(DcpEventsTest, HistoryFoldersStayInsideTheSystemsFolderWhateverTheName) {
  struct Case {
    const char* name;
    const char* folder;
  };
  // Slashes and backslashes become '_', ".." becomes "__", and an empty or blank name becomes
  // "UnknownSystems".
  for (const Case& c : {Case{"../../escape", ".._.._escape"}, Case{"", "UnknownSystems"}, Case{" ", "UnknownSystems"},
                        Case{"..", "__"}, Case{"a/b\\c", "a_b_c"}}) {
    engine_->systemName = c.name;
    DcpHistoryFile file;
    ASSERT_TRUE(engine_->OpenHistoryFile("Hailer", file)) << c.name;
    const std::string expected = home_.Path() + "/Tavix_Systems/" + c.folder + "/Reports/Hailers/Hailer_History_" +
                                 c.folder + ".txt";
    EXPECT_EQ(file.path, expected) << c.name;
    EXPECT_TRUE(platform::FileExists(expected)) << c.name;
  }
  // The "../../escape" name must not have made a folder above the temporary home.
  EXPECT_FALSE(platform::FolderExists(home_.Path() + "/../escape"));
}

}  // namespace
}  // namespace monitor
