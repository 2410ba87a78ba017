// Fixed map entries, name lookups and the reordering of list tables.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "configdb/userdb/address_list_job.h"
#include "ioconfig/addressing/ranges/address_list_builder.h"
#include "ioconfig/addressing/buses/fixed_map_entries.h"
#include "ioconfig/addressing/ranges/range_tables.h"
#include "ioconfig/addressing/reorder_table.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/user_db_fixture.h"

using namespace ioconfig;
using testsupport::QueryInt;
using testsupport::QueryRows;
using testsupport::QueryText;
namespace userdb = testsupport::userdb;

namespace {

// Mapped reads the access letter joined to the address of a parameter's row in a map table; the
// tests take "" as no row.
class FixedEntriesTest : public ::testing::Test {
protected:
  std::string Mapped(const std::string& table, int systemId, const std::string& param) {
    return QueryText(db_.User(), "SELECT Access || ADDR FROM " + table + " WHERE IOParamID = " +
                                     std::to_string(db_.ParamId(systemId, Type(param), param)));
  }
  // Only drilldown is looked up with the DRILLDOWN type; every other name used here is
  // INFORMATION.
  static std::string Type(const std::string& param) {
    if (param == "drilldown") return "DRILLDOWN";
    return "INFORMATION";
  }

  testsupport::UserDbFixture db_;
};

// With the third argument 1, the MODBUS V1 system gets fixed rows for drilldown and avail_units.
// Calling again with 2 removes both rows.
TEST_F(FixedEntriesTest, BlockParametersTakeTheirBusesFixedPlaces) {
  sqlite3* user = db_.User();
  ASSERT_EQ(MapFixedBlockParams(user, userdb::kModbusV1, 1, 1), 0);
  EXPECT_EQ(Mapped("TempMODBUSMap", userdb::kModbusV1, "drilldown"), "W40705");
  EXPECT_EQ(Mapped("TempMODBUSMap", userdb::kModbusV1, "avail_units"), "W40481");
  // The system changes to another mode: both lose their rows.
  ASSERT_EQ(MapFixedBlockParams(user, userdb::kModbusV1, 2, 1), 0);
  EXPECT_EQ(Mapped("TempMODBUSMap", userdb::kModbusV1, "drilldown"), "");
  EXPECT_EQ(Mapped("TempMODBUSMap", userdb::kModbusV1, "avail_units"), "");

  // After avail_units is mapped to 7, the IVC 64 call gives drilldown W65535 but leaves
  // avail_units with no row in TempIVC_64Map.
  db_.AddMapping(db_.ParamId(userdb::kIvc64, "INFORMATION", "avail_units"), 7);
  ASSERT_EQ(MapFixedBlockParams(user, userdb::kIvc64, 1, 1), 0);
  EXPECT_EQ(Mapped("TempIVC_64Map", userdb::kIvc64, "drilldown"), "W65535");
  EXPECT_EQ(Mapped("TempIVC_64Map", userdb::kIvc64, "avail_units"), "");

  // For Elgal the existing drilldown mapping is removed, and neither the Elgal nor the MODBUS map
  // table gains a row.
  db_.AddElgalMapping(db_.ParamId(userdb::kElgal, "DRILLDOWN", "drilldown"), 1, "DO", 1, 1);
  ASSERT_EQ(MapFixedBlockParams(user, userdb::kElgal, 1, 1), 0);
  EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM TempELGALMap"), 0);
  EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM TempMODBUSMap"), 0);
}

TEST_F(FixedEntriesTest, AnyErrorTakesTheGivenAddressOrNone) {
  sqlite3* user = db_.User();
  // Each call replaces the previous any_error address, and an address of 0 removes the row.
  ASSERT_EQ(MapAnyErrorParam(user, userdb::kModbusDefault, 10100), 0);
  EXPECT_EQ(Mapped("TempMODBUSMap", userdb::kModbusDefault, "any_error"), "W10100");
  ASSERT_EQ(MapAnyErrorParam(user, userdb::kModbusDefault, 10200), 0);
  EXPECT_EQ(Mapped("TempMODBUSMap", userdb::kModbusDefault, "any_error"), "W10200");
  ASSERT_EQ(MapAnyErrorParam(user, userdb::kModbusDefault, 0), 0);
  EXPECT_EQ(Mapped("TempMODBUSMap", userdb::kModbusDefault, "any_error"), "");
  // A parameter the system lacks, a name with a quote: nothing happens.
  EXPECT_EQ(MapFixedParam(user, userdb::kModbusDefault, "no_such'param", 5), 0);
  EXPECT_EQ(QueryInt(user, "SELECT COUNT(*) FROM TempMODBUSMap"), 0);
}

// A bus type the code does not know, here one holding SQL, makes MapFixedBlockParams return 1. The
// MODBUS table keeps its one row and no transaction is left open.
TEST_F(FixedEntriesTest, AnUnknownBusLeavesEveryMapTableAlone) {
  db_.Exec("UPDATE TempSystems SET BusType = 'CAN; DROP TABLE TempMODBUSMap' WHERE SystemID = " +
           std::to_string(userdb::kModbusDefault));
  db_.AddMapping(db_.ParamId(userdb::kModbusV1, "DRILLDOWN", "drilldown"), 40705);
  EXPECT_EQ(MapFixedBlockParams(db_.User(), userdb::kModbusDefault, 1, 1), 1);
  EXPECT_EQ(QueryInt(db_.User(), "SELECT COUNT(*) FROM TempMODBUSMap"), 1);
  EXPECT_TRUE(sqlite3_get_autocommit(db_.User()));
}

TEST_F(FixedEntriesTest, NamesFindTheirAbsoluteAddressBothWays) {
  // The bus address lists are built from the database paths through a job already marked running.
  // FillRangeTables then fills the scratch range tables that the lookups read.
  configdb::AddressListJob job;
  job.userPath = db_.UserPath();
  job.cataloguePath = db_.CataloguePath();
  AddressListReport report;
  job.state.store(configdb::kAddressListRunning);
  ASSERT_EQ(BuildBusAddressLists(job, report), kBuildDone);
  sqlite3* scratch = db_.Scratch();
  ASSERT_EQ(FillRangeTables(scratch), 0);

  struct Case {
    const char* table;
    const char* bus;
    const char* name;
    int address;
    const char* access;
  };
  // Names absent from the table, a quote in the name, or a table string carrying extra SQL give
  // address 0 and leave access untouched.
  const Case cases[] = {
      {"UserDB.IVC_MUXAddrList", "IVC MUX", "IVC 2 Input 1", 16401, "R"},
      {"UserDB.IVC_MUXAddrList", "IVC MUX", "IVC 8 Output 256", 2048, "W"},
      {"MODBUS_BIT_W", "MODBUS", "MODBUS Output 17", 17, "W"},
      {"IVC_MUX_BIT_R", "IVC MUX", "IVC 3 Input 2", 16658, "R"},
      {"MODBUS_BIT_W", "MODBUS", "MODBUS Output 10001", 0, "unchanged"},
      {"MODBUS_BIT_W", "MODBUS", "O'Brien", 0, "unchanged"},
      {"MODBUS_BIT_W WHERE 1", "MODBUS", "MODBUS Output 1", 0, "unchanged"},
  };
  for (const Case& c : cases) {
    CString access = "unchanged";
    const int address = FindAddressByName(scratch, c.table, c.name, access);
    EXPECT_EQ(address, c.address) << c.name;
    EXPECT_EQ(access, c.access) << c.name;
    // The lookup the other way uses the same numbering and gives the name back.
    if (address != 0) {
      // The reverse lookup runs only for names that were found, and it reuses the access the
      // forward lookup set.
      EXPECT_EQ(LookupAddressName(db_.User(), c.bus, address, access), c.name);
    }
  }
}

// ReorderTable rebuilds the table with IDs 1 to N in the given column's order, keeping column
// types and data. No TempLIST4 table remains afterwards.
TEST(ReorderTableTest, RowsAreNumberedOneToNInTheGivenOrderAfterDeletions) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE LIST4 (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR INTEGER, Name "
                         "CHAR(30), \"Use\" TEXT); CREATE INDEX LIST4_Index ON LIST4 (ADDR); INSERT INTO LIST4 (ADDR, "
                         "Name, \"Use\") VALUES (50, 'e', 'x'), (10, 'a', NULL), (40, 'd', 'y'), (20, 'b', NULL), (30, "
                         "'c', 'z'); DELETE FROM LIST4 WHERE ADDR IN (20, 50)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // After the deletions, IDs 2, 3 and 5 hold ADDR 10, 40 and 30; ordered by ADDR they become 1|10,
  // 2|30 and 3|40. Row a's NULL Use reads back as ~.
  ASSERT_EQ(ReorderTable(db, "LIST4", "ADDR"), 0);
  EXPECT_EQ(QueryRows(db, "SELECT ID, ADDR, Name, \"Use\" FROM LIST4 ORDER BY ID"),
            (std::vector<std::string>{"1|10|a|~", "2|30|c|z", "3|40|d|y"}));
  EXPECT_EQ(QueryText(db, "SELECT type FROM pragma_table_info('LIST4') WHERE name = 'Name'"), "CHAR(30)");
  EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'TempLIST4%'"), 0);

  // A copy that fails halfway leaves the table as it was, and no transaction open.
  const std::vector<std::string> before = QueryRows(db, "SELECT * FROM LIST4 ORDER BY ID");
  // An unknown column makes the copy fail. ReorderTable returns 1, the rows stay as they were, no
  // temporary table is left and autocommit is back on.
  EXPECT_EQ(ReorderTable(db, "LIST4", "NoSuchColumn"), 1);
  EXPECT_EQ(QueryRows(db, "SELECT * FROM LIST4 ORDER BY ID"), before);
  EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'TempLIST4%'"), 0);
  EXPECT_TRUE(sqlite3_get_autocommit(db));
  // An unknown table, or a table name carrying a second statement, also returns 1 and changes
  // nothing.
  EXPECT_EQ(ReorderTable(db, "NoSuchTable", "ADDR"), 1);
  EXPECT_EQ(ReorderTable(db, "LIST4; DROP TABLE LIST4", "ADDR"), 1);
  EXPECT_EQ(QueryRows(db, "SELECT * FROM LIST4 ORDER BY ID"), before);

  // Inside a transaction of the caller's it is a part of it.
  ASSERT_EQ(sqlite3_exec(db, "BEGIN; DELETE FROM LIST4 WHERE ADDR = 10", nullptr, nullptr, nullptr), SQLITE_OK);
  // Inside the caller's open transaction the reorder becomes part of it. ADDR DESC numbers 40 then
  // 30, and ROLLBACK restores the rows from before the BEGIN.
  EXPECT_EQ(ReorderTable(db, "LIST4", "ADDR DESC"), 0);
  EXPECT_EQ(QueryRows(db, "SELECT ID, ADDR FROM LIST4 ORDER BY ID"), (std::vector<std::string>{"1|40", "2|30"}));
  ASSERT_EQ(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(QueryRows(db, "SELECT * FROM LIST4 ORDER BY ID"), before);
  sqlite3_close(db);
}

}  // namespace
