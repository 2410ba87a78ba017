#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "devicelink/link/link_state.h"
#include "devicelink/link/reply_scanner.h"

namespace devicelink {
namespace {

const ReplyKeywordTable kDate = {"date"};
const ReplyKeywordTable kA = {"a"};

struct ExpectCase {
  const char* line;
  const char* format;
  const ReplyKeywordTable* keywords;
  int expected;
  int result;
};

TEST(ScanReplyTest, KeywordsNumbersAndSeparators) {
  const ExpectCase cases[] = {
      {"CONNECT 9600", "k", &ModemKeywords(), kKeywordConnect, 0},  // case ignored, later tokens ignored
      {"connect", "k", &ModemKeywords(), kKeywordOk, -1},
      {"NO CARRIER", "k", &ModemKeywords(), 0, 0},
      {"a=5", "=k", &kA, 0, 0},
      {"a=5", "k", &kA, 0, -1},  // without "=" the whole line is one word
      {"ok", "k", nullptr, 5, -1},  // no keyword list: every word has index -1
      {"ok", "k", &ModemKeywords(), 5 + 256, 0},  // only the low 8 bits of the index count
      {"", "k", &ModemKeywords(), 0, -1},
      {"17", "k", &ModemKeywords(), 0, -1},  // a number is not a word
      {"reg 42", "kn", &ModemKeywords(), -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScanReply(c.line, c.format, c.keywords, {c.expected}), c.result) << c.line << " / " << c.format;
  }
  // Separators: blank, comma, tab, colon, slash, hyphen; runs make no empty tokens.
  int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  EXPECT_EQ(ScanReply("1 ,2\t3::4/5-6", "DDDDDD", nullptr, {&a, &b, &c, &d, &e, &f}), 0);
  EXPECT_EQ((std::vector<int32_t>{a, b, c, d, e, f}), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ScanReply("n 12", "kn", &ModemKeywords(), {-1, 12}), -1);  // "n" is not a keyword
  EXPECT_EQ(ScanReply("no 12", "kn", &ModemKeywords(), {0, 12}), 0);
  EXPECT_EQ(ScanReply("no 12", "kn", &ModemKeywords(), {0, 13}), -1);
}

TEST(ScanReplyTest, NumbersWrapAt16BitsAndBytesTakeTheLowEight) {
  int32_t d = 0;
  uint16_t w = 0;
  uint8_t b = 0;
  EXPECT_EQ(ScanReply("123456 70000 300", "Dwb", nullptr, {&d, &w, &b}), 0);
  EXPECT_EQ(d, 57920);
  EXPECT_EQ(w, 4464);
  EXPECT_EQ(b, 300 & 0xFF);
}

TEST(ScanReplyTest, FailureLeavesLaterArgumentsUntouched) {
  uint8_t x = 0xAA, y = 0xBB;
  EXPECT_EQ(ScanReply("ok", "kbb", &ModemKeywords(), {kKeywordOk, &x, &y}), -1);  // end of line is no number
  EXPECT_EQ(x, 0xAA);
  EXPECT_EQ(y, 0xBB);
  int32_t first = 0, second = 7;
  EXPECT_EQ(ScanReply("5 word", "DD", nullptr, {&first, &second}), -1);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 7);
  // An unknown letter, a missing argument and a wrong argument kind fail.
  EXPECT_EQ(ScanReply("5", "x", nullptr, {}), -1);
  EXPECT_EQ(ScanReply("5", "D", nullptr, {}), -1);
  EXPECT_EQ(ScanReply("5", "D", nullptr, {&x}), -1);
}

TEST(ScanReplyTest, TextFieldsAreBoundedStrings) {
  std::string word, eol;
  const std::string huge(5000, 'x');
  EXPECT_EQ(ScanReply("name " + huge, "ss", nullptr, {&word, &eol}), 0);
  EXPECT_EQ(word, "name");
  EXPECT_EQ(eol.size(), 1023u - 5);  // the scanner reads at most 1023 characters of a line
  EXPECT_EQ(ScanReply("only", "ss", nullptr, {&word, &eol}), 0);
  EXPECT_EQ(eol, "<eol>");
  // More than 32 tokens: the first 32 are scanned, the rest are end of line.
  std::string many;
  for (int i = 0; i < 40; ++i) many += std::to_string(i) + " ";
  std::string t31, t32;
  std::vector<ScanArg> args;
  std::vector<int32_t> values(31);
  for (auto& v : values) args.emplace_back(&v);
  args.emplace_back(&t31);
  args.emplace_back(&t32);
  EXPECT_EQ(ScanReply(many, std::string(31, 'D') + "ss", nullptr, args), 0);
  EXPECT_EQ(t31, "31");
  EXPECT_EQ(t32, "<eol>");
}

struct DateCase {
  const char* line;
  const char* format;
  int result;
};

TEST(ScanReplyTest, DatesAndTimes) {
  const DateCase cases[] = {
      {"Date 29/02/24", "kd3", 0},   // leap year
      {"Date 29/02/23", "kd3", -1},  // not a leap year
      {"Date 29/02/00", "kd3", 0},   // 2000 was a leap year
      {"Date 29/02", "kd", 0},       // no year: the day may exist
      {"Date 30/02", "kd", -1},
      {"Date 31/04/24", "kd3", -1},
      {"Date 30/04/24", "kd3", 0},
      {"Date 31/12/99", "kd3", 0},
      {"Date 1/13/24", "kd3", -1},
      {"Date 0/1/24", "kd3", -1},
      {"Date 1/1/100", "kd3", -1},
      {"Date 1/1", "kd3", -1},
      {"Date 257/1/24", "kd3", 0},   // low 8 bits: day 1
  };
  for (const auto& c : cases) {
    uint8_t day = 0, month = 0, year = 0;
    const int rc = std::string(c.format) == "kd3" ? ScanReply(c.line, c.format, &kDate, {0, &day, &month, &year})
                                                  : ScanReply(c.line, c.format, &kDate, {0, &day, &month});
    EXPECT_EQ(rc, c.result) << c.line;
  }
  uint8_t day = 0, month = 0, year = 0, hour = 0, minute = 0;
  ASSERT_EQ(ScanReply("date 29-02-24 23:59", "kd3t", &kDate, {0, &day, &month, &year, &hour, &minute}), 0);
  EXPECT_EQ(day, 29);
  EXPECT_EQ(month, 2);
  EXPECT_EQ(year, 24);
  EXPECT_EQ(hour, 23);
  EXPECT_EQ(minute, 59);
  EXPECT_EQ(ScanReply("24:00", "t", nullptr, {&hour, &minute}), -1);
  EXPECT_EQ(ScanReply("23:60", "t", nullptr, {&hour, &minute}), -1);
}

TEST(TextParsingTest, PrefixDecimalHexAndRadix) {
  const char* cursor = "Time=12";
  EXPECT_FALSE(MatchPrefix(cursor, "time"));
  EXPECT_TRUE(MatchPrefix(cursor, "Time="));
  int value = 0;
  EXPECT_TRUE(ParseDecimal(cursor, value));
  EXPECT_EQ(value, 12);
  EXPECT_EQ(*cursor, '\0');
  EXPECT_FALSE(ParseDecimal(cursor, value));

  EXPECT_EQ(HexToInt("1aG", 3), 0x1A);
  EXPECT_EQ(HexToInt("FFFF", 2), 0xFF);
  EXPECT_EQ(HexToInt("x", 2), 0);
  uint8_t bytes[4] = {9, 9, 9, 9};
  HexToBytes(bytes, "0A1b", 2);
  EXPECT_EQ(bytes[0], 0x0A);
  EXPECT_EQ(bytes[1], 0x1B);
  HexToBytes(bytes, "12", 4);  // a short text stops at its end
  EXPECT_EQ(bytes[0], 0x12);
  EXPECT_EQ(bytes[3], 0);
  HexToBytes(nullptr, "12", 1);

  const char* list = "-1F,20";
  EXPECT_EQ(ParseIntRadix(list, 16), -31);
  EXPECT_EQ(*list, '2');
  EXPECT_EQ(ParseIntRadix(list, 16), 0x20);
  EXPECT_EQ(*list, '\0');
  EXPECT_EQ(ParseIntRadix(list, 16), 0);  // never passes the end
  const char* mixed = "1A";
  EXPECT_EQ(ParseIntRadix(mixed, 10), 1);
  EXPECT_EQ(*mixed, '\0');  // the A was consumed
  const char* signs = "+-7";
  EXPECT_EQ(ParseIntRadix(signs, 10), -7);
  const char* none = nullptr;
  EXPECT_EQ(ParseIntRadix(none, 10), 0);

  EXPECT_EQ(Swap16(0x1234), 0x3412);
  const uint8_t bits[2] = {0x01, 0x80};
  EXPECT_TRUE(BitTest(bits, 0));
  EXPECT_FALSE(BitTest(bits, 1));
  EXPECT_TRUE(BitTest(bits, 15));
  EXPECT_FALSE(BitTest(nullptr, 0));
  std::string text = "a\r\nb\rc\n";
  StripCrLf(text);
  EXPECT_EQ(text, "abc");
}

TEST(TextParsingTest, HexCursorPersistsBetweenCalls) {
  std::thread fresh([] { EXPECT_EQ(ParseHexNext(nullptr, 2), -2); });  // no text yet on that thread
  fresh.join();
  EXPECT_EQ(ParseHexNext("12 34", 2), 0x12);
  EXPECT_EQ(ParseHexNext(nullptr, 2), 0x34);
  EXPECT_EQ(ParseHexNext("12 34", 4), 0x1234);
  EXPECT_EQ(ParseHexNext("123456", 2), 0x12);  // the next digit starts the next number
  EXPECT_EQ(ParseHexNext(nullptr, 2), 0x34);
  EXPECT_EQ(ParseHexNext("A,B", 4), 0xA);
  EXPECT_EQ(ParseHexNext(nullptr, 4), 0xB);
  EXPECT_EQ(ParseHexNext(",5", 2), -1);
  EXPECT_EQ(ParseHexNext(nullptr, 2), 5);
}

TEST(TextParsingTest, IntegerInRange) {
  int out = -5;
  EXPECT_EQ(ParseIntInRange(out, 1, 5, "12a", DeviceType::HostV1), -1);
  EXPECT_EQ(ParseIntInRange(out, 1, 5, "   ", DeviceType::HostV1), -1);
  EXPECT_EQ(ParseIntInRange(out, 1, 5, " 7 ", DeviceType::HostV1), -1);
  EXPECT_EQ(out, -5);
  EXPECT_EQ(ParseIntInRange(out, 1, 5, " 7 ", DeviceType::HostV3), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(ParseIntInRange(out, 1, 5, " 4", DeviceType::HostV1), 0);
  EXPECT_EQ(out, 4);
  EXPECT_EQ(ParseIntInRange(out, 0, 5, "99999999999999999999", DeviceType::HostV1), -1);
}

}  // namespace
}  // namespace devicelink
