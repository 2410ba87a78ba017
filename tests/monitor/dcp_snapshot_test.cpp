// The DCP monitor's snapshot file: where it goes, what it holds line by
// line, and what it reads of the engine while the monitor runs, stops or
// has no engine.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "monitor/dcp/dcp_snapshot.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/sysdef/sysdef_fixture.h"

namespace monitor {
namespace {

// A fixed grid standing in for the monitor's table: SaveSnapshot reads row count, captions and
// cells through these overrides. A caption or cell past the stored vectors reads as "", so a short
// row acts as blank cells.
class Rows final : public DcpRowSource {
public:
  Rows(std::vector<std::string> captions, std::vector<std::vector<std::string>> cells)
      : captions_(std::move(captions)), cells_(std::move(cells)) {}
  int RowCount() const override { return static_cast<int>(cells_.size()); }
  std::string ColumnCaption(int c) const override {
    return c < static_cast<int>(captions_.size()) ? captions_[static_cast<std::size_t>(c)] : "";
  }
  // Only the column is bounded here; the row index must be below RowCount().
  std::string CellText(int r, int c) const override {
    const std::vector<std::string>& row = cells_[static_cast<std::size_t>(r)];
    return c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : "";
  }

private:
  std::vector<std::string> captions_;
  std::vector<std::vector<std::string>> cells_;
};

// Cuts at every occurrence of `by` and keeps empty pieces, so the result always has at least one
// entry: "a\r\n\r\nb" gives {"a", "", "b"}, and text ending in `by` yields a final "". `by` must
// not be empty, or `at` never advances.
std::vector<std::string> Split(const std::string& text, const std::string& by) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(by, at)) != std::string::npos; at = next + by.size())
    out.push_back(text.substr(at, next - at));
  out.push_back(text.substr(at));
  return out;
}

// True when stat succeeds, for a file or a folder alike.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// 2024-03-05 14:07:09 local time.
std::time_t SnapshotTime() {
  // tm_year counts from 1900 and tm_mon from 0; tm_isdst = -1 lets mktime decide daylight time, so
  // the stamp reads back as the same local clock time the snapshot prints.
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 14;
  t.tm_min = 7;
  t.tm_sec = 9;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Points the program folder at a fresh temp home and fixes the clock, so each saved path and
// header stamp is known in advance. Members build in declaration order: scope_ needs home_ and
// scoped_ needs clock_ first.
class DcpSnapshotTest : public ::testing::Test {
protected:
  void SetUp() override { clock_.SetNow(SnapshotTime()); }

  // Units columns 0..24; the last one, "Arc", is never written.
  static Rows UnitsTable() {
    // Caption 0 stays empty and 1..24 become "c1".."c24" before 23 and 24 are renamed. The first
    // row fills every cell with "-"; the second is empty except two numbers of 8 and 9 digits in
    // the same columns as the first row's 16-digit ones.
    std::vector<std::string> captions(25);
    for (int c = 1; c < 25; ++c) captions[static_cast<std::size_t>(c)] = "c" + std::to_string(c);
    captions[23] = "Latency";
    captions[24] = "Arc";
    std::vector<std::string> first(25, "-"), second(25, "");
    first[1] = "7420000000054321";
    first[2] = "Pump East";
    first[10] = "7420000000000001";
    first[23] = "1:100";
    first[24] = "ARC";
    second[1] = "12345678";
    second[10] = "123456789";
    return Rows(captions, {first, second});
  }
  static Rows Summary() {
    // The first caption is empty, so the written stats header starts with a tab.
    return Rows({"", "Listed", "Present", "Missing", "Extra", "On"}, {{"Units", "4", "3", "1", "0", "2"}});
  }

  testsupport::TempFolder home_;
  sysdeftest::ProgramFolderScope scope_{home_.Path()};
  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  testsupport::ScriptedUi script_;
  DcpThreadParams params_;
};

TEST_F(DcpSnapshotTest, UnitsOfNorthFarmWithTheEnginesTextsAndTheViewerOpened) {
  DcpMonitorEngine engine;
  // The engine shares the fixture's stop word, the one the stopping test sets.
  engine.stop = &params_.stop;
  engine.LogRecentContact("7420000000054321", kContactRssi);
  engine.events.push_back({SnapshotTime(), "Hailer from unit 5"});
  params_.engine = &engine;

  const Rows table = UnitsTable();
  const Rows summary = Summary();
  DcpSnapshotInput in;
  in.tabKind = 1;
  in.tabCaption = "Units";
  in.systemName = "North Farm";
  in.systemVersion = "20240301_120000";
  in.table = &table;
  in.summary = &summary;
  in.problemsReport = "CURRENT PROBLEMS IN THE TAVIX SYSTEM\nnone";
  const std::string path = SaveSnapshot(in, params_);
  // Unhooked before the local engine is destroyed, so params_ is never left pointing at it.
  params_.engine = nullptr;

  // The tab caption with its spaces dropped names the file ("Units" gives SaveUnits, "Dig Ins"
  // gives SaveDigIns), followed by the fake clock's stamp.
  EXPECT_EQ(path, home_.Path() + "/Tavix_Systems/North Farm/Reports/Monitor/SaveUnits_20240305_140709.txt");
  ASSERT_TRUE(Exists(path));
  EXPECT_TRUE(script_.Transcribed("open [" + path + "]"));
  const std::string text = testsupport::ReadFileText(path);
  // Every '\n' must follow a '\r'; `at > 0` keeps a newline at position 0 from reading before the
  // text.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a line end without CR at " << at;
  const std::vector<std::string> lines = Split(text, "\r\n");
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(lines[0], "Live Snapshot \t2024-03-05\t 14:07:09\t of System \tNorth Farm\t 20240301_120000");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 6),
            (std::vector<std::string>{"", "Options", "Limited mode", "No", ""}));
  EXPECT_EQ(lines[6], "Table");
  const std::vector<std::string> header = Split(lines[7], "\t");
  // Column 24 ("Arc") is left out: Item plus columns 1..23.
  ASSERT_EQ(header.size(), 24u) << "Item and columns 1 to 23";
  EXPECT_EQ(header.front(), "Item");
  EXPECT_EQ(header.back(), "Latency");
  const std::vector<std::string> first = Split(lines[8], "\t");
  ASSERT_EQ(first.size(), 24u);
  EXPECT_EQ(first[0], "0");
  EXPECT_EQ(first[1], "'7420000000054321");
  EXPECT_EQ(first[2], "Pump East") << "only the number columns get the apostrophe";
  EXPECT_EQ(first[10], "'7420000000000001");
  EXPECT_EQ(first[23], "1:100");
  const std::vector<std::string> second = Split(lines[9], "\t");
  ASSERT_EQ(second.size(), 24u);
  EXPECT_EQ(second[0], "1");
  // With 8 digits unmarked and 9 marked, the apostrophe starts at nine characters.
  EXPECT_EQ(second[1], "12345678") << "eight characters stay as they are";
  EXPECT_EQ(second[10], "'123456789");
  // Each section ends with a blank line: Stats from Summary, Traffic from the engine's recent
  // contact, Hailers from its events, then the problems report as given.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 10, lines.end()),
            (std::vector<std::string>{"", "Stats", "\tListed\tPresent\tMissing\tExtra\tOn", "Units\t4\t3\t1\t0\t2", "",
                                      "Traffic", "7420000000054321 Rss", "", "Hailers", "Hailer from unit 5", "",
                                      "CURRENT PROBLEMS IN THE TAVIX SYSTEM", "none"}));
}

