/*
 * Checks the CRC-32 routine against the standard check value, against split input and against
 * zlib's crc32, then checks RowInserts and TableTextCrc on in-memory tables. RowInserts must give
 * one INSERT text per row, and TableTextCrc the CRC of those texts. A second test compares every
 * literal RowInserts writes with SQLite's quote() on the same stored value, for hand-picked reals,
 * integers, texts and blobs and for thousands of random doubles.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "configdb/utilities/crc32.h"
#include "configdb/statements/row_dump.h"
#include "configdb/sql_helpers.h"

using namespace configdb;

namespace {

TEST(Crc32, CheckValuesPiecesAndZlibAgreement) {
  EXPECT_EQ(Crc32Update(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32Update(0, "abc", 3), 0x352441C2u);
  // Passing one result in as the seed of the next call continues the CRC, so "1234" then "56789"
  // must give the same value as all nine bytes at once.
  EXPECT_EQ(Crc32Update(Crc32Update(0, "1234", 4), "56789", 5), 0xCBF43926u);
  // A zero-length update returns the seed unchanged.
  EXPECT_EQ(Crc32Update(0x12345678u, "", 0), 0x12345678u);
  // The fixed seed makes the buffers the same on every run; their lengths fall between 0 and 4999
  // bytes.
  std::mt19937 random(5);
  for (int trial = 0; trial < 20; ++trial) {
    std::string buffer(random() % 5000, '\0');
    for (char& c : buffer) c = static_cast<char>(random());
    const auto* bytes = reinterpret_cast<const Bytef*>(buffer.data());
    // zlib takes a uInt length; buffers under 5000 bytes fit it.
    EXPECT_EQ(Crc32Update(0, buffer.data(), buffer.size()), crc32(0, bytes, static_cast<uInt>(buffer.size())));
  }
}

// Collects each row's INSERT text in the order RowInserts::Next yields the rows.
std::vector<std::string> InsertTexts(sqlite3* db, const char* table) {
  std::vector<std::string> texts;
  RowInserts rows(db, table);
  while (rows.Next()) texts.push_back(rows.Text());
  return texts;
}

// What SQLite's own quote() makes of the same rows, the way the dump once
// built its lines in SQL.
std::vector<std::string> QuoteTexts(sqlite3* db, const char* table, const char* columns) {
  std::vector<std::string> texts;
  // For Cases this runs SELECT 'INSERT INTO Cases VALUES('||quote(ID)||','||...||')' FROM Cases; 9
  // is the trace number a failure would be logged with.
  SqlRows rows(db, CString("SELECT 'INSERT INTO ") + table + " VALUES('||" + columns + "||')' FROM " + table, 9);
  while (rows.Next()) texts.push_back(rows.Text(0).str());
  return texts;
}

TEST(RowDump, InsertTextsOfTheRows) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  ASSERT_EQ(SqlExec(db, "CREATE TABLE Cards (ID INTEGER PRIMARY KEY, CardType TEXT, Version REAL, Data BLOB)", 1), 0);
  ASSERT_EQ(SqlExec(db, "INSERT INTO Cards VALUES (5, 'it''s', 1.5, x'00FF'), (9, NULL, 2, NULL)", 2), 0);

  // The table is named in upper case and the text keeps that spelling. The REAL column turned the
  // stored 2 into 2.0, the blob is written in upper-case hex and the quote inside the text is
  // doubled.
  const std::vector<std::string> texts = InsertTexts(db, "CARDS");
  EXPECT_EQ(texts, (std::vector<std::string>{"INSERT INTO CARDS VALUES(5,'it''s',1.5,X'00FF')",
                                             "INSERT INTO CARDS VALUES(9,NULL,2.0,NULL)"}));
  {
    // A fresh reader starts again at the first row, whose ID text is "5".
    RowInserts rows(db, "CARDS");
    ASSERT_TRUE(rows.Next());
    EXPECT_EQ(rows.IdText(), "5");
  }
  const std::string all = texts[0] + texts[1];
  // The table CRC equals the CRC of every row's INSERT text joined in row order with no separator.
  EXPECT_EQ(TableTextCrc(db, "CARDS"), Crc32Update(0, all.data(), all.size()));

  // A table that cannot be read, or has no ID column, gives no rows and a
  // CRC of 0.
  ASSERT_EQ(SqlExec(db, "CREATE TABLE NoId (Name TEXT)", 3), 0);
  ASSERT_EQ(SqlExec(db, "INSERT INTO NoId VALUES ('x')", 4), 0);
  for (const char* table : {"Missing", "NoId"}) {
    RowInserts rows(db, table);
    EXPECT_FALSE(rows.Prepared()) << table;
    EXPECT_FALSE(rows.Next()) << table;
    EXPECT_EQ(TableTextCrc(db, table), 0u) << table;
  }
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

// The literals are written in C++; each case where that could part from
// SQLite's quote() is compared with quote() on the same stored value.
TEST(RowDump, LiteralsMatchSqliteQuote) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  ASSERT_EQ(SqlExec(db, "CREATE TABLE Cases (ID INTEGER PRIMARY KEY, Value, Note CHAR(20))", 1), 0);
  // Each value goes into the untyped Value column. Every row's Note holds x, a quote and a line
  // feed, so each literal also exercises quote doubling and a raw newline.
  const char* const values[] = {
      "0.1", "1e20", "-2.5", "2.0", "-0.0", "0.0", "100.0", "1e15", "1e16", "123456789012345678.0",
      "0.30000000000000004", "1.7976931348623157e308", "4.9406564584124654e-324", "2.2250738585072014e-308",
      "-1.23456789012345e-300", "4.8757467558469692e-305", "-2.9639267679341003e-306", "9e999", "-9e999",
      "1.0/3", "-7.8657066164331896e+49", "NULL", "0", "-9223372036854775808", "9223372036854775807",
      "''", "'it''s'", "'a,b'", "'line' || char(13) || char(10) || 'next'", "'''quoted'''",
      "'caf\xc3\xa9'", "CAST(x'610062' AS TEXT)", "x''", "x'00ff10'", "'NULL'", "' 12 '", "'1e5'"};
  // IDs start at 1 in list order, so row i of both lists belongs to values[i].
  int id = 1;
  for (const char* value : values) {
    const CString insert = CString("INSERT INTO Cases VALUES (") + CString(std::to_string(id++)) + ", " + value +
                           ", 'x''' || char(10))";
    ASSERT_EQ(SqlExec(db, insert, 2), 0) << value;
  }
  // Random bit patterns reach the reals whose shorter text SQLite reads back
  // differently than strtod would.
  std::mt19937_64 random(78);
  sqlite3_stmt* insert = nullptr;
  // The random rows leave ID to be assigned after the listed ones and leave Note NULL.
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO Cases (Value) VALUES (?1)", -1, &insert, nullptr), SQLITE_OK);
  for (int i = 0; i < 3000; ++i) {
    const uint64_t bits = random();
    double value = 0;
    // Copying 64 random bits into a double reaches subnormals and extreme exponents as well as
    // ordinary values.
    std::memcpy(&value, &bits, sizeof(value));
    // The statement must be reset before it can be stepped again; the new bind replaces the old
    // value.
    sqlite3_reset(insert);
    sqlite3_bind_double(insert, 1, value);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
  }
  sqlite3_finalize(insert);

  const std::vector<std::string> mine = InsertTexts(db, "Cases");
  const std::vector<std::string> sqlite = QuoteTexts(db, "Cases", "quote(ID)||','||quote(Value)||','||quote(Note)");
  // Both lists must have the same length before they are compared position by position.
  ASSERT_EQ(mine.size(), sqlite.size());
  for (std::size_t i = 0; i < mine.size(); ++i) {
    EXPECT_EQ(mine[i], sqlite[i]) << (i < std::size(values) ? values[i] : "random real");
  }
  // A spot check: 1e20 is written as 1.0e+20, and the Note keeps its doubled quote and raw line
  // feed.
  EXPECT_EQ(mine[1], "INSERT INTO Cases VALUES(2,1.0e+20,'x''\n')");
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

}  // namespace
