// The systems list of the System tab, built on a real user database.
#include <gtest/gtest.h>

#include "configdb/sql_helpers.h"
#include "ioconfig/editor/window/systems_list.h"
#include "tests/ioconfig/editor/editor_test_support.h"

namespace {

using namespace ioconfig;
using editortest::Column;

// The names test quoting (apostrophes) and case-insensitive order, since lowercase "alpha" sorts
// first under upper(System). The scratch connection is where the list rows are written and read
// back.
class SystemsList : public ::testing::Test {
protected:
  void SetUp() override {
    folder_.Build({editortest::Radio("Zeta", "MODBUS", 3), editortest::Radio("O'Brien's farm", "IVC MUX", 1),
                   editortest::TwoWire("alpha", "MODBUS", 2)});
    // Input() hands this connection to RebuildSystemsList, and Rows() reads pages from it. The
    // attached aliases UserDB and SysDB give the list's queries the user and catalogue files.
    sqlite3_open(":memory:", &scratch_);
    for (const auto& [path, name] : {std::pair{folder_.UserPath(), "UserDB"}, {folder_.CataloguePath(), "SysDB"}}) {
      const std::string sql = "ATTACH DATABASE '" + path + "' AS " + name;
      sqlite3_exec(scratch_, sql.c_str(), nullptr, nullptr, nullptr);
    }
  }
  void TearDown() override { sqlite3_close_v2(scratch_); }

  SystemsListInput Input() {
    SystemsListInput in;
    in.user = folder_.User();
    in.scratch = scratch_;
    in.builderFinished = true;
    return in;
  }
  // Reads one page starting at row 0, up to 50 rows, in the given order. The EXPECT only reports a
  // failed read; the rows gathered so far are still returned.
  std::vector<std::vector<std::string>> Rows(const CString& order) {
    std::vector<std::vector<std::string>> rows;
    EXPECT_TRUE(ReadSystemsListPage(scratch_, order, 0, 50, &rows));
    return rows;
  }
  // Formats LastModifyTime in local time as YYYYmmdd_HHMMSS, the same shape as requestedVersion
  // values such as "19990101_000000". at(0) throws if no system has that name.
  std::string Stamp(const std::string& name) {
    return Column(folder_.User(),
                  "SELECT strftime('%Y%m%d_%H%M%S', LastModifyTime, 'localtime') FROM Systems WHERE SystemName = '" +
                      name + "'")
        .at(0);
  }

  editortest::ProgramFolder folder_;
  sqlite3* scratch_ = nullptr;
};

TEST_F(SystemsList, ListsEverySystemInNameOrderWithItsRtus) {
  // A system parked by an interrupted edit is not listed.
  sqlite3_exec(folder_.User(),
               "INSERT INTO Systems (SystemID, SystemName, BusType, SystemTypeID, LastModifyTime) VALUES (40, "
               "'Zeta-AutoRenamedForChildImport!', 'MODBUS', 1, datetime('now'))",
               nullptr, nullptr, nullptr);
  // rowCount is 3, not 4: the row parked under an "-AutoRenamedForChildImport!" name is left out.
  const SystemsListResult result = RebuildSystemsList(Input());
  EXPECT_EQ(result.rowCount, 3);
  SystemsListOrder order;
  const auto rows = Rows(order.Clause());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][1], "alpha");
  EXPECT_EQ(rows[1][1], "O'Brien's farm");
  EXPECT_EQ(rows[2][1], "Zeta");
  // Column 0 puts the system kind before the bus type in brackets: "2-Wire" for two-wire systems
  // and "Tavix" for the others.
  EXPECT_EQ(rows[0][0], "2-Wire (MODBUS)");
  EXPECT_EQ(rows[1][0], "Tavix (IVC MUX)");
  // RTUs: neither the base, RTU0 of a two-wire system counts as an RTU
  // (it is no base), nor the host.
  EXPECT_EQ(rows[0][2], "3");
  EXPECT_EQ(rows[1][2], "1");
  // Worked example: Zeta has a base plus three RTUs, giving 3, while alpha's RTU0 to RTU2 all
  // count, also giving 3.
  EXPECT_EQ(rows[2][2], "3");
  EXPECT_FALSE(rows[2][6].empty());
  EXPECT_FALSE(result.systemFound);
}

