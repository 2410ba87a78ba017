// Every error of the parser from a small change of a fixture, with the line
// the loader reports it on.
#include "tests/sysdef/sysdef_fixture.h"

#include "platform/files.h"
#include "sysdef/parser/config_parser.h"

namespace sysdeftest {
namespace {

using sysdef::ParseErrorText;
using sysdef::UnitRecord;

TEST(ParseErrors, OneLineChangesOfTheFixtures) {
  struct Case {
    const char* earlier;  // compiled first in the same load, or null
    const char* file;
    int line;
    const char* replacement;
    const char* report;
  };
  const Case cases[] = {
      {nullptr, "Base.tavix", 11, "CARDEC( CARD_753 v2 )", "Error 1 line 11 of Base.tavix\n"},
      {nullptr, "Base.tavix", 11, "CARDEC( CARD_753, v9 )", "Error 2 line 11 of Base.tavix\n"},
      {nullptr, "Base.tavix", 10, "IO_DEC( UNIT, 7 )", "Error 3 line 10 of Base.tavix\n"},
      {nullptr, "Base.tavix", 6, "SYSDEF( BYTE_SIZE | LITTLE_ENDIAN )", "Error 4 line 6 of Base.tavix\n"},
      {nullptr, "Base.tavix", 7, "NETDEF( 256, 433920000 )", "Error 5 line 7 of Base.tavix\n"},
      {nullptr, "Base.tavix", 7, "NETDEF( 1, 433920000 )", "Error 5 line 7 of Base.tavix\n"},
      {nullptr, "Base.tavix", 7, "NETDEF( 2 433920000 )", "Error 6 line 7 of Base.tavix\n"},
      {nullptr, "Base.tavix", 7, "NETDEF( 2, 500000000 )", "Error 7 line 7 of Base.tavix\n"},
      {nullptr, "Base.tavix", 7, "NETDEF( 2, 399999999 )", "Error 7 line 7 of Base.tavix\n"},
      // A NETDEC before the NETDEF, and a second NETDEF.
      {nullptr, "Base.tavix", 6, "NETDEC( 3 )", "Error 8 line 7 of Base.tavix\n"},
      {nullptr, "Base.tavix", 6, "NETDEF( 3, 433920000 )", "Error 8 line 7 of Base.tavix\n"},
      // The base declared network 2 already.
      {"Base.tavix", "Pump North.tavix", 4, "NETDEF( 2, 433920000 )", "Error 9 line 4 of Pump North.tavix\n"},
      {nullptr, "Base.tavix", 11, "CARDEC( CARD_999, v2 )", "Error 10 line 11 of Base.tavix\n"},
      {nullptr, "Base.tavix", 11, "CARDEC( 753, v2 )", "Error 10 line 11 of Base.tavix\n"},
      // Resolved in the second pass, reported on its own line.
      {nullptr, "Pump North.tavix", 13, "PARVAL( target, ADDR(4,0,value) )", "Error 11 line 13 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 13, "PARVAL( target, ADDR(2,1,value) )", "Error 11 line 13 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 13, "PARVAL( target, ADDR(2,0,level) )", "Error 11 line 13 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 12, "PARMAP( level, 40017)", "Error 12 line 12 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 16, "IOPVAL( 4, dps, 2 )", "Error 14 line 16 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 16, "IOPVAL( 1 dps, 2 )", "Error 14 line 16 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 15, "IOPMAP( 4, count, 30006)\tHSTCON", "Error 15 line 15 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 15, "IOPLNK( x, count, 1 )", "Error 15 line 15 of Pump North.tavix\n"},
      // PARMAP on a CARDEC card, where no I/O is current.
      {nullptr, "Pump North.tavix", 15, "PARMAP( count, 30006)", "Error 15 line 15 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 20, "PARVAL( cal_hi_user 12.5 )", "Error 16 line 20 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 20, "PARVAL( level, 12.5 )", "Error 16 line 20 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 20, "PARVAL( cal_hi_user, high )", "Error 16 line 20 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 16, "PARVAL( dps, 2 )", "Error 16 line 16 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 20, "PARVAL( cal_hi_user, 1.2.3 )", "Error 17 line 20 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 14, "CARDEC( CARD_758, nonDCPnob )", "Error 18 line 15 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 12, "PARMAP( value, 40017)\tPB(0)", "Error 20 line 12 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 12, "PARMAP( value, 40017)\tPB(49)", "Error 20 line 12 of Pump North.tavix\n"},
      // Another unit uses playback slot 3 already.
      {"Pump North.tavix", "Pump South.tavix", 1, "// Tavix Config", "Error 21 line 12 of Pump South.tavix\n"},
      {nullptr, "Pump North.tavix", 12, "PARMAP( value, 60001)", "Error 25 line 12 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 12, "PARMAP( value, fn_log)", "Error 25 line 12 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 12, "PARMAP( value, 40017)\t// Log(3, 2)",
       "Error 27 line 12 of Pump North.tavix\n"},
      // Limits of the model.
      {nullptr, "Pump North.tavix", 17, "CARDEF( CARD_999 )", "Error 33 line 17 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 17, "CARDEF( CARD_UNKNOWN )", "Error 37 line 18 of Pump North.tavix\n"},
      {nullptr, "Pump North.tavix", 17, "IO_DEC( AI, 0 )", "Error 37 line 17 of Pump North.tavix\n"},
      {nullptr, "Base.tavix", 6, "CRDESN( 7420000000000001 )", "Error 37 line 6 of Base.tavix\n"},
      {nullptr, "Base.tavix", 6, "IO_DAT( 4 )", "Error 37 line 6 of Base.tavix\n"},
      // The unit I/O has no variable-size parameter to take a size.
      {nullptr, "Base.tavix", 11, "IO_DAT( 4 )", "Error 38 line 11 of Base.tavix\n"},
  };
  for (const Case& c : cases) {
    Load load;
    if (c.earlier) {
      UnitRecord earlier;
      ASSERT_GT(load.Compile(c.earlier, Fixture(c.earlier), earlier), 0) << c.earlier;
    }
    const std::string source = std::string(c.file) == "Pump South.tavix" ? "Pump North.tavix" : c.file;
    EXPECT_EQ(load.Report(c.file, WithLine(Fixture(source), c.line, c.replacement)), c.report)
        << c.file << " line " << c.line << ": " << c.replacement;
  }
}

TEST(ParseErrors, FileThatCannotBeOpenedHasNoLine) {
  Load load;
  UnitRecord record;
  EXPECT_EQ(load.model.ParseConfigFile("Missing.tavix", record, &load.model.host), sysdef::kErrFileOpen);
  EXPECT_EQ(ParseErrorText(sysdef::kErrFileOpen, load.model.parseLine, "Missing.tavix"),
            "Error 13 using Missing.tavix\n");
  // A name that leaves the folder being loaded is not opened either.
  EXPECT_EQ(load.model.ParseConfigFile("../Host.tavix", record, nullptr), sysdef::kErrFileOpen);
  // Nor is a folder named like a unit file: it is no empty file.
  ASSERT_TRUE(platform::CreateFolder(load.folder.File("X.tavix")));
  EXPECT_EQ(load.model.ParseConfigFile("X.tavix", record, &load.model.host), sysdef::kErrFileOpen);
  EXPECT_EQ(ParseErrorText(sysdef::kErrFileOpen, load.model.parseLine, "X.tavix"), "Error 13 using X.tavix\n");
}

TEST(ParseErrors, TheLogMapOfOneFileHolds256Entries) {
  // Links carry logs without filling the mapping table; the fixture's own
  // log is the first entry.
  Load load;
  const auto lines = Repeat("IOPLNK( 1, value, 7 )\t// Log(1, 2, 3)", 256);
  EXPECT_EQ(load.Report("Pump North.tavix", WithLinesAfter(Fixture("Pump North.tavix"), 12, lines)),
            "Error 24 line 268 of Pump North.tavix\n");
  EXPECT_EQ(load.model.logMapEntries.size(), 256u);
}

TEST(ParseErrors, TheFunctionMapOfOneLoadHolds1000Entries) {
  // The host file's two and 998 more fit; the 1,001st does not.
  Load load(false);
  const auto lines = Repeat("FUNMAP( fn_di_avail, 18198)", 999);
  EXPECT_EQ(load.Report("Host.tavix", WithLinesAfter(Fixture("Host.tavix"), 24, lines)),
            "Error 120 line 1023 of Host.tavix\n");
  EXPECT_EQ(load.model.functionMap.size(), 1000u);
}

TEST(ParseErrors, TablesAndCardsOfTheModelAreLimits) {
  const std::string pump = Fixture("Pump North.tavix");
  struct Case {
    std::string text;
    const char* report;
  };
  const Case cases[] = {
      // Cards 3, 4 and 5 absent, then a seventh card.
      {WithLinesAfter(pump, 20,
                      {"CARDEF( CARD_ABSENT )", "CARDEF( CARD_ABSENT )", "CARDEF( CARD_ABSENT )",
                       "CARDEC( CARD_758, v2 )"}),
       "Error 30 line 24 of Pump North.tavix\n"},
      // 33 serial I/Os, each with a size byte.
      {WithLinesAfter(pump, 18, Repeat("IO_DEC( SER_IOSUB_READ, 1 )", 33)), "Error 31 line 51 of Pump North.tavix\n"},
      // 101 references to a desired parameter, resolved in the second pass.
      {WithLinesAfter(WithLinesAfter(pump, 20, {"CARDEC( CARD_826, v0 )"}), 13,
                      Repeat("PARVAL( target, ADDR(3,0,desired) )", 101)),
       "Error 32 line 114 of Pump North.tavix\n"},
      // The status mapping and 256 more.
      {WithLinesAfter(pump, 10, Repeat("PARMAP( status, 40201)", 256)), "Error 34 line 266 of Pump North.tavix\n"},
      {WithLinesAfter(pump, 13, Repeat("PARVAL( target, 5 )", 257)), "Error 35 line 270 of Pump North.tavix\n"},
      // 512 SYSDEF lines fill the 1,024 bytes of the stream.
      {JoinLines(Repeat("SYSDEF( FORMAT_0 )", 513)), "Error 36 line 513 of Pump North.tavix\n"},
      // A card of more than 64 I/Os; script I/Os have no size byte.
      {WithLinesAfter(pump, 18, Repeat("IO_DEC( SCRIPTZERUL_DO, )", 64)), "Error 36 line 82 of Pump North.tavix\n"},
  };
  for (const Case& c : cases) {
    Load load;
    EXPECT_EQ(load.Report("Pump North.tavix", c.text), c.report);
  }
}

}  // namespace
}  // namespace sysdeftest