TEST_F(DcpSnapshotTest, UnknownSystemLimitedModeAndNoEngine) {
  const Rows table = UnitsTable();
  const Rows summary = Summary();
  // An empty name and a blank one both land in UnknownSystems and print <Unknown>, with no version
  // field after it.
  for (const char* name : {"", " "}) {
    DcpSnapshotInput in;
    in.tabKind = 2;
    in.tabCaption = "Dig Ins";
    in.systemName = name;
    in.limitedMode = true;
    in.table = &table;
    in.summary = &summary;
    const std::string path = SaveSnapshot(in, params_);
    EXPECT_EQ(path, home_.Path() + "/Tavix_Systems/UnknownSystems/Reports/Monitor/SaveDigIns_20240305_140709.txt");
    const std::vector<std::string> lines = Split(testsupport::ReadFileText(path), "\r\n");
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Live Snapshot \t2024-03-05\t 14:07:09\t of System \t<Unknown>");
    EXPECT_EQ(lines[4], "Yes");
    EXPECT_EQ(Split(lines[7], "\t").size(), 8u) << "Dig Ins end at column 7";
    const std::string text = testsupport::ReadFileText(path);
    // With no engine, the Traffic and Hailers headings are each followed by two blank lines and no
    // body.
    EXPECT_NE(text.find("\r\n\r\nTraffic\r\n\r\n\r\nHailers\r\n\r\n\r\n"), std::string::npos)
        << "no engine: both stay empty";
  }
}

// With stop set, the attached engine's contact is not read. Tab kinds 11 and 12 return "" and
// leave no file behind.
TEST_F(DcpSnapshotTest, AStoppingMonitorsEngineIsNotReadAndTreeTabsWriteNothing) {
  DcpMonitorEngine engine;
  engine.stop = &params_.stop;
  engine.LogRecentContact("7420000000054321", kContactRssi);
  params_.engine = &engine;
  params_.stop = 1;
  DcpSnapshotInput in;
  in.tabKind = 0;
  in.tabCaption = "Networks";
  in.systemName = "North Farm";
  const std::string path = SaveSnapshot(in, params_);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(testsupport::ReadFileText(path).find("Rss"), std::string::npos);

  for (int kind : {11, 12}) {
    in.tabKind = kind;
    in.tabCaption = kind == 11 ? "Routing" : "System";
    EXPECT_EQ(SaveSnapshot(in, params_), "");
    EXPECT_FALSE(Exists(home_.Path() + "/Tavix_Systems/North Farm/Reports/Monitor/Save" + in.tabCaption +
                        "_20240305_140709.txt"));
  }
  params_.engine = nullptr;
}

TEST_F(DcpSnapshotTest, AHostsSystemNameStaysOneFolderBelowTavixSystems) {
  DcpSnapshotInput in;
  in.tabKind = 0;
  in.tabCaption = "Networks";
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {{"../../Farm", ".._.._Farm"}, {"/etc", "_etc"}, {"..", "__"}, {"a\\b:c", "a_b_c"}};
  for (const auto& c : cases) {
    in.systemName = c.name;
    const std::string path = SaveSnapshot(in, params_);
    EXPECT_EQ(path, home_.Path() + "/Tavix_Systems/" + c.folder + "/Reports/Monitor/SaveNetworks_20240305_140709.txt")
        << c.name;
    EXPECT_TRUE(Exists(path)) << path;
  }
}

}  // namespace
}  // namespace monitor
