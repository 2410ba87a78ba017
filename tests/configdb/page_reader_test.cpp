// Paging a big table for an owner-data list: one statement a page, keys
// that make a jump as cheap as a step, filter values bound, and rows that
// change under the reader.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "configdb/statements/page_reader.h"
#include "tests/support/temp_folder.h"

namespace {

using configdb::PageQuery;
using configdb::PageReader;
using Page = std::vector<std::vector<std::string>>;

class PageReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(temp_.File("addresses.TVX").c_str(), &db_), SQLITE_OK);
    // 20,000 addresses of two buses, every tenth without a name; the key
    // leaves gaps, as deleted rows do.
    Exec("CREATE TABLE AddressList (Address INTEGER PRIMARY KEY, Bus TEXT, Name TEXT)");
    Exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO AddressList VALUES (?, ?, ?)", -1, &insert, nullptr), SQLITE_OK);
    for (int i = 0; i < 20000; ++i) {
      sqlite3_bind_int(insert, 1, 40001 + 3 * i);
      sqlite3_bind_text(insert, 2, i % 2 ? "IVC" : "MODBUS", -1, SQLITE_STATIC);
      const std::string name = "Valve " + std::to_string(i);
      if (i % 10) sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      else sqlite3_bind_null(insert, 3);
      ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
  }
  void TearDown() override { sqlite3_close(db_); }
  void Exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

  testsupport::TempFolder temp_;
  sqlite3* db_ = nullptr;
};

TEST_F(PageReaderTest, PagesComeInKeyOrderOneStatementEach) {
  PageReader reader;
  ASSERT_EQ(reader.Open(db_, PageQuery{"Address, Name", "AddressList", "Address", "", {}}), SQLITE_OK);
  EXPECT_EQ(reader.RowCount(), 20000);
  EXPECT_EQ(reader.Statements(), 1) << "the keys, read once";
  Page page;
  struct Case {
    int first, count;
    std::size_t rows;
    const char* firstAddress;
    const char* firstName;
  } cases[] = {
      {0, 40, 40, "40001", ""},              // NULL reads as ""
      {10001, 40, 40, "70004", "Valve 10001"},  // a jump to the middle
      {19990, 40, 10, "99971", ""},          // the end cuts the page
      {20000, 40, 0, nullptr, nullptr},      // past the end: nothing
  };
  for (const Case& c : cases) {
    ASSERT_EQ(reader.ReadPage(c.first, c.count, &page), SQLITE_OK);
    ASSERT_EQ(page.size(), c.rows) << c.first;
    if (c.rows == 0) continue;
    EXPECT_EQ(page[0][0], c.firstAddress);
    EXPECT_EQ(page[0][1], c.firstName);
    EXPECT_EQ(page.back()[0], std::to_string(40001 + 3 * (c.first + static_cast<int>(c.rows) - 1)));
  }
  EXPECT_EQ(reader.Statements(), 1 + 3) << "one statement a page, none for an empty one";
}

TEST_F(PageReaderTest, FilterValuesAreBoundNotPasted) {
  PageReader reader;
  ASSERT_EQ(reader.Open(db_, PageQuery{"Address, Bus", "AddressList", "Address", "Bus = ?", {"IVC"}}), SQLITE_OK);
  EXPECT_EQ(reader.RowCount(), 10000);
  Page page;
  ASSERT_EQ(reader.ReadPage(5000, 3, &page), SQLITE_OK);
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0], (std::vector<std::string>{std::to_string(40001 + 3 * 10001), "IVC"}));
  // A value with quotes is a value, not SQL.
  ASSERT_EQ(reader.Open(db_, PageQuery{"Address", "AddressList", "Address", "Bus = ?", {"x' OR '1'='1"}}), SQLITE_OK);
  EXPECT_EQ(reader.RowCount(), 0);
}

TEST_F(PageReaderTest, ChangedRowsAndFailures) {
  PageReader reader;
  ASSERT_EQ(reader.Open(db_, PageQuery{"Address", "AddressList", "Address", "", {}}), SQLITE_OK);
  Exec("DELETE FROM AddressList WHERE Address BETWEEN 40004 AND 40010");
  Exec("INSERT INTO AddressList VALUES (40002, 'MODBUS', 'new')");
  Page page;
  // Until the keys are read again a page shows what lies in its key range.
  ASSERT_EQ(reader.ReadPage(0, 5, &page), SQLITE_OK);
  EXPECT_EQ(page, (Page{{"40001"}, {"40002"}, {"40013"}}));
  Exec("INSERT INTO AddressList VALUES (40003, 'MODBUS', 'newer')");
  Exec("INSERT INTO AddressList VALUES (40005, 'MODBUS', 'newest')");
  ASSERT_EQ(reader.ReadPage(0, 3, &page), SQLITE_OK);
  EXPECT_EQ(page.size(), 3u) << "never longer than asked";
  ASSERT_EQ(reader.Refresh(), SQLITE_OK);
  EXPECT_EQ(reader.RowCount(), 20000 - 3 + 3);

  EXPECT_NE(reader.Open(db_, PageQuery{"Address", "NoSuchTable", "Address", "", {}}), SQLITE_OK);
  EXPECT_EQ(reader.RowCount(), 0);
  EXPECT_EQ(reader.ReadPage(0, 10, &page), SQLITE_MISUSE);
  EXPECT_TRUE(page.empty());
}

}  // namespace
