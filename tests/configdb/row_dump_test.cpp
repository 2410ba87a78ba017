#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zlib.h>

#include <random>

#include "configdb/crc32.h"
#include "configdb/row_dump.h"
#include "configdb/sql_helpers.h"

using namespace configdb;

namespace {

TEST(Crc32, CheckValuesPiecesAndZlibAgreement) {
  EXPECT_EQ(Crc32Update(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32Update(0, "abc", 3), 0x352441C2u);
  EXPECT_EQ(Crc32Update(Crc32Update(0, "1234", 4), "56789", 5), 0xCBF43926u);
  EXPECT_EQ(Crc32Update(0x12345678u, "", 0), 0x12345678u);
  std::mt19937 random(5);
  for (int trial = 0; trial < 20; ++trial) {
    std::string buffer(random() % 5000, '\0');
    for (char& c : buffer) c = static_cast<char>(random());
    const auto* bytes = reinterpret_cast<const Bytef*>(buffer.data());
    EXPECT_EQ(Crc32Update(0, buffer.data(), buffer.size()), crc32(0, bytes, static_cast<uInt>(buffer.size())));
  }
}

TEST(RowDump, QueryTextAndTheRowsItGives) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  ASSERT_EQ(SqlExec(db, "CREATE TABLE Cards (ID INTEGER PRIMARY KEY, CardType TEXT, Version REAL, Data BLOB)", 1), 0);
  ASSERT_EQ(SqlExec(db, "INSERT INTO Cards VALUES (5, 'it''s', 1.5, x'00FF'), (9, NULL, 2, NULL)", 2), 0);

  EXPECT_EQ(BuildRowDumpQuery(db, "CARDS", " WHERE ID > 0"),
            "SELECT ID, 'INSERT INTO CARDS VALUES('|| quote(ID)||','|| quote(CardType)||','|| quote(Version)||','"
            "|| quote(Data)||')' FROM CARDS WHERE ID > 0");
  std::vector<std::string> texts;
  {
    SqlRows rows(db, BuildRowDumpQuery(db, "CARDS", ""), 3);
    while (rows.Next()) texts.push_back(rows.Text(1).str());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"INSERT INTO CARDS VALUES(5,'it''s',1.5,X'00FF')",
                                             "INSERT INTO CARDS VALUES(9,NULL,2.0,NULL)"}));
  const std::string all = texts[0] + texts[1];
  EXPECT_EQ(TableTextCrc(db, "CARDS"), Crc32Update(0, all.data(), all.size()));

  // A table that cannot be read gives a statement that fails and a CRC of 0.
  EXPECT_EQ(BuildRowDumpQuery(db, "Missing", " WHERE 1"), "SELECT ID, 'INSERT INTO Missing VALUES('");
  EXPECT_EQ(TableTextCrc(db, "Missing"), 0u);
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

}  // namespace
