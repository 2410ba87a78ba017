// Unit images: the hand-worked image of a fixture unit, the stream rules,
// the bit area, the offsets and every failure with its message.
#include <sstream>

#include "devicelink/debug/debug_log.h"
#include "devicelink/debug/debug_log_testing.h"
#include "sysdef/image/unit_image.h"
#include "tests/sysdef/sysdef_fixture.h"
#include "tests/support/crcmod_check.h"

namespace sysdeftest {
namespace {

using sysdef::UnitRecord;

std::vector<uint8_t> FromHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::istringstream in(text);
  std::string cell;
  while (in >> cell) bytes.push_back(static_cast<uint8_t>(std::stoul(cell, nullptr, 16)));
  return bytes;
}

// A counted declaration stream: its length, then the bytes.
std::vector<uint8_t> Stream(std::vector<uint8_t> bytes) {
  const auto length = static_cast<uint16_t>(bytes.size());
  bytes.insert(bytes.begin(), {static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)});
  return bytes;
}

// The stream head (the SYSDEF bytes), the given cards, then empty slots up
// to 5 as the parser pads them.
std::vector<uint8_t> Cards(std::vector<uint8_t> cards, int emptySlots) {
  cards.insert(cards.begin(), {0, 0});
  for (int i = 0; i < emptySlots; ++i) cards.insert(cards.end(), {0, 0});
  return Stream(cards);
}

class ImageTest : public ParserTest {
protected:
  void SetUp() override { LoadHostAndTemplate(); }
  int Build(const std::string& file, const std::string& text, UnitRecord& record) {
    const int size = Compile(file, text, record);
    if (size < 0) return size;
    model_.AdoptDeclarationStream(record);
    return model_.BuildUnitImage(record);
  }
  std::vector<uint8_t> Image(const UnitRecord& record) const {
    return {model_.compile.imageBuffer.begin(), model_.compile.imageBuffer.begin() + record.imageLength};
  }
};

TEST_F(ImageTest, FixtureUnitGivesTheHandWorkedImage) {
  // Card 0: a 742 with an internal input (II0: two u16). Card 1: the 753
  // platform, variant v2 (DI1, DI1, DO2). Card 2: a 758 v3 (DI1, DI1, DO2,
  // DO2). Card 3: a 771 defined with one serial I/O block (SER_IOSUB_READ1)
  // of 6 bytes.
  //
  // Values before the bit area: II0 0..3; each DI1's count (u32) 4..7,
  // 8..11, 12..15, 16..19; the DO2s have bits only; the serial block at 20:
  // port_cfg, voltage, sample_rate, pre_sample, function, size, addr
  // (preset, 20..33), status, last_error (34..37), then its variable-size
  // value (6 bytes, 38..43). 44 bytes.
  // Bits: group 1 (flag 0x20) holds the four DI values and the three DO
  // actuals, group 2 (0x40) the three DO desireds: one byte each, group 1
  // first, neither preset. A = 2, so every offset moves up by 2 and the
  // value image is 46 bytes; preset bytes 22..35 give the mask 00 00 C0 FF
  // 0F 00. Bit numbers in parameter order: 0, 1, 2, 8, 3, 4, 5, 9, 6, 10.
  const std::string expected =
      // kind 1, tag 2, L = 136, CRC, value image 46, option word 3, A = 2, 5 parts
      "01 02 88 00 6B D8 2E 00 03 00 02 05 "
      // part offsets 22, 52, 106, 116, 136
      "16 00 34 00 6A 00 74 00 88 00 "
      // card slots: I/O count, first I/O, card kind, variant, first bit parameter
      "01 00 02 00 00 03 01 03 01 00 04 04 06 03 04 01 08 0A 00 0A 00 09 00 00 0A 00 09 00 00 0A "
      // I/O entries: parameters, first parameter, class, type, offset, variable size
      "02 00 04 07 02 00 02 02 00 14 06 00 02 04 00 14 0A 00 02 06 01 15 0E 00 02 08 00 14 0E 00 "
      "02 0A 00 14 12 00 02 0C 01 15 16 00 02 0E 01 15 16 00 0A 10 08 23 16 06 "
      // bit table
      "00 01 02 08 03 04 05 09 06 0A "
      // the declaration stream as parsed, padded to even
      "11 00 00 00 02 01 07 03 FE 06 FC 0A 01 23 06 00 00 00 00 00 "
      // value mask
      "00 00 C0 FF 0F 00";
  UnitRecord record;
  ASSERT_EQ(Build("Pump West.tavix", Fixture("Pump West.tavix"), record), 0) << model_.compile.buildMessage;
  const std::vector<uint8_t> image = Image(record);
  EXPECT_EQ(Hex(image), Hex(FromHex(expected)));
  EXPECT_EQ(record.imageLength, 142);
  EXPECT_EQ(record.valueImageSize, 46);
  EXPECT_EQ(record.valueMaskLength, 6);
  EXPECT_EQ(record.valueImage.size(), 2u * (6 + 46));
  // The size parameter (offset 32) starts at the declared size.
  EXPECT_EQ(record.valueImage[32], 6);

  const auto crc = testsupport::CrcmodModbus({{image.begin() + 6, image.end()}});
  if (!crc) GTEST_SKIP() << "python3-crcmod is not installed";
  EXPECT_EQ((*crc)[0], image[4] | image[5] << 8);
}

