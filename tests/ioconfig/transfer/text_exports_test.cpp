// The mapping and parameter CSV files and the Elgal texts of the shaped
// fixture systems.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ioconfig/transfer/export/csv_cells.h"
#include "ioconfig/transfer/export/elgal_texts.h"
#include "ioconfig/transfer/export/mapping_csv.h"
#include "ioconfig/transfer/export/params_csv.h"
#include "configdb/sql_helpers.h"
#include "platform/process.h"
#include "tests/ioconfig/generator/generator_fixture.h"
#include "tests/support/fake_clock.h"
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
  // The system's interpreter itself: a version manager's shim on the path
  // runs a chain of shell scripts for every call.
  const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const auto run = platform::RunProcess(
      {python, "-c",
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

// The parameter file is joined and sorted in the program; it must stay byte
// for byte what the one statement that once joined the tables gave, here
// over the cases where the two could part: units of the same name or none,
// a unit without card 1, a host card, a duplicate unit row, real and NULL
// numbers, text with quotes, commas and line breaks, and targets that are
// missing, in another system or without their card.
TEST_F(TextExportsTest, ParameterCsvKeepsTheJoinedStatementsBytes) {
  const int system = userdb::kModbusDefault;
  const std::string sys = std::to_string(system);
  const auto units = userdb::ExportUnitsOf(db_, system);
  const std::string remote = std::to_string(units.remote);
  const auto ioOf = [&](const std::string& where) {
    return std::to_string(testsupport::QueryInt(db_.User(), "SELECT IOID FROM TempIOs WHERE " + where));
  };
  const std::string otherIo = ioOf("UnitID NOT IN (SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + sys +
                                   ") ORDER BY IOID LIMIT 1");
  const std::string ownIo = ioOf("UnitID = " + remote + " ORDER BY IOID DESC LIMIT 1");
  db_.Exec("UPDATE TempBaseUnit SET Description = (SELECT Description FROM TempBaseUnit WHERE SystemID = " + sys +
           " AND UnitID <> " + remote + " LIMIT 1) WHERE UnitID = " + remote);
  db_.Exec("INSERT INTO TempBaseUnit (UnitID, SystemID, UnitType, ESN, Description) SELECT UnitID, SystemID, "
           "UnitType, ESN || ',\"x\"', NULL FROM TempBaseUnit WHERE SystemID = " + sys + " LIMIT 1");
  db_.Exec("UPDATE TempCards SET CardNumber = 7 WHERE CardNumber = 1 AND UnitID = " + remote);
  db_.Exec("UPDATE TempCards SET CardType = '769' WHERE CardID = (SELECT MAX(CardID) FROM TempCards WHERE UnitID = " +
           remote + ")");
  db_.Exec("UPDATE TempIOs SET IONumber = 2.5, IOName = 'it''s, ' || char(13) || char(10) || 'two', Version = NULL "
           "WHERE IOID = " + ownIo);
  db_.Exec("UPDATE TempIOParams SET TargetIOID = 999999, Value = 0.1 WHERE rowid IN (SELECT p.rowid FROM "
           "TempIOParams AS p JOIN TempIOs USING (IOID) JOIN TempBaseUnit USING (UnitID) WHERE SystemID = " + sys +
           " ORDER BY p.rowid LIMIT 2)");
  db_.Exec("UPDATE TempIOParams SET TargetIOID = " + otherIo + ", TargetIOParam = '=A1', Description = NULL WHERE "
           "IOID = " + ownIo);
  db_.Exec("UPDATE TempIOs SET CardID = -5 WHERE IOID = " + otherIo);

  configdb::SqlRows rows(
      db_.User(),
      "WITH UnitPlatform AS MATERIALIZED (SELECT u.UnitID, IFNULL((SELECT pl.PlatformType FROM SysDB.Platform AS pl "
      "WHERE pl.CardType = (SELECT c1.CardType FROM TempCards AS c1 WHERE c1.UnitID = u.UnitID AND c1.CardNumber = "
      "1)), 'PartDef') AS PlatformType FROM TempBaseUnit AS u WHERE u.SystemID = ?1) SELECT u.ESN, u.Description, "
      "CASE WHEN c.CardType = '769' THEN 'Host' ELSE up.PlatformType END, c.CardNumber, c.CardType, c.Version, "
      "i.IONumber, i.IOName, i.IOType, i.Version, p.ParamName, p.Description, p.Value, tc.CardNumber, tc.CardType, "
      "ti.IONumber, ti.IOType, p.TargetIOParam FROM TempBaseUnit AS u JOIN UnitPlatform AS up ON up.UnitID = "
      "u.UnitID JOIN TempCards AS c ON c.UnitID = u.UnitID JOIN TempIOs AS i ON i.UnitID = c.UnitID AND i.CardID = "
      "c.CardID JOIN TempIOParams AS p ON p.IOID = i.IOID LEFT JOIN TempIOs AS ti ON ti.IOID = p.TargetIOID LEFT "
      "JOIN TempCards AS tc ON tc.CardID = ti.CardID AND tc.UnitID = ti.UnitID WHERE u.SystemID = ?1 ORDER BY "
      "u.Description, c.CardNumber, i.IONumber, p.rowid",
      1, {CString(sys)});
  std::string expected;
  long lines = 0;
  while (rows.Next()) {
    expected += CsvTextCell(rows.Text(0)).str();
    for (int column = 1; column < 18; ++column) expected += "," + CsvCell(rows.Text(column)).str();
    expected += "\r\n";
    ++lines;
  }
  CString problem;
  const std::string path = ExportParamsCsv(Db(), out_.Path(), system, &problem);
  ASSERT_FALSE(path.empty()) << problem.str();
  const std::string written = testsupport::ReadFileText(path);
  const std::size_t header = written.find("\r\n") + 2;
  EXPECT_EQ(written.substr(header), expected);
  // The cases are there: a host card, a unit without card 1, a missing and a
  // cardless target, a real I/O number, a duplicated unit's rows.
  for (const char* text : {",Host,", ",PartDef,", "'=A1", ",2.5,", ",\"\"x\"\"\",", "0.1,,,,,"}) {
    EXPECT_NE(expected.find(text), std::string::npos) << text;
  }
  EXPECT_GT(lines, 20);
}

TEST_F(TextExportsTest, ElgalCardFileFollowsTheUnsavedSlots) {
  // Digital in slot 1, Digital24 in slot 3: the working copy, not saved.
  db_.Exec("DELETE FROM TempELGALCards WHERE SystemID = " + std::to_string(userdb::kElgal) + " AND Slot <> 1");
  db_.Exec("INSERT INTO TempELGALCards (SystemID, CardID, Slot, CardType) VALUES (" + std::to_string(userdb::kElgal) +
           ", 9, 3, 'Digital24')");
  {
    // No date given: the program's clock dates the files (noon UTC, the same
    // day in every time zone).
    testsupport::FakeClock clock(testsupport::FakeClock::Mode::Manual, 1767268800);
    const testsupport::ScopedClock installed(clock);
    ASSERT_EQ(WriteElgalTexts(Db(), out_.Path(), "Elgal", "").str(), "");
  }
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


// The rows of a file as python3's csv module reads them.
std::vector<std::vector<std::string>> CsvRows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  const std::string text = ReadWithPython(path);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    std::vector<std::string> cells;
    std::size_t from = line.find(':') + 1;
    for (std::size_t bar = line.find('|', from);; bar = line.find('|', from)) {
      cells.push_back(line.substr(from, bar - from));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

std::string Joined(const std::vector<std::string>& cells) {
  std::string out;
  for (const auto& cell : cells) out += (out.empty() ? "" : "|") + cell;
  return out;
}

class MappingCsvTest : public TextExportsTest {
protected:
  int ParamNamed(int systemId, const std::string& paramName) {
    return static_cast<int>(testsupport::QueryInt(
        db_.User(), "SELECT p.IOParamID FROM TempIOParams p JOIN TempIOs i USING (IOID) JOIN TempBaseUnit u ON "
                    "u.UnitID = i.UnitID WHERE u.SystemID = " + std::to_string(systemId) + " AND p.ParamName = '" +
                    paramName + "' ORDER BY p.IOParamID LIMIT 1"));
  }
  // Both files of a system: by address, by unit.
  std::pair<std::vector<std::vector<std::string>>, std::vector<std::vector<std::string>>> Export(
      int systemId, const std::string& name) {
    CString problem;
    ExportMappingCsv(Db(), out_.Path(), systemId, &problem);
    EXPECT_EQ(problem.str(), "");
    EXPECT_FALSE(configdb::TableExists(db_.Scratch(), "MapExport"));
    return {CsvRows(out_.File(name + " Map by addr.csv")), CsvRows(out_.File(name + " Map by unit.csv"))};
  }
  // The cell of a row under a header name.
  static std::string Cell(const std::vector<std::vector<std::string>>& rows, std::size_t row, const std::string& column) {
    for (std::size_t c = 0; c < rows[0].size(); ++c) {
      if (rows[0][c] == column) return c < rows[row].size() ? rows[row][c] : "<short row>";
    }
    return "<no column " + column + ">";
  }
};

TEST_F(MappingCsvTest, ModbusRowsFollowTheControllersRegisters) {
  const int sys = userdb::kModbusDefault;
  const auto units = userdb::ExportUnitsOf(db_, sys);
  // Bytes past the first 1250 of each byte range have no register; a
  // drilldown block at 40001 covers 38 words.
  db_.Exec("DELETE FROM TempMODBUSMap WHERE IOParamID = " + std::to_string(ParamNamed(sys, "ZerulTable")));
  db_.AddMapping(ParamNamed(sys, "drilldown"), 40001);
  const int remoteParams = static_cast<int>(testsupport::QueryInt(
      db_.User(), "SELECT COUNT(*) FROM TempIOParams p JOIN TempIOs i USING (IOID) WHERE i.UnitID = " +
                      std::to_string(units.remote) + " AND p.ParamName = 'value'"));
  ASSERT_GE(remoteParams, 3);
  const auto values = testsupport::QueryRows(
      db_.User(), "SELECT p.IOParamID FROM TempIOParams p JOIN TempIOs i USING (IOID) WHERE i.UnitID = " +
                      std::to_string(units.remote) + " AND p.ParamName = 'value' AND p.IOParamID NOT IN (SELECT "
                      "IOParamID FROM TempMODBUSMap WHERE ADDR > 0) ORDER BY p.IOParamID");
  ASSERT_GE(values.size(), 3u);
  db_.AddMapping(std::stoi(values[0]), 21251, 'W');
  db_.AddMapping(std::stoi(values[1]), 31300, 'R');
  db_.AddMapping(std::stoi(values[2]), 21250, 'W');
  // Imported texts: a comma, quotes and formulas.
  db_.Exec("UPDATE TempBaseUnit SET Description = '=remote, \"A\"', ESN = '+12' WHERE UnitID = " +
           std::to_string(units.remote));

  const auto [byAddr, byUnit] = Export(sys, "Modbus Default");
  ASSERT_FALSE(byAddr.empty());
  EXPECT_EQ(Joined(byAddr[0]),
            "OSR Address|Controller Address| BIT Output| BIT Input| WORD Output| WORD Input| ESN|Unit Name|Unit "
            "Type|Card Number|Card Type|IO Number|IO Name|IOType|Parameter|Param Name|IO Data Type|Access|Bus Data "
            "Type|Playback|Remote Address");
  std::vector<std::string> addresses;
  for (std::size_t r = 1; r < byAddr.size(); ++r) {
    EXPECT_EQ(byAddr[r].size(), byAddr[0].size() + 1) << Joined(byAddr[r]);  // data lines end with a comma
    addresses.push_back(byAddr[r][0]);
  }
  // Address order; 10017 and 10018 are bits, 21250 the last byte with a register.
  EXPECT_EQ(addresses, (std::vector<std::string>{"1", "10017", "10018", "21250", "40001 - 40038", "40017"}));
  EXPECT_EQ(Cell(byAddr, 5, "Controller Address"), "40001 - 40038");
  EXPECT_EQ(Cell(byAddr, 4, "Bus Data Type"), "BYTE");
  EXPECT_EQ(Cell(byAddr, 5, "Bus Data Type"), "WORD");
  EXPECT_EQ(Cell(byAddr, 2, " ESN"), "'+12");
  EXPECT_EQ(Cell(byAddr, 2, "Unit Name"), "'=remote, \"A\"");
  EXPECT_EQ(Cell(byAddr, 2, "Playback"), "3");
  // The same rows by unit.
  ASSERT_EQ(byUnit.size(), byAddr.size());
  EXPECT_EQ(Joined(byUnit[0]), Joined(byAddr[0]));
}

TEST_F(MappingCsvTest, HeadersFollowTheBus) {
  db_.AddMapping(db_.ParamId(userdb::kParallel, "DI", "value"), 10001);
  const struct {
    int system;
    const char* name;
    const char* header;
  } cases[] = {
      // Without byte mappings a MODBUS file leaves the native address out.
      {userdb::kModbusDefault, "Modbus Default",
       "Controller Address| BIT Output| BIT Input| WORD Output| WORD Input| ESN|Unit Name|Unit Type|Card Number|Card "
       "Type|IO Number|IO Name|IOType|Parameter|Param Name|IO Data Type|Access|Bus Data Type|Playback|Remote Address"},
      {userdb::kIvcMux, "IVC Mux",
       "OSR Address|Mux Channel|Controller Address|ESN|Unit Name|Unit Type|Card Number|Card Type|IO Number|IO "
       "Name|IOType|Parameter|Param Name|IO Data Type|Access|Bus Data Type|Playback|Remote Address"},
      {userdb::kParallel, "Parallel",
       "OSR Address|Controller Address|ESN|Unit Name|Unit Type|Card Number|Card Type|IO Number|IO "
       "Name|IOType|Parameter|Param Name|IO Data Type|Access|Bus Data Type|Remote Address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto files = Export(c.system, c.name);
    ASSERT_GE(files.first.size(), 2u);
    EXPECT_EQ(Joined(files.first[0]), c.header);
    for (std::size_t r = 1; r < files.first.size(); ++r) {
      EXPECT_EQ(files.first[r].size(), files.first[0].size() + 1) << Joined(files.first[r]);
    }
  }
  // The IVC MUX output at 5 on channel 1 is the controller's point 5.
  const auto mux = Export(userdb::kIvcMux, "IVC Mux").first;
  EXPECT_EQ(Cell(mux, 1, "OSR Address"), "5");
  EXPECT_EQ(Cell(mux, 1, "Mux Channel"), "1");
  EXPECT_EQ(Cell(mux, 1, "Controller Address"), "5");
}

TEST_F(MappingCsvTest, ElgalRowsOfAChangedSlotCardAreLeftOut) {
  const std::string sys = std::to_string(userdb::kElgal);
  const auto before = Export(userdb::kElgal, "Elgal").first;
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(Joined(before[0]).rfind("OSR Address|ELGALSlot|ELGALCard|ELGALUnit|ELGALIOType|ELGALAddr|ESN|", 0), 0u)
      << Joined(before[0]);
  // The CRTU in slot 3 becomes a Digital card in the working copy.
  db_.Exec("UPDATE TempELGALCards SET CardType = 'Digital' WHERE SystemID = " + sys + " AND Slot = 3");
  const auto [byAddr, byUnit] = Export(userdb::kElgal, "Elgal");
  ASSERT_EQ(byAddr.size(), 2u);
  EXPECT_EQ(Cell(byAddr, 1, "ELGALSlot"), "1");
  EXPECT_EQ(Cell(byAddr, 1, "ELGALIOType"), "DO");
  EXPECT_EQ(byUnit.size(), 2u);
}

}  // namespace
