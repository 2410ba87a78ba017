// The user database schema: a new database against the stored reference,
// bus table names and the views over the working copy.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <sstream>

#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "configdb/userdb/user_schema.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/temp_folder.h"

using namespace configdb;

namespace {

// Bus names as the schema receives them; spaces are allowed here because BusTablePrefix turns them
// into underscores for table names.
const std::vector<CString> kBuses = {"ELGAL", "IVC 64", "IVC MUX", "IVC PRO", "MODBUS", "Parallel Controller"};

// Renders every schema object except SQLite's own as one text line. A table becomes "table T: A
// INTEGER, B TEXT". An index becomes "index I: T (A, B)". Views and triggers are just "type name".
// This lets a whole schema be compared against a plain text file.
std::vector<std::string> DumpSchema(sqlite3* db) {
  std::vector<std::string> lines;
  SqlRows objects(db,
                  "SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name",
                  __LINE__);
  while (objects.Next()) {
    const std::string type = objects.Text(0).str();
    const std::string name = objects.Text(1).str();
    std::string line = type + " " + name;
    if (type == "table") {
      line += ":";
      SqlRows columns(db, "SELECT name, type FROM pragma_table_info(?)", __LINE__, {CString(name.c_str())});
      std::string list;
      while (columns.Next()) list += (list.empty() ? " " : ", ") + columns.Text(0).str() + " " + columns.Text(1).str();
      line += list;
    } else if (type == "index") {
      line += ": " + objects.Text(2).str() + " (";
      SqlRows columns(db, "SELECT name FROM pragma_index_info(?)", __LINE__, {CString(name.c_str())});
      std::string list;
      while (columns.Next()) list += (list.empty() ? "" : ", ") + columns.Text(0).str();
      line += list + ")";
    }
    lines.push_back(line);
  }
  // Lines begin with the object type, so the name order from the query is lost; both sides are
  // sorted the same way before comparing.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Reads the reference from the test data folder, dropping blank lines and lines starting with '#'.
// If the file can't be read, a failure is recorded and an empty list comes back.
std::vector<std::string> ReadReference() {
  const std::string path = std::string(CORVANE_CONFIGDB_TEST_DATA) + "/user_schema_reference.txt";
  std::string text;
  EXPECT_TRUE(platform::ReadWholeFile(path, text)) << path;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class UserSchemaTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test gets a new, empty database file in its own temp folder; if it can't be opened the
    // test stops here.
    ASSERT_EQ(sqlite3_open_v2(dir_.File("user.TVX").c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(db_); }

  testsupport::TempFolder dir_;
  sqlite3* db_ = nullptr;
};

TEST_F(UserSchemaTest, NewDatabaseMatchesTheStoredReference) {
  ASSERT_EQ(CreateUserSchema(db_, kBuses), 0);
  EXPECT_EQ(DumpSchema(db_), ReadReference());
  // Repeatable: a second pass changes nothing.
  ASSERT_EQ(CreateUserSchema(db_, kBuses), 0);
  EXPECT_EQ(DumpSchema(db_), ReadReference());
  // DumpSchema shows only column names and types, so the key clause of Systems is checked in its
  // stored CREATE text instead.
  EXPECT_NE(SqlQueryText(db_, "SELECT sql FROM sqlite_master WHERE name='Systems'", __LINE__)
                .str()
                .find("ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL"),
            std::string::npos);
}

TEST_F(UserSchemaTest, BusPrefixesAndNamesFromData) {
  // Spaces become underscores; names holding characters such as ';' or a quote, or an empty name,
  // give an empty prefix, so no table name is built from them.
  EXPECT_EQ(BusTablePrefix("IVC MUX"), "IVC_MUX");
  EXPECT_EQ(BusTablePrefix("Parallel Controller"), "Parallel_Controller");
  EXPECT_EQ(BusTablePrefix("X; DROP TABLE Systems"), "");
  EXPECT_EQ(BusTablePrefix("A'B"), "");
  EXPECT_EQ(BusTablePrefix(""), "");
  // A bus the program does not know yet gets the generic layout.
  ASSERT_EQ(CreateUserSchema(db_, {"Field Bus 9"}), 0);
  // The generic map has ADDR but no Channel column.
  EXPECT_TRUE(ColumnExists(db_, "Field_Bus_9Map", "ADDR"));
  EXPECT_FALSE(ColumnExists(db_, "Field_Bus_9Map", "Channel"));
  EXPECT_TRUE(TableExists(db_, "Field_Bus_9DirectMap"));
  // With two buses given, the list has 20 names; the two positions checked pin where each bus's
  // tables fall for this bus order.
  const std::vector<CString> copies = WorkingCopyTables({"MODBUS", "IVC_MUX"});
  EXPECT_EQ(copies.size(), 20u);
  EXPECT_EQ(copies[14], "MODBUSMap");
  EXPECT_EQ(copies[17], "IVC_MUXDirectMap");
}

// Copies the working tables into their Temp twins, inserts one system, unit, card and IO with two
// parameters and one map row, then reads the views built over them.
TEST_F(UserSchemaTest, MappedIoViewsOverTheWorkingCopy) {
  ASSERT_EQ(CreateUserSchema(db_, kBuses), 0);
  for (const CString& table : WorkingCopyTables({"IVC_MUX", "ELGAL"})) {
    // Source and target are the same connection here.
    ASSERT_EQ(CopyTableToTemp(db_, db_, table, false), 0) << table.str();
  }
  const char* rows[] = {
      "INSERT INTO TempSystems (SystemID, SystemName, BusType) VALUES (1, 'S', 'IVC MUX')",
      "INSERT INTO TempBaseUnit (UnitID, SystemID, ESN, Description, IsHost, IsTemplate) VALUES (5, 1, 'E5', 'U', 0, 0)",
      "INSERT INTO TempCards (CardID, UnitID, CardNumber, CardType) VALUES (2, 5, 1, '776')",
      ("INSERT INTO TempIOs (IOID, CardID, UnitID, IONumber, IOName, IOType, Version) VALUES (9, 2, 5, 1, 'in', 'SER_ARRAY', "
       "'BLOCK_READ')"),
      "INSERT INTO TempIOParams (IOParamID, IOID, ParamName, DataType, Access, Value) VALUES (20, 9, 'value', 'var', 'R', NULL)",
      "INSERT INTO TempIOParams (IOParamID, IOID, ParamName, DataType, Access, Value) VALUES (21, 9, 'size', 'u8', 'W', '12')",
      "INSERT INTO TempIVC_MUXMap (IOParamID, Access, Channel, ADDR) VALUES (20, 'R', 3, 10017)",
  };
  for (const char* sql : rows) ASSERT_EQ(SqlExec(db_, sql, __LINE__), 0) << sql;
  SqlRows view(db_, "SELECT Addr, Channel, Occupied, UnitName, CardType FROM IVC_MUXMappedIO_VIEW", __LINE__);
  ASSERT_TRUE(view.Next());
  EXPECT_EQ(view.Int(0), 10017);
  EXPECT_EQ(view.Int(1), 3);
  // The expected 12 matches the Value '12' on the IO's 'size' parameter.
  EXPECT_EQ(view.Int(2), 12);
  EXPECT_EQ(view.Text(3), "U");
  SqlRows all(db_, "SELECT * FROM IVC_MUXMappedIO_VIEW", __LINE__);
  // Pins the column order of the view: 19 columns, with Addr (any case), Channel and IOID at fixed
  // positions.
  ASSERT_EQ(all.ColumnCount(), 19);
  EXPECT_TRUE(all.ColumnName(15).EqualsNoCase("Addr"));
  EXPECT_EQ(all.ColumnName(16), "Channel");
  EXPECT_EQ(all.ColumnName(17), "IOID");
  // One row per inserted parameter.
  EXPECT_EQ(SqlQueryInt(db_, "SELECT COUNT(*) FROM IOParams_View", __LINE__), 2);
  EXPECT_EQ(SqlQueryInt(db_, "SELECT COUNT(*) FROM Route_View", __LINE__), 1);
}

}  // namespace