TEST_F(ImageTest, PartsAndOffsetsReadBack) {
  UnitRecord record;
  ASSERT_EQ(Build("Pump West.tavix", Fixture("Pump West.tavix"), record), 0);
  const std::vector<uint8_t> image = Image(record);
  struct Part {
    int offset;
    int length;
  };
  const Part parts[] = {{22, 30}, {52, 54}, {106, 10}, {116, 20}, {136, 4}};
  for (int i = 0; i < 5; ++i) {
    int length = -1;
    const uint8_t* part = sysdef::GetImagePart(image.data(), image.size(), i, &length);
    ASSERT_NE(part, nullptr) << i;
    EXPECT_EQ(part - image.data(), parts[i].offset) << i;
    EXPECT_EQ(length, parts[i].length) << i;
  }
  // The last part (the mask, 6 bytes to the image's end) reads 2 short.
  EXPECT_EQ(sysdef::GetImagePart(image.data(), image.size(), 5, nullptr), nullptr);
  EXPECT_EQ(sysdef::GetImagePart(image.data(), image.size(), -1, nullptr), nullptr);
  // An image cut short gives no part beyond its end.
  EXPECT_EQ(sysdef::GetImagePart(image.data(), 130, 4, nullptr), nullptr);

  // Again for a capture: the same image with tag 1.
  EXPECT_EQ(model_.SerializeUnitImage(record, sysdef::kImageKindUnit, sysdef::kImageTagResend), 142);
  EXPECT_EQ(model_.compile.imageBuffer[1], 1);
  EXPECT_EQ(model_.SerializeUnitImage(record, 5, 1), -1);

  struct Offset {
    int offset;
    uint8_t byte;
  };
  const Offset offsets[] = {{0, 0}, {2, 2}, {254, 254}, {256, 1}, {300, 45}, {510, 255}};
  for (const Offset& o : offsets) {
    EXPECT_EQ(sysdef::EncodeImageOffset(o.offset), o.byte) << o.offset;
    EXPECT_EQ(sysdef::DecodeImageOffset(o.byte), o.offset) << o.offset;
  }
}

TEST_F(ImageTest, CardZeroBlocksLeaveTheLaterCardsInPlace) {
  // The I/Os of card 0 give no size bytes, so card 1 is found where the
  // parser put it.
  UnitRecord base;
  ASSERT_EQ(Build("Base.tavix", Fixture("Base.tavix"), base), 0) << model_.compile.buildMessage;
  EXPECT_EQ(base.cards[0].ioCount, 1);
  EXPECT_EQ(base.cards[1].cardKind, 3);
  EXPECT_EQ(base.cards[1].variant, 1);
  ASSERT_EQ(base.ioCount, 4);
  EXPECT_EQ(base.ioEntries[0].ioType, 30) << "UNIT0";
  EXPECT_EQ(base.ioEntries[3].ioType, 21) << "DO2";

  const sysdef::HostRecord& host = model_.host;
  ASSERT_EQ(host.ioCount, 3);
  EXPECT_EQ(host.ioEntries[0].ioType, 23) << "CONTROLLER0";
  EXPECT_EQ(host.ioEntries[2].ioType, 29) << "INFORMATION0";
  EXPECT_EQ(host.cards[1].cardKind, 0);
  // The information I/O's any_error bit is the only bit: its byte in
  // front, group 1.
  EXPECT_EQ(host.bitAreaSize, 2);
  EXPECT_EQ(host.bitTable, (std::vector<uint8_t>{0}));
}

