// Declaration streams of the fixtures, worked out by hand from the byte
// rules: SYSDEF gives its FORMAT number and 0; a CARDEF card its kind, its
// I/O count (rewritten per IO_DEC) and one type per IO_DEC; a CARDEC card its
// kind and the negated ordinal of its variant; one size byte for each
// variable-size parameter of the card's I/Os follows when the next card
// opens; pairs 0, 0 pad the cards up to 5.
#include "tests/sysdef/sysdef_fixture.h"

#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/parser/config_parser.h"

namespace sysdeftest {
namespace {

using sysdef::UnitRecord;

class StreamTest : public ParserTest {
protected:
  void SetUp() override { LoadHostAndTemplate(); }
};

TEST_F(StreamTest, FixturesCompileToTheirHandWorkedStreams) {
  struct Case {
    const char* file;
    const char* stream;
  };
  const Case cases[] = {
      // 769 is kind 17 (0x11); CONTROLLER0 23, DRILLDOWN0 28, INFORMATION0 29,
      // none with a variable-size parameter.
      {"Host.tavix", "11 00 00 00 11 03 17 1C 1D 00 00 00 00 00 00 00 00 00 00"},
      // 742 kind 2 with no I/Os; 753nonDCPunit is the sixth 753 variant.
      {"nonDCP.tavix", "0E 00 00 00 02 00 03 FA 00 00 00 00 00 00 00 00"},
      // UNIT0 (30), then card 1 (753v2, ordinal 2).
      {"Base.tavix", "0F 00 00 00 02 01 1E 03 FE 00 00 00 00 00 00 00 00"},
      // Card 0 UNIT0 and VIRT_AVE0, card 1 753nonDCPnob (ordinal 5), card 2 a
      // 791 (kind 13) defined with one AI0.
      {"Pump North.tavix", "11 00 00 00 02 02 1E 09 03 FB 0D 01 03 00 00 00 00 00 00"},
      // Card 1 758v2 (ordinal 3) opened by CARDEC while CONTROLLER0 was current.
      {"HostElgal.tavix", "0F 00 00 00 11 01 17 06 FD 00 00 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    sysdef::HostRecord record;
    const int size = CompileFixture(c.file, record);
    EXPECT_EQ(Hex(model_.declarationStream), c.stream) << c.file;
    EXPECT_EQ(size, static_cast<int>(model_.declarationStream.size())) << c.file;
  }
}

TEST_F(StreamTest, EmptyFileGivesSixPairs) {
  UnitRecord record;
  EXPECT_EQ(Compile("Empty.tavix", "", record), 14);
  EXPECT_EQ(Hex(model_.declarationStream), "0C 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(StreamTest, UnknownCardTakesNoCardNumber) {
  // The 791 card line defined as CARD_UNKNOWN, with its I/O lines and the
  // reference to it gone: the card counts as none and the next card opened,
  // an absent one, takes number 2.
  std::string text = WithoutLines(Fixture("Pump North.tavix"), 18, 20);
  text = WithLine(text, 17, "CARDEF( CARD_UNKNOWN )");
  text = WithLine(text, 13, "// no reference");
  text = WithLinesAfter(text, 17, {"CARDEF( CARD_ABSENT )"});
  UnitRecord record;
  ASSERT_GT(Compile("Pump North.tavix", text, record), 0);
  EXPECT_EQ(Hex(model_.declarationStream), "10 00 00 00 02 02 1E 09 03 FB 00 00 00 00 00 00 00 00");
  EXPECT_EQ(record.cardMask, 0x03) << "an absent card sets no card bit";
}

TEST_F(StreamTest, SizeBytesAreTheVariableSizeParametersTheImageReadsBack) {
  // A declared serial I/O gets a size byte that its IO_DAT replaces; an AI
  // gets none; a predefined card gets one per serial I/O of its variant,
  // which IO_DAT lines after it fill in I/O order.
  UnitRecord record;
  const std::string text = JoinLines({"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "IO_DEC( UNIT, 0 )",
                                      "CARDEC( CARD_753, v2 )", "CARDEF( CARD_771 )", "IO_DEC( SER_IOSUB_READ, 1 )",
                                      "IO_DAT( 9 )", "IO_DEC( AI, 0 )", "IO_DEC( SER_ARRAYSUB_WRITE, 1 )",
                                      "CARDEC( CARD_771, modbus )", "IO_DAT( 5 )", "IO_DAT( 6 )"});
  ASSERT_GT(Compile("Serial.tavix", text, record), 0);
  // 771 is kind 10: three declared I/Os (35, 3, 38) with sizes 9 and 0; the
  // modbus variant (ordinal 1) with sizes 5, 6, 0, 0.
  EXPECT_EQ(Hex(model_.declarationStream),
            "18 00 00 00 02 01 1E 03 FE 0A 03 23 03 26 09 00 0A FF 05 06 00 00 00 00 00 00");
  model_.AdoptDeclarationStream(record);
  ASSERT_EQ(model_.FillIoEntries(record), 0) << model_.compile.buildMessage;
  ASSERT_EQ(record.ioCount, 11);
  const uint8_t sizes[11] = {0, 0, 0, 0, 9, 0, 0, 5, 6, 0, 0};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(record.ioEntries[static_cast<std::size_t>(i)].variableSize, sizes[i]) << i;
  EXPECT_EQ(record.cards[3].variant, 0);
  EXPECT_EQ(record.cards[3].ioCount, 4);

  // An IO_DAT that no variable-size parameter takes would shift the stream.
  struct Case {
    std::vector<std::string> lines;
    const char* report;
  };
  const Case refused[] = {
      {{"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "IO_DEC( UNIT, 0 )", "IO_DAT( 4 )"},
       "Error 38 line 4 of Serial.tavix\n"},
      {{"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "IO_DEC( SER_IOSUB_READ, 1 )", "IO_DAT( 4 )", "IO_DAT( 4 )"},
       "Error 38 line 5 of Serial.tavix\n"},
      {{"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "CARDEC( CARD_753, v2 )", "IO_DAT( 4 )"},
       "Error 38 line 4 of Serial.tavix\n"},
  };
  for (const Case& c : refused) {
    Load load(false);
    EXPECT_EQ(load.Report("Serial.tavix", JoinLines(c.lines)), c.report);
  }
}

TEST_F(StreamTest, IoDecJoinsItsArguments) {
  UnitRecord record;
  const std::string text = WithLine(Fixture("Pump North.tavix"), 18, "IO_DEC( AI,1 )");
  ASSERT_GT(Compile("Pump North.tavix", WithLine(text, 20, "PARVAL( voltage, 12V )"), record), 0);
  EXPECT_EQ(model_.declarationStream[12], 4) << "AI1";
}

TEST_F(StreamTest, RecordIdentityFromFileNameAndCrdesn) {
  UnitRecord record;
  // Without CRDESN the ESN is the file name's first 16 characters, any
  // character other than a digit packed as 0xF.
  ASSERT_GT(Compile("7420000000012345 Pump.tavix", WithoutLines(Fixture("Pump North.tavix"), 8, 8), record), 0);
  EXPECT_EQ(record.esnText, "7420000000012345");
  EXPECT_EQ(record.esn, (sysdef::EsnBytes{0x74, 0x20, 0x00, 0x00, 0x00, 0x01, 0x23, 0x45}));
  EXPECT_EQ(record.secondEsn[0], 0);

  model_.playbackClaims = {};  // the same unit again, as in a load of its own
  ASSERT_GT(CompileFixture("Pump North.tavix", record), 0);
  const sysdef::EsnBytes card0{0x74, 0x20, 0x00, 0x00, 0x00, 0x01, 0x23, 0x45};
  EXPECT_EQ(record.esnText, "7420000000012345") << "CRDESN on card 0 replaces \"Pump North.tavix\"";
  EXPECT_EQ(record.esn, card0);
  EXPECT_EQ(record.secondEsn, card0);
  EXPECT_EQ(record.cards[0].esn, card0);
  EXPECT_EQ(record.cards[0].cardKind, 2);
  EXPECT_EQ(record.cards[1].cardKind, 3);
  EXPECT_EQ(record.cards[2].cardKind, 13);
  EXPECT_EQ(record.cardMask, 0x07);
  // Cards without CRDESN keep placeholder ESNs: model number, 0xEE, counter.
  EXPECT_EQ(record.cards[2].esn, (sysdef::EsnBytes{0x79, 0x10, 0xEE, 0x00, 0x00, 0x00, 0x00, 0x01}))
      << "the second 791 placeholder of this model";
}

TEST_F(StreamTest, UnitImageFirstStepLaysOutCardsAndIos) {
  const sysdef::UnitRecord& tpl = model_.templateRecord;
  EXPECT_EQ(tpl.cards[0].ioCount, 0);
  EXPECT_EQ(tpl.cards[1].ioCount, 19);
  EXPECT_EQ(tpl.cards[1].variant, 5);
  ASSERT_EQ(tpl.ioEntries.size(), 19u);
  EXPECT_EQ(tpl.ioEntries[0].ioType, 26) << "DInonDCPnob";
  EXPECT_EQ(tpl.ioEntries[0].ioClass, sysdef::kClassDi);
  EXPECT_EQ(tpl.ioEntries[18].ioType, 27) << "DOnonDCPnob";
  EXPECT_EQ(tpl.ioEntries[18].ioClass, sysdef::kClassDo);

  // Predefined cards without fixed I/Os compile with none.
  UnitRecord record;
  const std::string serial =
      JoinLines({"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "CARDEC( CARD_771, serio )", "CARDEC( CARD_815, v0 )"});
  ASSERT_EQ(Compile("Serial.tavix", serial, record), 16);
  EXPECT_EQ(Hex(model_.declarationStream), "0E 00 00 00 02 00 0A FE 12 FF 00 00 00 00 00 00");
  model_.AdoptDeclarationStream(record);
  ASSERT_EQ(model_.FillIoEntries(record), 0);
  EXPECT_EQ(record.cards[1].cardKind, 10);
  EXPECT_EQ(record.cards[1].variant, 1);
  EXPECT_EQ(record.cards[1].ioCount, 0);
  EXPECT_EQ(record.cards[2].cardKind, 18);
  EXPECT_EQ(record.cards[2].ioCount, 0);
  EXPECT_EQ(record.ioCount, 0);

  // A stream whose card 0 is empty is refused.
  UnitRecord empty;
  ASSERT_GT(Compile("Empty.tavix", "SYSDEF( FORMAT_0 )\n", empty), 0);
  model_.AdoptDeclarationStream(empty);
  EXPECT_EQ(model_.FillIoEntries(empty), -1);
}

}  // namespace
}  // namespace sysdeftest
