// What the list builders do with what they were not made for, and what they
// never do: write the working copy.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ioconfig/addressing/lists/address_first_lists.h"
#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/lists/mapping_indexes.h"
#include "ioconfig/addressing/lists/param_first_lists.h"
#include "tests/ioconfig/addressing/mapping_lists_fixture.h"

using namespace ioconfig;
using listtest::MappingListsTest;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

namespace {

// Builds every list that a click on a left row would build for one page state, then checks that
// the connections and the page are left settled. WorkingCopy takes the snapshot that the tests
// compare before and after.
class ListBadInputTest : public MappingListsTest {
protected:
  // Every list a click on the left row builds, in the arrangement of the
  // state; each build must succeed.
  void BuildAll(MappingPageState& state, int row) {
    // The rebuild runs first because ReadParamRow then reads the chosen row from the scratch list
    // it has just filled. The row is a zero-based position in that list, one less than its ID.
    std::vector<BuiltList> built = {RebuildMappingLists(Ctx(state), links_)};
    // The reversed view is parameter-first, so its right-hand lists are the addresses of the
    // chosen parameter and the free addresses. Otherwise the four address-first lists are built.
    if (state.reverseView) {
      built.push_back(BuildParamAddressList(Ctx(state), ReadParamRow(db_.Scratch(), state, row)));
      built.push_back(BuildFreeAddressList(Ctx(state), row));
    } else {
      built.push_back(BuildAddressParamList(Ctx(state)));
      built.push_back(BuildUnmappedParamList(Ctx(state)));
      built.push_back(BuildOccupantsAtAddress(Ctx(state), row));
      built.push_back(BuildMappableParamsAtAddress(Ctx(state), row));
    }
    // Each failure message carries the table name, the system and the range position, so a failing
    // build names itself.
    for (const BuiltList& list : built) {
      EXPECT_TRUE(list.ok) << list.table.str() << " of system " << state.systemId << " at " << state.rangeSelection;
    }
    ExpectSettled();
  }
  // No transaction left open, no list left without redrawing, no wait cursor.
  void ExpectSettled() {
    // sqlite3_get_autocommit returns nonzero only when no transaction is open on that connection.
    // A builder that began a transaction and did not end it shows up here.
    EXPECT_TRUE(sqlite3_get_autocommit(db_.Scratch()));
    EXPECT_TRUE(sqlite3_get_autocommit(db_.User()));
    EXPECT_FALSE(view_.AnyRedrawOff());
    EXPECT_EQ(view_.busyDepth, 0);
  }
  // Takes the rows of every Temp table plus each schema entry of the user connection. An added
  // table or index shows as a difference, as well as a changed row.
  Strings WorkingCopy() {
    Strings dump = testsupport::DumpTables(db_.User(), "Temp%");
    for (const std::string& row : testsupport::QueryRows(db_.User(), "SELECT type, name, sql FROM sqlite_master")) {
      dump.push_back(row);
    }
    return dump;
  }
};

// Seeds mappings on the MODBUS, IVC, parallel and Elgal systems plus a script target, so the
// builders meet filled data on every kind of bus before the snapshot is taken.
TEST_F(ListBadInputTest, NoListBuildWritesTheWorkingCopy) {
  db_.AddMapping(Param(userdb::kModbusDefault, "DRILLDOWN", "drilldown"), 40705);
  db_.AddMapping(Param(userdb::kModbusDefault, "DI", "value"), 10001);
  db_.AddMapping(Param(userdb::kModbusV1, "DO", "desired"), 5);
  db_.AddMapping(Param(userdb::kIvcMux, "DI", "value"), 16145, 0, 1);
  db_.AddMapping(Param(userdb::kParallel, "DO", "desired"), 3);
  // Elgal mappings as the fixture adds them: no native address yet, and a
  // "Do not map" row without a card.
  db_.AddElgalMapping(Param(userdb::kElgal, "DI", "value"), 1, "DI", 1, 1);
  db_.Exec("INSERT INTO TempELGALMap (IOParamID, Access, ADDR) VALUES (" +
           std::to_string(Param(userdb::kElgal, "DO", "desired")) + ", 'W', 0)");
  db_.SetScriptTarget(Param(userdb::kIvcPro, "DO", "desired"), db_.IoId(userdb::kIvcPro, "DI"), "value");
  const Strings before = WorkingCopy();

  for (int system = 1; system <= userdb::kSystemCount; ++system) {
    for (bool reverse : {false, true}) {
      MappingPageState state = Page(system, RangeKind::kBitW);
      state.reverseView = reverse;
      // Page lays out the bus ranges at positions 0..n-1 and puts "Direct IO" last. Stopping at
      // its position therefore visits every bus range and never the direct-link lists.
      for (int position = 0; state.PositionOf(RangeKind::kDirectIo) != position; ++position) {
        state.rangeSelection = position;
        // Both flags are set again at each position, so every pass starts with the same flags
        // whatever the previous builds left in them.
        state.paramsAtAddressStale = state.unmappedParamsStale = true;
        BuildAll(state, 0);
        // Row 0 is the first row of the left list and -1 lies before any row; the builds must
        // succeed for both.
        BuildAll(state, -1);
      }
    }
  }
  EXPECT_EQ(WorkingCopy(), before);
}

// Dumps every LIST table for three systems, both arrangements and both bit ranges. It then creates
// the indexes and dumps again, and the rows must match exactly.
TEST_F(ListBadInputTest, TheIndexesChangeNoList) {
  const int value = Param(userdb::kModbusDefault, "DI", "value");
  db_.AddMapping(value, 0);  // "Do not map" first: the first map row decides
  db_.AddMapping(value, 10003);
  db_.AddMapping(Param(userdb::kModbusDefault, "DO", "desired"), 7);
  db_.AddLink(value, Param(userdb::kModbusDefault, "DO", "desired"));
  db_.SetScriptTarget(Param(userdb::kModbusDefault, "DO", "desired"), db_.IoId(userdb::kModbusDefault, "DI"), "value");
  db_.AddElgalMapping(Param(userdb::kElgal, "DI", "value"), 3, "DI", 1, 2);
  auto lists = [&] {
    Strings all;
    for (int system : {userdb::kModbusDefault, userdb::kElgal, userdb::kIvcMux}) {
      for (bool reverse : {false, true}) {
        for (RangeKind kind : {RangeKind::kBitR, RangeKind::kBitW}) {
          MappingPageState state = Page(system, kind);
          state.reverseView = reverse;
          BuildAll(state, 2);
          for (const std::string& row : testsupport::DumpTables(db_.Scratch(), "LIST%")) all.push_back(row);
        }
      }
    }
    return all;
  };
  const Strings without = lists();
  ASSERT_EQ(EnsureMappingListIndexes(db_.User()), 0);
  // In LIKE the underscore matches any one character, so this counts every schema object whose
  // name has "Lists" after at least one character.
  EXPECT_EQ(testsupport::QueryInt(db_.User(), "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%_Lists%'"), 16);
  EXPECT_EQ(lists(), without);
  // A second call, with the indexes already present, must still return 0.
  EXPECT_EQ(EnsureMappingListIndexes(db_.User()), 0);
}

TEST_F(ListBadInputTest, NoSystemOrAnUnknownBusGivesEmptyLists) {
  struct Case {
    int systemId;
    const char* busType;
  };
  // The second case hides a second SQL statement in the bus type. The check at the end that
  // TempIOs still exists shows that statement never ran.
  for (const Case& c : {Case{0, ""}, Case{userdb::kModbusDefault, "CAN; DROP TABLE TempIOs"}}) {
    for (bool reverse : {false, true}) {
      MappingPageState state = Page(userdb::kModbusDefault, RangeKind::kBitR);
      // Only systemId and busType change, so the range layout stays that of the default MODBUS
      // page.
      state.systemId = c.systemId;
      state.busType = c.busType;
      state.reverseView = reverse;
      BuildAll(state, 0);
      EXPECT_EQ(Count("LIST2"), 0) << c.busType;
      if (reverse) {
        EXPECT_EQ(Count("LIST3"), 0);
        EXPECT_EQ(Rows("SELECT ADDR FROM LIST4"), Strings{"0"});  // "Do not map" alone
      } else {
        // In the address-first arrangement the right lists are the filter tables, and both must be
        // empty.
        EXPECT_EQ(Count("LIST3_FILTER") + Count("LIST4_FILTER"), 0);
      }
    }
  }
  EXPECT_TRUE(testsupport::TableExists(db_.User(), "TempIOs"));
}

TEST_F(ListBadInputTest, AParameterThatIsGoneStillGivesAFreeList) {
  const int value = Param(userdb::kModbusDefault, "DI", "value");
  MappingPageState state = Page(userdb::kModbusDefault, RangeKind::kBitR);
  state.reverseView = true;
  BuildMappableParamList(Ctx(state));
  const int row = static_cast<int>(
      testsupport::QueryInt(db_.Scratch(), "SELECT ID - 1 FROM LIST2 WHERE ParamID = " + std::to_string(value)));
  const ParamRowTexts texts = ReadParamRow(db_.Scratch(), state, row);
  db_.Exec("DELETE FROM TempIOParams WHERE IOParamID = " + std::to_string(value));
  // The texts were read before the delete and no longer match any parameter, so that parameter's
  // address list comes out empty.
  EXPECT_EQ(BuildParamAddressList(Ctx(state), texts).rows, 0);
  // The free list does not depend on the row. It holds 10000 free bit-input addresses plus one
  // more row, and gives the same count for a valid row and for row 99999.
  EXPECT_EQ(BuildFreeAddressList(Ctx(state), row).rows, 10000 + 1);
  EXPECT_EQ(BuildFreeAddressList(Ctx(state), 99999).rows, 10000 + 1);  // a row past the list
  ParamRowTexts garbled = texts;
  // A card text carrying an always-true condition still yields no rows.
  garbled.card = "1 OR 1=1";
  EXPECT_EQ(BuildParamAddressList(Ctx(state), garbled).rows, 0);
  ExpectSettled();
}

TEST_F(ListBadInputTest, DataTypesWithoutTheBusColumn) {
  // The fixture's connections are closed so that the catalogue file can be edited directly. The
  // scratch lists are then filled again from the edited catalogue.
  db_.CloseConnections();
  {
    sqlite3* catalogue = nullptr;
    ASSERT_EQ(sqlite3_open(db_.CataloguePath().c_str(), &catalogue), SQLITE_OK);
    // bit loses its MODBUS width and the IVC PRO column is dropped altogether, which sets up the
    // two cases below.
    testsupport::userdb::ExecOrFail(catalogue, "UPDATE DataTypes SET MODBus = NULL WHERE DataType = 'bit'");
    testsupport::userdb::ExecOrFail(catalogue, "ALTER TABLE DataTypes DROP COLUMN \"IVC PRO\"");
    sqlite3_close(catalogue);
  }
  db_.FillScratchLists();
  const Strings before = WorkingCopy();

  // A type with no width on the bus is not offered on it; 'var' still is.
  MappingPageState modbus = Page(userdb::kModbusDefault, RangeKind::kBitR);
  modbus.reverseView = true;
  EXPECT_TRUE(BuildMappableParamList(Ctx(modbus)).ok);
  EXPECT_EQ(Count("LIST2 WHERE Param IN ('value', 'any_error')"), 0);

  // No column at all: the parameter lists fail and stay empty.
  MappingPageState pro = Page(userdb::kIvcPro, RangeKind::kBitR);
  pro.reverseView = true;
  const BuiltList params = BuildMappableParamList(Ctx(pro));
  // With the column gone, the parameter list reports failure and leaves both LIST2 and the page's
  // left list empty rather than partly filled.
  EXPECT_FALSE(params.ok);
  EXPECT_EQ(params.rows, 0);
  EXPECT_EQ(Count("LIST2"), 0);
  EXPECT_EQ(view_.Count(MappingList::kLeft), 0);
  pro.reverseView = false;
  // The address list still builds, with 256 rows, on the bus whose column is gone.
  EXPECT_TRUE(BuildAddressList(Ctx(pro)).ok);
  EXPECT_EQ(Count("LIST2"), 256);
  // Its result is not checked. Only the mappable-parameters-at-address list is expected to fail
  // here.
  BuildUnmappedParamList(Ctx(pro));
  EXPECT_FALSE(BuildMappableParamsAtAddress(Ctx(pro), 0).ok);
  EXPECT_EQ(Count("LIST4_FILTER"), 0);
  ExpectSettled();
  // Even after these failures, the working copy equals the snapshot taken after the refill.
  EXPECT_EQ(WorkingCopy(), before);
}

}  // namespace