TEST_F(ImageTest, SlotRulesOfTheStream) {
  struct Case {
    std::vector<uint8_t> stream;
    int cardKind2;
    int ioCount;
  };
  const Case cases[] = {
      // Slot 1 with kind 1 takes no further byte; slots 2..5 with kind 0 each
      // read a card byte.
      {Stream({0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}), 0, 0},
      // With no platform in slot 1, a card in a later slot takes nothing
      // more.
      {Stream({0, 0, 2, 0, 0, 6, 6, 6, 6}), 6, 0},
      // An internal input only: no bits, no bit area.
      {Cards({2, 1, 7, 0}, 4), 0, 1},
  };
  for (const Case& c : cases) {
    UnitRecord record;
    record.declarationStream = c.stream;
    ASSERT_EQ(model_.BuildUnitImage(record), 0) << Hex(c.stream) << ": " << model_.compile.buildMessage;
    EXPECT_EQ(record.cards[2].cardKind, c.cardKind2);
    EXPECT_EQ(record.ioCount, c.ioCount);
  }
  // A unit without values has an empty mask, the last part: no bytes.
  UnitRecord empty;
  empty.declarationStream = cases[0].stream;
  ASSERT_EQ(model_.BuildUnitImage(empty), 0);
  int length = -1;
  const uint8_t* mask = sysdef::GetImagePart(model_.compile.imageBuffer.data(), empty.imageLength, 4, &length);
  EXPECT_EQ(mask - model_.compile.imageBuffer.data(), empty.imageLength);
  EXPECT_EQ(length, 0);

  UnitRecord internal;
  internal.declarationStream = cases[2].stream;
  ASSERT_EQ(model_.BuildUnitImage(internal), 0);
  EXPECT_EQ(internal.bitAreaSize, 0);
  EXPECT_TRUE(internal.bitTable.empty());
  EXPECT_EQ(internal.ioEntries[0].valueOffset, 0);
  EXPECT_EQ(internal.valueImageSize, 4);
}

