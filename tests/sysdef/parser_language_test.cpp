// What the statements of the language put into the model's tables.
#include "tests/sysdef/sysdef_fixture.h"

#include "sysdef/catalogue/config_language.h"
#include "sysdef/parser/config_parser.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/parser/export_stamp_hook.h"

namespace sysdef {
// Readable failures of the table comparisons.
void PrintTo(const MapEntry& e, std::ostream* os) {
  *os << "{" << e.address << ", 0x" << std::hex << int{e.cardByte} << std::dec << ", " << int{e.ioNumber} << ", "
      << int{e.parameter} << ", PB " << int{e.playbackSlot} << "}";
}
void PrintTo(const ValueEntry& e, std::ostream* os) {
  *os << "{0x" << std::hex << e.value << ", 0x" << int{e.cardByte} << std::dec << ", " << int{e.ioNumber} << ", "
      << int{e.parameter} << "}";
}
}  // namespace sysdef

namespace sysdeftest {
namespace {

using sysdef::MapEntry;
using sysdef::UnitRecord;
using sysdef::ValueEntry;

class LanguageTest : public ParserTest {
protected:
  void SetUp() override { LoadHostAndTemplate(); }
};

TEST_F(LanguageTest, UnitFileFillsTheStatementTables) {
  UnitRecord unit;
  ASSERT_GT(CompileFixture("Pump North.tavix", unit), 0);
  const std::vector<MapEntry> maps = {
      {40201, 0, 0, 20, 0},  // UNIT0 status
      {40017, 0, 1, 0, 3},   // VIRT_AVE0 value, playback slot 3
      // HSTCON on card 1 I/O 0 names I/O 0 of the template's card 1, a
      // DInonDCPnob whose "count" is its third parameter.
      {30006, 0x81, 0, 2, 0},
      {30017, 2, 0, 0, 4},  // the 791's AI0 value
  };
  EXPECT_EQ(model_.mapEntries, maps);
  const std::vector<ValueEntry> values = {
      {2, 1, 1, 1},            // IOPVAL dps of the 753's second input
      {0x41480000, 2, 0, 2},   // 12.5 as a float
      // The ADDR reference to card 2, opened later, resolved in pass 2:
      // card 2, I/O 0, parameter 0 for VIRT_AVE0's target.
      {0x00020000, 0x40, 1, 1},
  };
  EXPECT_EQ(model_.valueEntries, values);
  // Log(3, 2, 258): the third item's two bytes swapped, 0x0102 -> 0x0201.
  ASSERT_EQ(model_.logMapEntries.size(), 1u);
  EXPECT_EQ(model_.logMapEntries[0].card, 0u);
  EXPECT_EQ(model_.logMapEntries[0].ioNumber, 1u);
  EXPECT_EQ(model_.logMapEntries[0].logWord, 0x02010203u);
  EXPECT_EQ(model_.logMapEntryCount, 1);
  EXPECT_EQ(model_.parserFlags, sysdef::kParserFlagLogOutsideSerial) << "a logged mapping of a virtual I/O";
  EXPECT_EQ(model_.playbackUsed, 1);
  EXPECT_TRUE(model_.compile.ioTypeInUse[9]);
  EXPECT_TRUE(model_.compile.variantInUse[4]);
}

TEST_F(LanguageTest, HostFileFillsTheHostRecord) {
  // Compiled by LoadHostAndTemplate.
  const sysdef::HostRecord& host = model_.host;
  EXPECT_EQ(host.controlMode, sysdef::kControlModbus);
  EXPECT_EQ(model_.controllerHost, &model_.host);
  const sysdef::ControlModeWords& modes = sysdef::ControlModes();
  EXPECT_EQ(modes.controlMode, sysdef::kControlModbus);
  EXPECT_EQ(modes.hostControlMode, sysdef::kControlModbus);
  EXPECT_EQ(modes.hostCtrlKind, sysdef::kControlModbus);
  EXPECT_EQ(host.aliases, (std::array<uint16_t, 6>{1, 10001, 0, 0, 40001, 0}));
  EXPECT_EQ(host.rsMode, 0) << "settings written as comments are not read";
  EXPECT_EQ(model_.drillDownAddress, 40101);
  EXPECT_EQ(model_.bitmapSizesAddress, 30101);
  EXPECT_EQ(model_.availabilityMapAddress, 10001);
  EXPECT_EQ(model_.anyErrorAddress, 10257);
  EXPECT_EQ(model_.unalignedMapFlag, 0);
  ASSERT_EQ(model_.functionMap.size(), 2u);
  EXPECT_EQ(model_.functionMap[0].hostFunction, 100);
  EXPECT_EQ(model_.functionMap[0].descriptor, 0x61);
  EXPECT_EQ(model_.functionMap[0].address, 18198);
  EXPECT_EQ(model_.functionMap[1].hostFunction, sysdef::kFnDoError);
  EXPECT_EQ(model_.functionMap[1].descriptor, 0x60);

  // Host settings written as statements.
  sysdef::HostRecord again;
  std::string text = WithLine(Fixture("Host.tavix"), 11, "PARVAL( RS_mode, 1 )");
  text = WithLine(text, 12, "PARVAL( port_cfg, 17 )");
  text = WithLine(text, 13, "PARVAL( error_timeout, 70000 )");
  text = WithLine(text, 10, "PARVAL( CtrlType, 6 )");
  text = WithLine(text, 21, "PARMAP( avail_units, 10002)");
  Write("Host.tavix", text);
  ASSERT_GT(model_.ParseConfigFile("Host.tavix", again, &again), 0);
  EXPECT_EQ(again.controlMode, 6);
  EXPECT_EQ(again.rsMode, 1);
  EXPECT_EQ(again.speedParity, 17);
  EXPECT_EQ(again.errorTimeout, 70000u);
  EXPECT_EQ(sysdef::ControlModes().controlMode, sysdef::kControlKestrum);
  EXPECT_EQ(model_.availabilityMapAddress, 10001) << "the first one of the load is kept";
  EXPECT_EQ(model_.unalignedMapFlag, 1) << "10002 is not the first bit of a group of eight";
}

TEST_F(LanguageTest, ElgalHostLinesLoadAfterACardecCardAndWithoutAHostRow) {
  const std::array<uint8_t, 8> generated = {1, 4, 0, 0, 2, 0, 0, 3};  // slots 1..8
  sysdef::HostRecord host;
  EXPECT_EQ(Compile("HostElgal.tavix", Fixture("HostElgal.tavix"), host, false), sysdef::kErrParval)
      << "the Elgal lines need a host record";
  ASSERT_GT(model_.ParseConfigFile("HostElgal.tavix", host, &host), 0);
  EXPECT_EQ(host.elgalCardTypes, generated);
  EXPECT_EQ(host.aliases[5], 32049);
  EXPECT_EQ(host.controlMode, sysdef::kControlElgal);
  EXPECT_EQ(model_.functionMap.back().hostFunction, 104);

  // No host row: the file holds only its comment head and the Elgal lines.
  sysdef::HostRecord bare;
  Write("HostElgal.tavix", WithoutLines(Fixture("HostElgal.tavix"), 6, 11));
  ASSERT_GT(model_.ParseConfigFile("HostElgal.tavix", bare, &bare), 0);
  EXPECT_EQ(bare.elgalCardTypes, generated);

  for (const char* line : {"PARVAL( elgalcard0, Digital)", "PARVAL( elgalcard9, Digital)",
                           "PARVAL( elgalcard3, Something)", "PARVAL( alias6, 32049 )", "PARVAL( alias5, 70000 )"}) {
    sysdef::HostRecord h;
    Write("Bad.tavix", WithLine(Fixture("HostElgal.tavix"), 12, line));
    EXPECT_EQ(model_.ParseConfigFile("Bad.tavix", h, &h), sysdef::kErrParval) << line;
    EXPECT_EQ(model_.parseLine, 12u);
  }
}

TEST_F(LanguageTest, DecimalFractionsAreTheNearestSingle) {
  // Bit patterns as Python's struct.pack('<f', value) gives them; 1.999 is
  // one where summing 1 and 999 / 1000 in single precision is one unit off.
  const struct {
    const char* text;
    uint32_t bits;
  } cases[] = {{"1.5", 0x3FC00000}, {"12.5", 0x41480000}, {"-0.25", 0xBE800000}, {"0.1", 0x3DCCCCCD},
               {"1.999", 0x3FFFDF3B}, {".5", 0x3F000000},   {"7", 7},           {"-1", 0xFFFFFFFF},
               {"4294967295", 0xFFFFFFFF}, {"12V", 4},      {"aiMode4_20mA", 16}};
  for (const auto& c : cases) {
    Load load;
    UnitRecord unit;
    const std::string line = std::string("PARVAL( cal_hi_user, ") + c.text + " )";
    ASSERT_GT(load.Compile("Pump North.tavix", WithLine(Fixture("Pump North.tavix"), 20, line), unit), 0) << c.text;
    ASSERT_EQ(load.model.valueEntries.size(), 3u);
    EXPECT_EQ(load.model.valueEntries[1].value, c.bits) << c.text;
  }
  for (const char* bad : {"1.2.3", "4294967296", "-", "x1"}) {
    Load load;
    const std::string line = std::string("PARVAL( cal_hi_user, ") + bad + " )";
    EXPECT_NE(load.Report("Pump North.tavix", WithLine(Fixture("Pump North.tavix"), 20, line)), "compiled") << bad;
  }
}

TEST_F(LanguageTest, LongLinesAreReadInPieces) {
  // 179 characters, then a statement in the rest of a 250-character line.
  const std::string statement = "PARVAL( cal_hi_user, 7 )";
  std::string line = std::string(179, 'x') + statement;
  line += std::string(250 - line.size(), ' ');
  std::string text = WithLine(Fixture("Pump North.tavix"), 20, line);
  text = WithLinesAfter(text, 20, {"PARVAL( cal_hi_user, 1.2.3 )"});
  UnitRecord unit;
  EXPECT_EQ(Compile("Pump North.tavix", text, unit), sysdef::kErrTwoPoints);
  EXPECT_EQ(model_.parseLine, 22u) << "the long line counts twice";
  ASSERT_EQ(model_.valueEntries.size(), 2u);
  EXPECT_EQ(model_.valueEntries[1].value, 7u);
}

TEST_F(LanguageTest, IgnoredAndCommentedLines) {
  std::string host = WithLine(Fixture("Host.tavix"), 23, "FUNMAP( fn_nothing, 00017 )");
  host = WithLinesAfter(host, 24, {"FUNMAP( fn_di_avail, 70000)", "FUNMAP( Yes, 00017)", "# PARVAL( x, 1.2.3 )",
                                   "* PARVAL( x, 1.2.3 )", "/ PARVAL( x, 1.2.3 )", "   unknown words", "\x01\xFF\x7F"});
  Write("Host.tavix", host);
  sysdef::HostRecord record;
  const std::size_t before = model_.functionMap.size();
  ASSERT_GT(model_.ParseConfigFile("Host.tavix", record, &record), 0);
  EXPECT_EQ(model_.functionMap.size(), before + 1) << "fn_do_error alone";

  // The comment's export stamp goes to the installed check.
  std::vector<std::string> stamps;
  sysdef::SetExportStampCheck([&stamps](const std::string& stamp) {
    stamps.push_back(stamp);
    return 1;
  });
  ASSERT_GT(CompileFixture("Base.tavix", record), 0);
  sysdef::SetExportStampCheck({});
  EXPECT_EQ(stamps, std::vector<std::string>{"Corvane Version v3.26.52"});
}

TEST_F(LanguageTest, HostConnectionTargetsOnTheTwoPlatforms) {
  // The unit's card and I/O name an input or output of the template's card
  // 1; its type, and so the parameter's position, is the template's.
  struct Case {
    const char* platform;
    const char* card2;
    const char* mapping;
    uint8_t target;
    uint8_t parameter;
  };
  const Case cases[] = {
      {"CARDEC( CARD_753, nonDCPnob )", nullptr, "IOPMAP( 1, count, 30007)\tHSTCON", 1, 2},
      // Card 2, I/O 2: t = 2, then less one and plus ten: a DOnonDCPnob.
      {"CARDEC( CARD_753, nonDCPnob )", "CARDEC( CARD_758, v0 )", "IOPMAP( 2, flags, 30007)\tHSTCON", 11, 1},
      {"CARDEC( CARD_753, nonDCPnob )", "CARDEC( CARD_758, v0 )", "IOPMAP( 1, count, 30007)\tHSTCON", 3, 2},
      {"CARDEC( CARD_848, v0 )", nullptr, "IOPMAP( 0, flags, 30007)\tHSTCON", 10, 1},
      {"CARDEC( CARD_848, v0 )", nullptr, "IOPMAP( 3, count, 30007)\tHSTCON", 1, 2},
      {"CARDEC( CARD_848, v0 )", "CARDEC( CARD_758, v0 )", "IOPMAP( 1, flags, 30007)\tHSTCON", 13, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {c.platform};
    if (c.card2) lines.push_back(c.card2);
    lines.push_back(c.mapping);
    const std::string text = WithLinesAfter(WithoutLines(Fixture("Pump North.tavix"), 13, 20), 12, lines);
    Load load;
    UnitRecord unit;
    ASSERT_GT(load.Compile("Unit.tavix", text, unit), 0) << c.mapping;
    const MapEntry expected{30007, 0x81, c.target, c.parameter, 0};
    EXPECT_EQ(load.model.mapEntries.back(), expected) << c.platform << " " << c.mapping;
  }
  // Without the template nothing names the target.
  model_.templateLoaded = 0;
  UnitRecord unit;
  EXPECT_EQ(CompileFixture("Pump North.tavix", unit), sysdef::kErrHostConnection);
}

TEST_F(LanguageTest, SerialBlocksInControlMode6LogTheirData) {
  // A read block not mapped gets a mapping to fn_log_data and a log word of
  // control + function x 256; a write block not mapped marks the record.
  const std::vector<std::string> lines = {
      "CARDEF( CARD_771 )",  "IO_DEC( SER_IOBLOCK_READ, 1 )", "IO_DAT( 16 )", "PARVAL( function, 3 )",
      "PARVAL( control, 6 )", "IO_DEC( SER_IOBLOCK_WRITE, 1 )", "PARVAL( control, 1 )"};
  const std::string text = WithLinesAfter(Fixture("Pump North.tavix"), 20, lines);
  UnitRecord unit;
  ASSERT_GT(Compile("Pump North.tavix", text, unit), 0);
  ASSERT_EQ(model_.logMapEntries.size(), 2u);
  EXPECT_EQ(model_.logMapEntries[1].card, 3u);
  EXPECT_EQ(model_.logMapEntries[1].ioNumber, 0u);
  EXPECT_EQ(model_.logMapEntries[1].logWord, 6u + 3u * 256u);
  const MapEntry logData{65534, 3, 0, 0, 0};
  EXPECT_EQ(model_.mapEntries.back(), logData);
  EXPECT_EQ(unit.flags, sysdef::kRecordSerialBlockControl1 | sysdef::kRecordSerialOtherUnmapped);
}

TEST_F(LanguageTest, LinksAndCardefIos) {
  // IOPLNK, IOPMAP and IOPVAL on a card opened by CARDEF name its declared
  // I/Os.
  const std::string text = WithLinesAfter(Fixture("Pump North.tavix"), 20,
                                          {"IOPLNK( 0, value, 2 )", "IOPVAL( 0, cal_lo_user, 3 )",
                                           "IOPMAP( 0, cal_hi_raw, 40300)", "IOPVAL( 1, cal_lo_user, 3 )"});
  UnitRecord unit;
  EXPECT_EQ(Compile("Pump North.tavix", text, unit), sysdef::kErrIopval) << "the 791 card declares one I/O";
  EXPECT_EQ(model_.parseLine, 24u);
  ASSERT_EQ(model_.links.size(), 1u);
  const MapEntry link{2, 2, 0, 0, 0};
  EXPECT_EQ(model_.links[0].entry, link);
  const ValueEntry value{3, 2, 0, 4};
  EXPECT_EQ(model_.valueEntries.back(), value);
  const MapEntry map{40300, 2, 0, 1, 0};
  EXPECT_EQ(model_.mapEntries.back(), map);
}

}  // namespace
}  // namespace sysdeftest
