// Direct links leaving the tool: the IOPLNK device lines, the CSV file and
// the Direct Mapping View's rows, on the standard user database.
#include <gtest/gtest.h>

#include <cstdio>

#include "configdb/utilities/value_list.h"
#include "ioconfig/addressing/direct/direct_link_lines.h"
#include "ioconfig/addressing/direct/direct_map_export.h"
#include "ioconfig/addressing/lists/supported_params.h"
#include "platform/csv_field.h"
#include "platform/files.h"
#include "tests/ioconfig/addressing/mapping_lists_fixture.h"

using namespace ioconfig;
using listtest::MappingListsTest;
using Strings = std::vector<std::string>;
namespace userdb = testsupport::userdb;

namespace {

// The fields of one CSV line as any reader following RFC 4180 splits it.
Strings SplitCsv(const std::string& line) {
  // Starts with one empty field, so an empty line yields one empty field; each comma outside
  // quotes opens the next field.
  Strings fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one literal quote, and the index skips the second
      // of the pair.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"' && fields.back().empty()) {
      // A quote opens a quoted field only at the start of a field; a quote anywhere else is kept
      // as text.
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // The quotes that open and close a field never reach the result. For example, "a,b",c gives
  // {a,b} and {c}.
  return fields;
}

// Splits on CR LF only, so a bare LF stays inside a line.
Strings CsvLines(const std::string& text) {
  Strings lines;
  std::size_t start = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  // Text after the last CR LF is not returned as a line, so this expectation catches an
  // unterminated last line.
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

// Per the table, CsvField quotes only fields holding a comma or a quote and doubles the quotes
// inside them. It also drops each "()" pair, so "3 ()" becomes "3 ".
TEST(CsvFieldTest, QuotesWhatAReaderWouldSplitAndDoublesQuotes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"DI1", "DI1"},           {"1 (DI)", "1 (DI)"},          {"a()b", "ab"}, {"3 ()", "3 "},
      {"a,b", "\"a,b\""},       {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"x,\"y\"", "\"x,\"\"y\"\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
  // Round trip: splitting the quoted form of x,"y" gives back the single original field.
  EXPECT_EQ(SplitCsv(CsvField("x,\"y\"").str()), Strings{"x,\"y\""});
}

// Each test starts and ends with FreeValueLists, so value lists from one test do not carry into
// the next.
class DirectLinksTest : public MappingListsTest {
protected:
  void SetUp() override {
    MappingListsTest::SetUp();
    configdb::FreeValueLists();
  }
  void TearDown() override { configdb::FreeValueLists(); }
  // Card, unit and I/O number of a parameter.
  std::vector<int> WhereIs(int param) {
    // The three numbers come back joined by spaces and sscanf splits them. Any number missing from
    // the row stays 0.
    const std::string row = testsupport::QueryText(
        db_.User(), "SELECT i.CardID || ' ' || i.UnitID || ' ' || i.IONumber FROM TempIOParams p JOIN TempIOs i ON "
                    "p.IOID = i.IOID WHERE p.IOParamID = " + std::to_string(param));
    int card = 0, unit = 0, io = 0;
    std::sscanf(row.c_str(), "%d %d %d", &card, &unit, &io);
    return {card, unit, io};
  }
  std::string DeviceLines(int param) {
    const std::vector<int> at = WhereIs(param);
    // The lines go to a temporary file that is rewound and read back. At most 4096 bytes are read,
    // so longer output would be cut.
    std::FILE* file = std::tmpfile();
    const DirectLinkLines written = WriteDirectLinkLines(db_.Scratch(), file, at[0], at[1], at[2]);
    EXPECT_FALSE(written.failed) << written.error.str();
    std::string text(4096, '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
  }
};

// An input writes one line whatever its number of links. An output writes one line per input
// driving it, carrying that input's number. Here input gets 1 and otherInput 2, so output, driven
// by both, gets two lines.
TEST_F(DirectLinksTest, EachLinkCarriesOneNumberOnItsInputAndOutputLines) {
  const int input = Param(userdb::kModbusDefault, "DI", "value");
  const int output = Param(userdb::kModbusDefault, "DO", "desired");
  const int second = db_.AddRemoteUnit(userdb::kModbusDefault, "Second");
  const int otherOutput = static_cast<int>(testsupport::QueryInt(
      db_.User(), "SELECT p.IOParamID FROM TempIOParams p JOIN TempIOs i ON p.IOID = i.IOID WHERE i.UnitID = " +
                      std::to_string(second) + " AND i.IOType = 'DO' AND p.ParamName = 'desired' LIMIT 1"));
  const int otherInput = static_cast<int>(testsupport::QueryInt(
      db_.User(), "SELECT p.IOParamID FROM TempIOParams p JOIN TempIOs i ON p.IOID = i.IOID WHERE i.UnitID = " +
                      std::to_string(second) + " AND i.IOType = 'DI' AND p.ParamName = 'value' LIMIT 1"));
  db_.AddLink(input, output);
  db_.AddLink(input, otherOutput);
  db_.AddLink(otherInput, output);
  ASSERT_EQ(BuildParamSupportTable(db_.Scratch(), userdb::kModbusDefault), 0);

  // The first field of an IOPLNK line is the I/O number minus one; input sits at I/O 1, so its
  // line starts with 0.
  EXPECT_EQ(WhereIs(input)[2], 1);
  EXPECT_EQ(DeviceLines(input), "IOPLNK( 0, value, 1 )\r\n");
  const std::string outputIo = std::to_string(WhereIs(output)[2] - 1);
  EXPECT_EQ(DeviceLines(output), "IOPLNK( " + outputIo + ", desired, 1 )\r\nIOPLNK( " + outputIo + ", desired, 2 )\r\n");
  EXPECT_EQ(DeviceLines(otherOutput), "IOPLNK( " + std::to_string(WhereIs(otherOutput)[2] - 1) + ", desired, 1 )\r\n");
  EXPECT_EQ(DeviceLines(otherInput), "IOPLNK( " + std::to_string(WhereIs(otherInput)[2] - 1) + ", value, 2 )\r\n");
  // An I/O without links writes nothing.
  EXPECT_EQ(DeviceLines(Param(userdb::kModbusDefault, "DI", "count")).find("count"), std::string::npos);
}

// The file name holds a path climb, a comma and quotes. The path DirectMapCsvPath gives still lies
// inside the folder, with no "/.." after the folder part.
TEST_F(DirectLinksTest, CsvFileAndViewRowsHoldEveryLinkOfTheSystem) {
  testsupport::TempFolder folder;
  const CString name = "Plant/../A, \"B\"";
  // No links: the header alone.
  ASSERT_EQ(BuildDirectMapExport(db_.Scratch(), userdb::kModbusDefault), 0);
  // An empty string from WriteDirectMapCsv means the file was written; the last check shows a
  // non-empty message when it cannot be.
  EXPECT_EQ(WriteDirectMapCsv(db_.Scratch(), folder.Path(), name), "");
  const std::string path = DirectMapCsvPath(folder.Path(), name);
  ASSERT_EQ(path.rfind(folder.Path() + "/", 0), 0u);
  EXPECT_EQ(path.find("/..", folder.Path().size()), std::string::npos);
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(path, text));
  ASSERT_EQ(CsvLines(text).size(), 1u);
  // With no links the file holds only the header, which has 24 fields.
  EXPECT_EQ(SplitCsv(CsvLines(text)[0]).size(), 24u);

  const int input = Param(userdb::kModbusDefault, "DI", "value");
  const int output = Param(userdb::kModbusDefault, "DO", "desired");
  db_.Exec("UPDATE TempBaseUnit SET Description = 'Pump, \"North\"' WHERE UnitID = (SELECT i.UnitID FROM TempIOs i "
           "JOIN TempIOParams p ON p.IOID = i.IOID WHERE p.IOParamID = " + std::to_string(input) + ")");
  db_.AddLink(input, output);
  // A link whose output lies in another system gives no row.
  db_.AddLink(input, Param(userdb::kIvc64, "DO", "desired"));
  // Only the link inside the MODBUS system counts, so the build returns 1 here against 0 with no
  // links.
  ASSERT_EQ(BuildDirectMapExport(db_.Scratch(), userdb::kModbusDefault), 1);
  EXPECT_EQ(WriteDirectMapCsv(db_.Scratch(), folder.Path(), name), "");
  ASSERT_TRUE(platform::ReadWholeFile(path, text));
  const Strings lines = CsvLines(text);
  ASSERT_EQ(lines.size(), 2u);
  const Strings fields = SplitCsv(lines[1]);
  // A data row splits into 25 fields, one more than the header. The description holding a comma
  // and quotes still comes back as one field.
  ASSERT_EQ(fields.size(), 25u) << lines[1];
  // The first field starts with an apostrophe; the view row's first column holds the same text
  // without it.
  EXPECT_EQ(fields[0].substr(0, 1), "'");
  EXPECT_EQ(fields[1], "Pump, \"North\"");
  EXPECT_EQ(fields[7], "value");
  EXPECT_EQ(fields[10], "R");
  EXPECT_EQ(fields[11], "BIT");
  EXPECT_EQ(fields[19], "desired");
  EXPECT_EQ(fields[22], "W");
  EXPECT_EQ(fields[24], "");

  std::vector<std::vector<std::string>> rows;
  // The view rows number their columns differently from the CSV fields: value is at 5 rather than
  // 7, and desired at 11 rather than 19.
  ASSERT_TRUE(ReadDirectMapRows(db_.Scratch(), 0, 10, &rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], "Pump, \"North\"");
  EXPECT_EQ(rows[0][5], "value");
  EXPECT_EQ(rows[0][11], "desired");
  EXPECT_EQ(rows[0][0], fields[0].substr(1));

  // A folder that cannot hold the file is reported, not passed over.
  EXPECT_NE(WriteDirectMapCsv(db_.Scratch(), folder.Path() + "/missing", name), "");
}

}  // namespace