TEST(BitArea, GroupsTakeWholeBytesInTheirOrder) {
  // Three bits of group 12 and one of group 4: group 12 comes first (groups
  // from 8 on lead), both have bit 2 set and are preset.
  std::array<int, 256> bits{};
  bits[12] = 3;
  bits[4] = 1;
  sysdef::BitArea area = sysdef::LayOutBitArea(bits);
  EXPECT_EQ(area.size, 2);
  EXPECT_EQ(area.groupStart[12], 0);
  EXPECT_EQ(area.groupStart[4], 1);
  EXPECT_EQ(area.presetBytes, (std::vector<uint8_t>{1, 1}));

  // Nine bits of group 1 and one of group 2: three bytes, rounded to four;
  // none preset.
  bits = {};
  bits[1] = 9;
  bits[2] = 1;
  area = sysdef::LayOutBitArea(bits);
  EXPECT_EQ(area.usedBytes, 3);
  EXPECT_EQ(area.size, 4);
  EXPECT_EQ(area.groupStart[2], 2);
  EXPECT_EQ(area.presetBytes, (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(ImageTest, EveryFailureNamesItsCause) {
  std::vector<uint8_t> tooManyIos = {2, 65};
  tooManyIos.insert(tooManyIos.end(), 65, 5);  // AI2
  std::vector<uint8_t> tooManyParams = {2, 6};
  tooManyParams.insert(tooManyParams.end(), 6, 30);  // UNIT0, 45 parameters each
  // Seven drill-down I/Os of 86 value bytes: the seventh would start at 516.
  std::vector<uint8_t> beyond510 = {2, 7};
  beyond510.insert(beyond510.end(), 7, 28);
  std::vector<uint8_t> longStream = Cards({2, 1, 7, 0}, 4);
  longStream.resize(2100, 0xEE);
  longStream[0] = static_cast<uint8_t>((2100 - 2) & 0xFF);
  longStream[1] = static_cast<uint8_t>((2100 - 2) >> 8);
  struct Case {
    std::vector<uint8_t> stream;
    std::vector<sysdef::LogMapEntry> logs;
    const char* message;
  };
  const Case cases[] = {
      {Stream({0, 0, 1}), {}, "Must specify Card 0"},
      {Stream({0, 0, 0, 0}), {}, "Must specify Card 0"},
      {Stream({0, 0, 20}), {}, "Illegal card type 20"},
      {Cards(tooManyIos, 5), {}, "Too many IOs"},
      {Cards({2, 1, 40}, 5), {}, "Installation failed 40"},
      {Cards(tooManyParams, 5), {}, "Too many params"},
      // The 753 has six variants; the seventh is none.
      {Cards({2, 0, 3, 0xF9}, 4), {}, "Illegal card variant 6"},
      {Stream({0, 0, 2}), {}, "Declaration stream too short"},
      {Cards({2, 1, 7, 0}, 4), {{6, 0, 1}}, "Bad logshs"},
      {Cards({2, 1, 7, 0}, 4), {{0, 1, 1}}, "Bad logshs"},
      {Cards(beyond510, 5), {}, "Value offset 516 too large"},
      // The whole counted stream goes into the image.
      {longStream, {}, "Image too large"},
  };
  // "Double Jeopardy" (an I/O with two variable-size parameters) cannot be
  // reached: no type of the built-in catalogue has two.
  for (const Case& c : cases) {
    UnitRecord record;
    record.declarationStream = c.stream;
    model_.logMapEntries = c.logs;
    EXPECT_EQ(model_.BuildUnitImage(record), -1) << c.message;
    EXPECT_EQ(model_.compile.buildMessage, c.message);
  }
  model_.logMapEntries.clear();
}

TEST_F(ImageTest, FailureMessagesGoToTheDebugLog) {
  testsupport::TempFolder logFolder;
  devicelink::LogSetPaths(logFolder.File("corvane_debug.txt"), logFolder.File("corvane_debug_prev.txt"));
  devicelink::LogStart();
  UnitRecord record;
  record.declarationStream = Stream({0, 0, 1});
  EXPECT_EQ(model_.BuildUnitImage(record), -1);
  devicelink::LogStop();
  EXPECT_NE(testsupport::ReadFileText(logFolder.File("corvane_debug.txt")).find("Must specify Card 0\r\n"),
            std::string::npos);
  devicelink::DebugResetForTests();
}

TEST_F(ImageTest, DesiredAddressesLogWordsAndStatistics) {
  // The template's inputs and outputs do not count.
  EXPECT_EQ(model_.compile.HighestParameterCount(sysdef::kClassDi), 0);
  EXPECT_EQ(model_.compile.HighestParameterCount(sysdef::kClassDo), 0);
  // A reference to the desired parameter of card 2's second output: the
  // unit's outputs are card 1's DO2 (0), then card 2's two DO0 (1, 2).
  const std::string text = JoinLines({"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "IO_DEC( VIRT_AVE, 0 )",
                                      "PARVAL( target, ADDR(2,1,desired) )", "CARDEC( CARD_753, v2 )",
                                      "CARDEC( CARD_826, v0 )"});
  UnitRecord record;
  ASSERT_EQ(Build("Valves.tavix", text, record), 0) << model_.compile.buildMessage;
  EXPECT_EQ(record.desiredAddressFlags, 0x0004);
  // The reference's value is the referenced bit's number: bits of group 1
  // (DI values, DO actuals) and group 2 (DO desireds) in parameter order
  // give card 2's second desired bit 10; the target parameter lies at 2 +
  // the bit area of 2.
  model_.WriteFileValues(record);
  EXPECT_EQ(record.valueImage[4], 10);
  EXPECT_EQ(record.valueImage[5], 0);

  // Log( 3, 2, 258 ) on the average's value: 3 + 2 x 256 + 0x0201 x 65536.
  UnitRecord pump;
  ASSERT_EQ(Build("Pump North.tavix", Fixture("Pump North.tavix"), pump), 0) << model_.compile.buildMessage;
  EXPECT_EQ(pump.ioEntries[1].logWord, 0x02010203u);

  // Parameter names per class: the template's do not count, names that
  // differ between files leave a blank.
  EXPECT_EQ(model_.parameterNames[sysdef::kClassVirtual][1], "target");
  EXPECT_EQ(model_.parameterNames[sysdef::kClassAi][1], "cal_hi_raw");
  EXPECT_EQ(model_.parameterNames[sysdef::kClassController][0], "CtrlType");
  EXPECT_TRUE(model_.parameterNames[sysdef::kClassInformation][0].empty()) << "classes from 11 keep no names";
  EXPECT_EQ(model_.compile.HighestParameterCount(sysdef::kClassAi), 9);
  UnitRecord other;
  ASSERT_EQ(Build("Level.tavix", JoinLines({"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "IO_DEC( AI, 1 )"}), other), 0);
  EXPECT_EQ(model_.parameterNames[sysdef::kClassAi][1], " ") << "cal_hi_raw and port_cfg";
  EXPECT_EQ(model_.parameterNames[sysdef::kClassAi][0], "value");
  EXPECT_EQ(model_.compile.HighestParameterCount(sysdef::kClassDo), 4) << "the 826's DO0";
}

}  // namespace
}  // namespace sysdeftest
