// The writers' cases one by one, on the export systems: host settings as
// option bits, function maps, Elgal lines, card gaps, unknown card types,
// the tables width, and database texts that would break a line.
#include <cstdio>
#include <functional>

#include "configdb/userdb/user_prepare.h"
#include "ioconfig/addressing/lists/supported_params.h"
#include "ioconfig/generator/card_block.h"
#include "ioconfig/generator/host_file.h"
#include "ioconfig/generator/io_block.h"
#include "ioconfig/generator/tables_file.h"
#include "ioconfig/generator/writer_lookups.h"
#include "platform/files.h"
#include "sysdef/writer/file_head.h"
#include "tests/ioconfig/generator/generator_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/query.h"

namespace generatortest {
namespace {

using testsupport::userdb::kElgal;
using testsupport::userdb::kIvcMux;
using testsupport::userdb::kModbusDefault;

// Runs single writers straight onto a file, without a whole generation.
class WriterCasesTest : public GeneratorTest {
protected:
  // Builds the parameter support table, then the context, then its lookups, in that order. The
  // tests below change rows after taking a context and still see the change, so host settings and
  // Elgal card types are read when a line is written.
  ioconfig::WriterContext Context(int systemId) {
    ioconfig::BuildParamSupportTable(db_.Scratch(), systemId);
    ioconfig::WriterContext context =
        ioconfig::MakeWriterContext({db_.Catalogue(), db_.User(), db_.Scratch()}, systemId, worker_);
    ioconfig::PrepareWriterLookups(context);
    return context;
  }
  // The lines a writer wrote, CR LF checked and taken off.
  std::vector<std::string> Lines(const std::function<void(std::FILE*)>& write) {
    // One scratch file is reused for every call. "wb" empties it each time and keeps the C library
    // from changing line ends.
    const std::string path = scratchFolder_.File("lines.tavix");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    write(file);
    std::fclose(file);
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes));
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Cuts the bytes at each CR LF, and start ends just past the last one. For "a\r\nb", lines is
    // {"a"} and start is 3 against a size of 4, so the check below fails.
    for (std::size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
      lines.push_back(bytes.substr(start, at - start));
    EXPECT_EQ(start, bytes.size()) << "a line without CR LF";
    // A bare LF left inside a line is caught here, since the split above only breaks at CR LF.
    for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    return lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The assignments are raw SQL, and columns not named keep their current values.
  void SetHost(int systemId, const std::string& assignments) {
    db_.Exec("UPDATE TempHost SET " + assignments + " WHERE SystemID = " + std::to_string(systemId));
  }

  RecordingWorker worker_;
  testsupport::TempFolder scratchFolder_;
};

TEST_F(WriterCasesTest, HostSettingsBecomeOptionBitsOrTexts) {
  // A MODBUS host without settings: 255 in every option-bit line, no
  // RS485 default, no text lines.
  SetHost(kModbusDefault,
          "BusID = NULL, SecondID = NULL, Interface = NULL, Speed = NULL, Parity = NULL, TxDelay = NULL, ErrorTimeOut = "
          "NULL, ReverseBitOrder = NULL, RefreshRemotes = NULL, DoutDelay = NULL, HiResBattery = NULL, "
          "DisableTotaliserLogging = NULL, DisableEventLogging = NULL, MaximumPeriod = NULL, ReportDinPeriods = NULL, "
          "DisableDataLogging = NULL, CoilOffset = NULL, CoilOffset2 = NULL, InputOffset = NULL, InputOffset2 = NULL");
  ioconfig::WriterContext modbus = Context(kModbusDefault);
  // The context is made once and reused. The SetHost updates below are still seen by later writes.
  EXPECT_EQ(Lines([&](std::FILE* f) { ioconfig::WriteHostSettingLines(modbus, f); }),
            (std::vector<std::string>{"//\tPARVAL( RS_mode, 255 )", "//\tPARVAL( port_cfg, 255 )",
                                      "//\tPARVAL( ctrl_flags, 255 )", "//\tPARVAL( host_cfg, 255 )"}));

  SetHost(kModbusDefault,
          "Interface = 'RS485', Speed = 19200, Parity = 'Even', ReverseBitOrder = 'Yes', DoutDelay = 100, HiResBattery "
          "= 'Yes', DisableEventLogging = 'Yes', DisableTotaliserLogging = 'No', DisableDataLogging = 'No', "
          "ReportDinPeriods = 'Yes', BusID = 7");
  // Has only checks that a line is present, so the order of the lines and any extra lines are not
  // tested.
  const std::vector<std::string> set = Lines([&](std::FILE* f) { ioconfig::WriteHostSettingLines(modbus, f); });
  for (const char* line : {"//\tPARVAL( W2sId, 7 )", "//\tPARVAL( W2sNet, 1 )", "//\tPARVAL( RS_mode, 1 )",
                           "//\tPARVAL( port_cfg, 17 )", "//\tPARVAL( ctrl_flags, 3 )", "//\tPARVAL( host_cfg, 21 )",
                           "//\tPARVAL( delay_do, 6 )"}) {
    EXPECT_TRUE(Has(set, line)) << line;
  }
  // Only DoutDelay changes here, and every other setting keeps the values from the update above.
  SetHost(kModbusDefault, "DoutDelay = 5000");
  EXPECT_TRUE(Has(Lines([&](std::FILE* f) { ioconfig::WriteHostSettingLines(modbus, f); }), "//\tPARVAL( delay_do, 56 )"));

  // Off MODBUS an empty interface counts as RS485.
  ioconfig::WriterContext ivc = Context(kIvcMux);
  EXPECT_TRUE(Has(Lines([&](std::FILE* f) { ioconfig::WriteHostSettingLines(ivc, f); }), "//\tPARVAL( RS_mode, 1 )"));
}

TEST_F(WriterCasesTest, IvcAddressesGetTheirFunctionMaps) {
  ioconfig::WriterContext ivc = Context(kIvcMux);
  EXPECT_EQ(Lines([&](std::FILE* f) { ioconfig::WriteFunctionMapLines(ivc, f, false, "DI", 16150); }),
            (std::vector<std::string>{"FUNMAP( fn_di_avail, 18198)", "FUNMAP( fn_di_diff_u8, 30006)"}));
  // Mapped twice: the first row counts too, unless it is fn_same_bit (DO)
  // or has no function (DI).
  EXPECT_EQ(Lines([&](std::FILE* f) { ioconfig::WriteFunctionMapLines(ivc, f, true, "DO", 5); }),
            (std::vector<std::string>{"FUNMAP( fn_do_avail, 12053)", "FUNMAP( fn_do_error, 14101)"}));
  // Targets that reach their row's end give no line: the last DI point
  // (18192, offset 2047) would need 20240 and 32048.
  EXPECT_TRUE(Lines([&](std::FILE* f) { ioconfig::WriteFunctionMapLines(ivc, f, false, "DI", 18192); }).empty());
  // One point lower, the diff target 32047 still fits in its row while the avail target does not,
  // so only that line is written.
  EXPECT_EQ(Lines([&](std::FILE* f) { ioconfig::WriteFunctionMapLines(ivc, f, false, "DI", 18191); }),
            (std::vector<std::string>{"FUNMAP( fn_di_diff_u8, 32047)"}));
}

TEST_F(WriterCasesTest, ElgalSlotsAndRtuInputs) {
  ioconfig::WriterContext elgal = Context(kElgal);
  EXPECT_EQ(ioconfig::FormatElgalCardLine(elgal, 3), "PARVAL( elgalcard3, CRTU)");
  EXPECT_EQ(ioconfig::FormatElgalCardLine(elgal, 6), "PARVAL( elgalcard6, Empty)");
  // The same context, made before this update, now gives Empty, so slot card types are read when
  // the line is formatted.
  db_.Exec("UPDATE TempELGALCards SET CardType = '' WHERE Slot = 2 AND SystemID = " + std::to_string(kElgal));
  EXPECT_EQ(ioconfig::FormatElgalCardLine(elgal, 2), "PARVAL( elgalcard2, Empty)");
  // Two map rows of one CRTU input give one line.
  db_.Exec("INSERT INTO TempELGALMap (IOParamID, Access, CardID, IOType, Unit, ADDR) SELECT IOParamID, Access, "
           "CardID, IOType, Unit, ADDR FROM TempELGALMap WHERE CardID = 3");
  EXPECT_EQ(Lines([&](std::FILE* f) { ioconfig::WriteElgalRtuDiMaps(elgal, f); }),
            (std::vector<std::string>{"FUNMAP( fn_di_elgal_rtu, 30517)"}));
}

TEST_F(WriterCasesTest, CardGapsStopAtEightAndAnEmptyTypeIsUnknown) {
  // The remote unit of the Modbus system, the one whose cards are moved below.
  const int remote = testsupport::userdb::ExportUnitsOf(db_, kModbusDefault).remote;
  const std::string unit = std::to_string(remote);
  // Cards 2 and 4 (the platform moved to 2, the serial card to 4), card 9
  // after a gap, and a card of no type at 12.
  db_.Exec("UPDATE TempCards SET CardNumber = 2 WHERE CardNumber = 1 AND UnitID = " + unit);
  db_.Exec("UPDATE TempCards SET CardNumber = 4 WHERE CardNumber = 3 AND UnitID = " + unit);
  // Card 12 is added with an empty type.
  db_.AddCard(remote, 12, "", "0");
  ioconfig::WriterContext modbus = Context(kModbusDefault);
  std::vector<std::string> cardLines;
  // rfind with position 0 is a prefix test, so only CARDEF and CARDEC lines are kept.
  for (const std::string& line : Lines([&](std::FILE* f) { ioconfig::WriteCardDeclarations(modbus, f, remote); })) {
    if (line.rfind("CARDE", 0) == 0) cardLines.push_back(line);
  }
  // CARD_ABSENT fills only slots 1 and 3 around the declared cards 2 and 4. The gaps before 9 and
  // before 12 get no line at all.
  EXPECT_EQ(cardLines, (std::vector<std::string>{"CARDEF( CARD_ABSENT )", "CARDEF( CARD_753 )", "CARDEF( CARD_ABSENT )",
                                                 "CARDEF( CARD_771 )", "CARDEC( CARD_758, v2 )\t\t//",
                                                 "CARDEF( CARD_UNKNOWN )"}))
      << "the platform is predefined only as card 1";
  const ioconfig::StatementKeywords kw = ioconfig::LookupStatementKeywords(db_.Catalogue());
  // Given a keyword word and a comment text, the word follows the card type and the text follows
  // the two tabs and "//".
  const CString type = "758", number = "2", word = "serio", text = "Inputs";
  EXPECT_EQ(ioconfig::CardDeclarationText(kw, &type, &word, &text), "CARDEC( CARD_758,serio )\t\t//Inputs");
  // With a number in place of the keyword word and no text, the result is empty.
  EXPECT_EQ(ioconfig::CardDeclarationText(kw, &type, &number, nullptr), "");
}

TEST_F(WriterCasesTest, TableWidthFollowsTheAddress) {
  // The boundaries run 1 to 20000 for BIT_SIZE, 20001 to 40000 for BYTE_SIZE, and anything above
  // 40000 for WORD_SIZE.
  EXPECT_STREQ(ioconfig::ZerulTableWidth(40001), "WORD_SIZE");
  EXPECT_STREQ(ioconfig::ZerulTableWidth(40000), "BYTE_SIZE");
  EXPECT_STREQ(ioconfig::ZerulTableWidth(20001), "BYTE_SIZE");
  EXPECT_STREQ(ioconfig::ZerulTableWidth(20000), "BIT_SIZE");
  EXPECT_STREQ(ioconfig::ZerulTableWidth(1), "BIT_SIZE");
}

TEST_F(WriterCasesTest, LineHelpers) {
  // Pads to five digits, and a longer number is kept whole.
  EXPECT_EQ(sysdef::PadAddress(42), "00042");
  EXPECT_EQ(sysdef::PadAddress(0), "00000");
  EXPECT_EQ(sysdef::PadAddress(123456), "123456");
  // ShownFolder strips the _TEMP suffix, so boxes name the version folder and not the work folder.
  EXPECT_EQ(sysdef::ShownFolder("/p/Tavix_Systems/S/20240315_142210_TEMP"), "/p/Tavix_Systems/S/20240315_142210");
  // CR, LF and tab each become one space, so "\r\n" turns into two spaces.
  EXPECT_EQ(sysdef::LineSafe("a\r\nPARVAL( x, 1 )\tb"), "a  PARVAL( x, 1 ) b");
  EXPECT_EQ(sysdef::ExportStampLine(), "// Exported: Corvane Version v3.26.52");
  // The build tag outlives this test, so it is cleared at the end.
  sysdef::SetExportBuildTag("beta");
  EXPECT_EQ(sysdef::ExportStampLine(), "// Exported: Corvane Version v3.26.52(beta)");
  sysdef::SetExportBuildTag("");
}

// Texts of the database that hold line breaks stay inside their line, so
// no stored text adds a statement.
TEST_F(WriterCasesTest, LineBreaksInStoredTextsStayInTheirLine) {
  const int remote = testsupport::userdb::ExportUnitsOf(db_, kModbusDefault).remote;
  // The CR LF in the name is expected back as two spaces inside the comment of its IO_DEC line.
  db_.Exec("UPDATE TempIOs SET IOName = 'SER\r\nCRDESN( 1 )' WHERE IOType = 'SER_IO' AND UnitID = " +
           std::to_string(remote));
  // The bare LF in the value is expected back as one space, which keeps the inner PARVAL inside
  // the outer one.
  db_.Exec("UPDATE TempIOParams SET Value = '1\nPARVAL( alias0, 9 )' WHERE ParamName = 'size'");
  ioconfig::WriterContext modbus = Context(kModbusDefault);
  const std::vector<std::string> lines =
      Lines([&](std::FILE* f) { ioconfig::WriteCardDeclarations(modbus, f, remote); });
  EXPECT_TRUE(Has(lines, "IO_DEC( SER_IO, BLOCK_READ1 )\t\t// SER  CRDESN( 1 )"));
  EXPECT_TRUE(Has(lines, "PARVAL( size, 1 PARVAL( alias0, 9 ) )"));
}

}  // namespace
}  // namespace generatortest
