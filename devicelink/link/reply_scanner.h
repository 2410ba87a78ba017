#pragma once
// The reply scanner: a reply line is split into tokens and matched letter by
// letter against a small format (numbers, keywords, text, dates, times),
// plus the text and number helpers the reply readers use beside it.
//
// Every field is type-checked and bounded: text fields land in std::string,
// so no device reply can write past what the caller owns.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "devicelink/dialect.h"

namespace devicelink {

// An ordered keyword list; a word's index is its position from 0.
using ReplyKeywordTable = std::vector<std::string>;

// "no", "carrier", "dialtone", "answer", "connect", "ok" ("ok" is index 5).
const ReplyKeywordTable& ModemKeywords();
constexpr int kKeywordConnect = 4;
constexpr int kKeywordOk = 5;

// One argument of a scan. The letter decides which kind it must be; a kind
// that does not fit its letter fails the scan.
struct ScanArg {
  enum class Kind { Int32, Byte, Word, Expect, Text };
  Kind kind;
  void* target = nullptr;
  int expected = 0;

  ScanArg(int32_t* p) : kind(Kind::Int32), target(p) {}
  ScanArg(uint8_t* p) : kind(Kind::Byte), target(p) {}
  ScanArg(uint16_t* p) : kind(Kind::Word), target(p) {}
  ScanArg(std::string* p) : kind(Kind::Text), target(p) {}
  ScanArg(int value) : kind(Kind::Expect), expected(value) {}
};

// Letters: D int32, b byte, w 16-bit, n expected number, k expected keyword
// index, s text, d day+month bytes, d3 day+month+year bytes, t hour+minute
// bytes. A leading "=" makes "=" a separator too. Returns 0 when every
// letter matched, -1 at the first that did not (later arguments untouched).
int ScanReply(const std::string& line, const std::string& format, const ReplyKeywordTable* keywords,
              std::initializer_list<ScanArg> args);
int ScanReply(const std::string& line, const std::string& format, const ReplyKeywordTable* keywords,
              const std::vector<ScanArg>& args);

// Whether the day exists in the month; year 0..99 means 2000+year, and a
// negative year means "not given" (29 February is then allowed).
bool DayExists(int day, int month, int year);

void StripCrLf(std::string& text);
// Moves the cursor past `literal` when the text there starts with it.
bool MatchPrefix(const char*& cursor, const char* literal);
bool ParseDecimal(const char*& cursor, int& out);
int HexToInt(const char* text, int n);
void HexToBytes(uint8_t* out, const char* text, int n);
int ParseIntRadix(const char*& cursor, int radix);
// Cursor that persists between calls: a text restarts it, nullptr goes on.
// -2 without any text, -1 when the next character is not a hex digit.
int ParseHexNext(const char* text, int n);
// A Tavix Host v3 stores an out-of-range value as the minimum instead.
int ParseIntInRange(int& out, int minimum, int maximum, const char* text);
int ParseIntInRange(int& out, int minimum, int maximum, const char* text, DeviceType deviceType);
uint16_t Swap16(uint16_t value);
bool BitTest(const uint8_t* bytes, int bit);

}  // namespace devicelink
