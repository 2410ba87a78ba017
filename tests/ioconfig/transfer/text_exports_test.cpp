// The parameter CSV and the Elgal texts of the shaped fixture systems.
#include <gtest/gtest.h>

#include <string>

#include "ioconfig/transfer/csv_cells.h"
#include "ioconfig/transfer/elgal_texts.h"
#include "ioconfig/transfer/params_csv.h"
#include "platform/process.h"
#include "tests/ioconfig/generator/generator_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/query.h"

namespace {

using namespace ioconfig;
namespace userdb = testsupport::userdb;

class TextExportsTest : public generatortest::GeneratorTest {
protected:
  Connections Db() { return {db_.Catalogue(), db_.User(), db_.Scratch()}; }
  testsupport::TempFolder out_;
};

// Rows of a CSV file as python3's csv module reads them, one line per row,
// cells joined by "|" and the cell count first.
std::string ReadWithPython(const std::string& path) {
  const auto run = platform::RunProcess(
      {"python3", "-c",
       "import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='')): print(str(len(r)) + ':' + '|'.join(r))",
       path},
      "", 30000);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.out;
}

TEST_F(TextExportsTest, ParameterCsvReadsBackWithTargetsAndMarkedFormulas) {
  const auto units = userdb::ExportUnitsOf(db_, userdb::kModbusDefault);
  const int di = db_.ParamId(userdb::kModbusDefault, "DI", "value");
  const int target = db_.IoId(userdb::kModbusDefault, "DO");
  db_.Exec("UPDATE TempIOParams SET TargetIOID = " + std::to_string(target) + ", TargetIOParam = 'desired', Value = "
           "'=1+2, \"quoted\"' || char(10) || 'next' WHERE IOParamID = " + std::to_string(di));
  db_.Exec("UPDATE TempBaseUnit SET Description = '@remote, (A)' WHERE UnitID = " + std::to_string(units.remote));
  CString problem;
  const std::string path = ExportParamsCsv(Db(), out_.Path(), userdb::kModbusDefault, &problem);
  ASSERT_FALSE(path.empty()) << problem.str();
  EXPECT_EQ(path, out_.File("Modbus Default IOParams.csv"));
  const std::string rows = ReadWithPython(path);
  EXPECT_EQ(rows.rfind("18:ESN|Unit Name|Unit Type|Card Number|Card Type|CardVersion|IO Number|IO Name|IOType|"
                       "IOVersion|Parameter|Param Name|Param Value|Target Card Number| Target Card Type|Target IO "
                       "Number|Target IO Type|Target Parameter\n", 0),
            0u)
      << rows;
  // Every row has its 18 cells, the value with a line break too.
  std::size_t lines = 0;
  for (std::size_t at = 0; at != std::string::npos; at = rows.find("\n18:", at + 1)) ++lines;
  const auto expected = testsupport::QueryInt(
      db_.User(), "SELECT COUNT(*) FROM TempIOParams JOIN TempIOs USING (IOID) JOIN TempBaseUnit USING (UnitID) WHERE "
                  "SystemID = " + std::to_string(userdb::kModbusDefault));
  EXPECT_EQ(static_cast<long long>(lines), expected + 1);
  // The linked value names its target's card and I/O; formulas stay text.
  const auto doRow = testsupport::QueryRows(
      db_.User(), "SELECT c.CardNumber, c.CardType, i.IONumber, i.IOType FROM TempIOs AS i JOIN TempCards AS c ON "
                  "c.CardID = i.CardID WHERE i.IOID = " + std::to_string(target));
  ASSERT_EQ(doRow.size(), 1u);
  EXPECT_NE(rows.find("|'=1+2, \"quoted\"\nnext|" + doRow[0] + "|desired\n"), std::string::npos) << rows;
  EXPECT_NE(rows.find("|'@remote, (A)|"), std::string::npos) << rows;
  EXPECT_EQ(CsvCell("+SUM(A1)").str(), "'+SUM(A1)");
  EXPECT_EQ(CsvCell("Pump()").str(), "Pump");
}

TEST_F(TextExportsTest, ElgalCardFileFollowsTheUnsavedSlots) {
  // Digital in slot 1, Digital24 in slot 3: the working copy, not saved.
  db_.Exec("DELETE FROM TempELGALCards WHERE SystemID = " + std::to_string(userdb::kElgal) + " AND Slot <> 1");
  db_.Exec("INSERT INTO TempELGALCards (SystemID, CardID, Slot, CardType) VALUES (" + std::to_string(userdb::kElgal) +
           ", 9, 3, 'Digital24')");
  ASSERT_EQ(WriteElgalTexts(Db(), out_.Path(), "Elgal", "20260101").str(), "");
  const std::string card = testsupport::ReadFileText(out_.File("Elgal_20260101_ElgalCard.TXT"));
  EXPECT_EQ(card.rfind("Lines to follow = 56\r\nCard 0 is digital\r\nrelay 0 = 0:0:0\r\n", 0), 0u) << card;
  EXPECT_NE(card.find("din 7 = 0:0:0\r\nCard 1 is empty\r\nCard 2 is digital24\r\nrelay24 0 = 0:0:0\r\n"), std::string::npos);
  EXPECT_EQ(card.substr(card.size() - 20), "relay24 23 = 0:0:0\r\n");
  EXPECT_EQ(CountElgalCardLines(db_.Catalogue(), "CRTU"), 384);
  EXPECT_EQ(CountElgalCardLines(db_.Catalogue(), "Analog"), 0);
}

TEST_F(TextExportsTest, ElgalMapFileGivesAddressesAndEveryUnitsCards) {
  const std::string sys = std::to_string(userdb::kElgal);
  db_.Exec("UPDATE TempELGALCards SET CardType = 'Digital24' WHERE SystemID = " + sys + " AND Slot = 2");
  const auto units = userdb::ExportUnitsOf(db_, userdb::kElgal);
  const int desired = static_cast<int>(testsupport::QueryInt(
      db_.User(), "SELECT p.IOParamID FROM TempIOParams AS p JOIN TempIOs AS i USING (IOID) WHERE i.UnitID = " +
                      std::to_string(units.remote) + " AND i.IOType = 'DO' AND p.ParamName = 'desired' ORDER BY "
                      "i.IONumber DESC LIMIT 1"));
  db_.Exec("DELETE FROM TempELGALMap WHERE IOParamID = " + std::to_string(desired));
  db_.AddElgalMapping(desired, 2, "DO", 1, 5);
  ASSERT_EQ(WriteElgalTexts(Db(), out_.Path(), "Elgal", "20260101").str(), "");
  const std::string map = testsupport::ReadFileText(out_.File("Elgal_20260101_ElgalMap.TXT"));
  EXPECT_EQ(map.rfind("Tavix Elgal config\r\n\r\nNetwork 1\r\nUnit ", 0), 0u) << map;
  EXPECT_NE(map.find("] = Elgal Output 18693\r\n"), std::string::npos) << map;
  EXPECT_NE(map.find("[DI] = Unused\r\n"), std::string::npos);
  EXPECT_EQ(map.substr(map.size() - 5), "End\r\n");
  // Every unit lists its own first card, even one of the same number and
  // type as the card before it.
  const auto cards = testsupport::QueryInt(
      db_.User(), "SELECT COUNT(*) FROM TempCards JOIN TempBaseUnit USING (UnitID) WHERE SystemID = " + sys +
                      " AND IsBase IN (0, 1)");
  std::size_t cardLines = 0;
  for (std::size_t at = map.find("\r\nCard "); at != std::string::npos; at = map.find("\r\nCard ", at + 1)) ++cardLines;
  EXPECT_EQ(static_cast<long long>(cardLines), cards) << map;
}

}  // namespace