// A requested version equal to the stored stamp gives column 3 "Active (stamp)" and an empty
// column 5. An earlier requested stamp gives "Newer" and a later one gives "Older".
TEST_F(SystemsList, StatusAgainstTheRequestedVersion) {
  SystemsListInput in = Input();
  in.requestedName = "Zeta";
  in.requestedVersion = Stamp("Zeta");
  SystemsListResult result = RebuildSystemsList(in);
  EXPECT_TRUE(result.systemFound);
  auto rows = Rows(SystemsListOrder().Clause());
  EXPECT_EQ(rows[2][3], "Active (" + in.requestedVersion.str() + ")");
  EXPECT_EQ(rows[2][5], "");
  // The activated system is last in name order: its row decides the button.
  ASSERT_TRUE(result.activateEnabled.has_value());
  // Activate stays disabled when the last row in name order is the requested system at exactly its
  // activated version.
  EXPECT_FALSE(*result.activateEnabled);

  // Worked example: Zeta was saved after 1999-01-01, so it is newer than this requested version
  // and Activate enables.
  in.requestedVersion = "19990101_000000";
  result = RebuildSystemsList(in);
  EXPECT_EQ(Rows(SystemsListOrder().Clause())[2][5], "Newer");
  EXPECT_TRUE(*result.activateEnabled);
  in.requestedVersion = "29990101_000000";
  RebuildSystemsList(in);
  EXPECT_EQ(Rows(SystemsListOrder().Clause())[2][5], "Older");
  // Saved after the tree was last filled: newer, though older than the activated version.
  in.referenceStamp = "19990101_000000";
  RebuildSystemsList(in);
  EXPECT_EQ(Rows(SystemsListOrder().Clause())[2][5], "Newer");
  EXPECT_EQ(Rows(SystemsListOrder().Clause())[0][5], "Newer");

  // Another system last in name order enables the button, while the builder has finished.
  in = Input();
  in.requestedName = "alpha";
  in.requestedVersion = Stamp("alpha");
  // Zeta, not the requested alpha, is last in name order; the button then depends only on
  // builderFinished.
  in.builderFinished = false;
  EXPECT_FALSE(*RebuildSystemsList(in).activateEnabled);
  in.builderFinished = true;
  EXPECT_TRUE(*RebuildSystemsList(in).activateEnabled);
}

// SystemID 2 is the second system built, O'Brien's farm. The database's Active mark shows as "Last
// activated" in column 4. chosenRow is that system's index in name order: alpha, O'Brien's farm,
// Zeta gives 1.
TEST_F(SystemsList, MarksTheSystemActiveInTheDatabaseAndFindsTheChosenRow) {
  sqlite3_exec(folder_.User(), "UPDATE Systems SET Description = 'Active' WHERE SystemID = 2", nullptr, nullptr,
               nullptr);
  SystemsListInput in = Input();
  in.chosenSystem = "O'Brien's farm";
  const SystemsListResult result = RebuildSystemsList(in);
  EXPECT_EQ(result.chosenRow, 1);
  EXPECT_EQ(Rows(SystemsListOrder().Clause())[1][4], "Last activated");
}

// Clicking the column already sorted (2, System) flips the direction. Clicking another column
// sorts it ascending with upper(System) as the tie-break, and a second click flips it.
TEST(SystemsListOrderTest, HeaderClicksSortAsThePartSays) {
  SystemsListOrder order;
  EXPECT_EQ(order.Clause(), " ORDER BY upper(System) ASC");
  order.Click(2);
  EXPECT_EQ(order.Clause(), " ORDER BY upper(System) DESC");
  order.Click(3);
  EXPECT_EQ(order.Clause(), " ORDER BY NumberOfUnits ASC, upper(System)");
  order.Click(3);
  EXPECT_EQ(order.Clause(), " ORDER BY NumberOfUnits DESC, upper(System)");
  order.Click(7);
  EXPECT_EQ(order.Clause(), " ORDER BY LastModTime ASC, upper(System)");
}

// Worked example: a 720-wide list leaves 700 to share, so column 1 gets 700 × 17 / 70 = 170. In
// picker mode, column 3 gets width 0 and the shares total 52 instead of 70.
TEST(SystemsListColumns, WidthsShareTheListAndThePickerHidesTheStatus) {
  EXPECT_EQ(SystemsListColumnWidth(720, 1, false), 700 * 17 / 70);
  EXPECT_EQ(SystemsListColumnWidth(720, 2, false), 700 * 4 / 70);
  EXPECT_EQ(SystemsListColumnWidth(540, 3, true), 0);
  EXPECT_EQ(SystemsListColumnWidth(540, 1, true), 520 * 17 / 52);
  EXPECT_STREQ(SystemsListColumnAt(3).heading, "Corvane Status");
  EXPECT_TRUE(SystemsListColumnAt(2).centred);
}

}  // namespace
