// Reply lines split into tokens and matched against a small format (reply_scanner.h).
#include "devicelink/link/reply_scanner.h"

#include <cstring>

#include "devicelink/link/link_state.h"
#include "platform/hex_digit.h"

namespace devicelink {
namespace {

// Lines are cut to 1023 characters before they are split. Tokens past the 32nd are dropped, so
// format letters beyond them see the end-of-line token.
constexpr std::size_t kMaxLine = 1023;
constexpr std::size_t kMaxTokens = 32;

enum TokenKind { kEol = 0, kWord = 1, kNumber = 2 };

// The default token is the end-of-line marker that take() hands out once tokens run out. An 's'
// scanned past the end therefore yields the text "<eol>".
struct Token {
  TokenKind kind = kEol;
  std::string text = "<eol>";
  int value = 0;
};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// '=' separates only when the format starts with '='. With it, "Time=12:30" splits into "Time",
// "12", "30"; without it, into "Time=12", "30". A '-' always separates, so "-5" yields the number
// 5.
bool IsSeparator(char c, bool equalsSeparates) {
  return c == ' ' || c == ',' || c == '\t' || c == ':' || c == '/' || c == '-' || (equalsSeparates && c == '=');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A token of digits only is a number, summed in 16 bits so it wraps: "70000" gives 4464. Any other
// token is a word whose value is its keyword index, or -1 when the table has no match.
std::vector<Token> Tokenise(const std::string& line, bool equalsSeparates, const ReplyKeywordTable* keywords) {
  std::vector<Token> tokens;
  const std::string copy = line.substr(0, kMaxLine);
  std::size_t i = 0;
  while (i < copy.size() && tokens.size() < kMaxTokens) {
    while (i < copy.size() && IsSeparator(copy[i], equalsSeparates)) ++i;
    if (i >= copy.size()) break;
    std::size_t start = i;
    while (i < copy.size() && !IsSeparator(copy[i], equalsSeparates)) ++i;
    Token t;
    t.text = copy.substr(start, i - start);
    bool allDigits = true;
    for (char c : t.text) allDigits = allDigits && IsDigit(c);
    if (allDigits) {
      t.kind = kNumber;
      uint16_t v = 0;
      for (char c : t.text) v = static_cast<uint16_t>(v * 10 + (c - '0'));
      t.value = v;
    } else {
      t.kind = kWord;
      t.value = -1;
      if (keywords) {
        for (std::size_t k = 0; k < keywords->size(); ++k) {
          if ((*keywords)[k].empty()) break;  // an empty entry ends the list
          if (EqualNoCase((*keywords)[k], t.text)) {
            t.value = static_cast<int>(k);
            break;
          }
        }
      }
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

// Yields null when the argument's kind differs from the one the letter asks for, which makes the
// scan fail rather than write through a pointer of the wrong type.
template <typename T>
T* Target(const ScanArg& arg, ScanArg::Kind kind) {
  return arg.kind == kind ? static_cast<T*>(arg.target) : nullptr;
}

}  // namespace

// 'k' compares against these indices, so an expected value of 4 matches "CONNECT" in any letter
// case.
const ReplyKeywordTable& ModemKeywords() {
  static const ReplyKeywordTable kList = {"no", "carrier", "dialtone", "answer", "connect", "ok"};
  return kList;
}

// Example: 29 February is refused with year 23, accepted with year 24, and accepted with no year
// (-1).
bool DayExists(int day, int month, int year) {
  if (day < 1 || day > 31 || month < 1 || month > 12) return false;
  if (month == 2) {
    if (day <= 28) return true;
    if (day > 29) return false;
    // A two-digit year stands for 2000..2099, where every fourth year is a
    // leap year; without a year the date may well be a leap day.
    return year < 0 || year % 4 == 0;
  }
  if (month == 4 || month == 6 || month == 9 || month == 11) return day <= 30;
  return true;
}

int ScanReply(const std::string& line, const std::string& format, const ReplyKeywordTable* keywords,
              std::initializer_list<ScanArg> args) {
  return ScanReply(line, format, keywords, std::vector<ScanArg>(args));
}

// Each format letter takes its arguments and tokens in order, and the scan returns -1 at the first
// mismatch, 0 once the whole format is consumed. Tokens left over are ignored. Earlier letters may
// already have written their targets when a later one fails.
int ScanReply(const std::string& line, const std::string& format, const ReplyKeywordTable* keywords,
              const std::vector<ScanArg>& args) {
  std::size_t f = 0;
  bool equalsSeparates = false;
  if (!format.empty() && format[0] == '=') {
    equalsSeparates = true;
    f = 1;
  }
  const std::vector<Token> tokens = Tokenise(line, equalsSeparates, keywords);
  const Token eol;
  std::size_t next = 0;
  // Past the last token this yields the kEol token, which fails every numeric letter.
  auto take = [&]() -> const Token& { return next < tokens.size() ? tokens[next++] : eol; };
  std::size_t a = 0;
  auto arg = [&]() -> const ScanArg* { return a < args.size() ? &args[a++] : nullptr; };

  for (; f < format.size(); ++f) {
    const char letter = format[f];
    switch (letter) {
      case 'D':
      case 'b':
      case 'w': {
        const ScanArg* p = arg();
        const Token& t = take();
        if (!p || t.kind != kNumber) return -1;
        // 'b' keeps only the low byte (300 gives 44). 'D' and 'w' take the full value, which is at
        // most 65535.
        if (letter == 'D') {
          auto* out = Target<int32_t>(*p, ScanArg::Kind::Int32);
          if (!out) return -1;
          *out = t.value;
        } else if (letter == 'b') {
          auto* out = Target<uint8_t>(*p, ScanArg::Kind::Byte);
          if (!out) return -1;
          *out = static_cast<uint8_t>(t.value & 0xFF);
        } else {
          auto* out = Target<uint16_t>(*p, ScanArg::Kind::Word);
          if (!out) return -1;
          *out = static_cast<uint16_t>(t.value);
        }
        break;
      }
      case 'n': {
        const ScanArg* p = arg();
        const Token& t = take();
        if (!p || p->kind != ScanArg::Kind::Expect || t.kind != kNumber || t.value != p->expected) return -1;
        break;
      }
      case 'k': {
        const ScanArg* p = arg();
        const Token& t = take();
        // Words that are not keywords carry -1, and the expected value masked to 0..255 never
        // equals -1, so they never match.
        if (!p || p->kind != ScanArg::Kind::Expect || t.kind != kWord || t.value != (p->expected & 0xFF)) return -1;
        break;
      }
      case 's': {
        const ScanArg* p = arg();
        const Token& t = take();
        // Any token kind is accepted here, including the end-of-line token.
        auto* out = p ? Target<std::string>(*p, ScanArg::Kind::Text) : nullptr;
        if (!out) return -1;
        *out = t.text;
        break;
      }
      case 'd': {
        // "d3" asks for a year: for "15/08/24" it yields 15, 8 and 24. The targets are written
        // only after all checks pass, so a rejected date leaves them untouched.
        const bool withYear = f + 1 < format.size() && format[f + 1] == '3';
        if (withYear) ++f;
        const ScanArg* pd = arg();
        const ScanArg* pm = arg();
        const ScanArg* py = withYear ? arg() : nullptr;
        auto* day = pd ? Target<uint8_t>(*pd, ScanArg::Kind::Byte) : nullptr;
        auto* month = pm ? Target<uint8_t>(*pm, ScanArg::Kind::Byte) : nullptr;
        auto* year = py ? Target<uint8_t>(*py, ScanArg::Kind::Byte) : nullptr;
        if (!day || !month || (withYear && !year)) return -1;
        const Token& td = take();
        const Token& tm = take();
        if (td.kind != kNumber || tm.kind != kNumber) return -1;
        const int d = td.value & 0xFF, m = tm.value & 0xFF;
        int y = -1;
        if (withYear) {
          const Token& ty = take();
          if (ty.kind != kNumber || (ty.value & 0xFF) > 99) return -1;
          y = ty.value & 0xFF;
        }
        if (!DayExists(d, m, y)) return -1;
        *day = static_cast<uint8_t>(d);
        *month = static_cast<uint8_t>(m);
        if (withYear) *year = static_cast<uint8_t>(y);
        break;
      }
      case 't': {
        const ScanArg* ph = arg();
        const ScanArg* pm = arg();
        auto* hour = ph ? Target<uint8_t>(*ph, ScanArg::Kind::Byte) : nullptr;
        auto* minute = pm ? Target<uint8_t>(*pm, ScanArg::Kind::Byte) : nullptr;
        if (!hour || !minute) return -1;
        const Token& th = take();
        const Token& tm = take();
        if (th.kind != kNumber || tm.kind != kNumber) return -1;
        const int h = th.value & 0xFF, m = tm.value & 0xFF;
        // ':' separates tokens, so "12:30" arrives as two numbers. Hour must be 0..23 and minute
        // 0..59, checked before either target is written.
        if (h > 23 || m > 59) return -1;
        *hour = static_cast<uint8_t>(h);
        *minute = static_cast<uint8_t>(m);
        break;
      }
      // Any other letter fails, including a '3' that does not follow 'd' and spaces in the format.
      default:
        return -1;
    }
  }
  return 0;
}

// Removes every CR and LF wherever it appears, not only at the end.
void StripCrLf(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n') out.push_back(c);
  }
  text.swap(out);
}

// The cursor moves past the literal only when it matches in full.
bool MatchPrefix(const char*& cursor, const char* literal) {
  if (!cursor || !literal) return false;
  const std::size_t n = std::strlen(literal);
  if (std::strncmp(cursor, literal, n) != 0) return false;
  cursor += n;
  return true;
}

// Takes no sign. The cursor stops at the first non-digit, and the value is summed unsigned, so it
// wraps.
bool ParseDecimal(const char*& cursor, int& out) {
  if (!cursor || !IsDigit(*cursor)) return false;
  unsigned value = 0;
  while (IsDigit(*cursor)) value = value * 10u + static_cast<unsigned>(*cursor++ - '0');
  out = static_cast<int>(value);
  return true;
}

namespace {
}  // namespace

// Reads at most n hex digits and stops at the first character that is not one: "1F" with n 2 gives
// 31, and "G1" gives 0.
int HexToInt(const char* text, int n) {
  if (!text) return 0;
  unsigned value = 0;
  for (int i = 0; i < n; ++i) {
    const int d = platform::HexDigitValue(text[i]);
    if (d < 0) break;
    value = value * 16u + static_cast<unsigned>(d);
  }
  return static_cast<int>(value);
}

// Byte i comes from the two characters at offset 2i: "0A1B" with n 2 yields 10, then 27.
void HexToBytes(uint8_t* out, const char* text, int n) {
  if (!out || !text) return;
  // A text shorter than 2n characters ends the conversion at its terminator
  // (the remaining bytes become 0) instead of reading past it.
  const std::size_t length = std::strlen(text);
  for (int i = 0; i < n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * 2;
    out[i] = at < length ? static_cast<uint8_t>(HexToInt(text + at, 2)) : 0;
  }
}

// A '+' may come before the '-'. Letters serve as digits up to radix 36. The cursor steps past the
// first character outside the radix, so "1F,20" in radix 16 gives 31 and leaves the cursor on
// "20". Text with no digits gives 0.
int ParseIntRadix(const char*& cursor, int radix) {
  if (!cursor) return 0;
  bool negative = false;
  if (*cursor == '+') ++cursor;
  if (*cursor == '-') {
    negative = true;
    ++cursor;
  }
  unsigned value = 0;
  for (;;) {
    const char c = *cursor;
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
    if (digit < 0 || digit >= radix) {
      if (c != '\0') ++cursor;  // the terminator is never passed
      break;
    }
    value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    ++cursor;
  }
  // Negated while unsigned: "-2147483648" is the one text whose int
  // negation would overflow.
  return static_cast<int>(negative ? 0u - value : value);
}

// The cursor is kept per thread. Pass the text to start, then nullptr to continue; -2 means no
// start on this thread. With n 2, "12 3,AB" yields 18, 3, 171, then -1 on every later call.
int ParseHexNext(const char* text, int n) {
  thread_local const char* cursor = nullptr;
  if (text) cursor = text;
  if (!cursor) return -2;
  unsigned value = 0;
  int digits = 0;
  for (;;) {
    const char c = *cursor;
    if (c == '\0') return digits > 0 ? static_cast<int>(value) : -1;
    if (c == ' ') {
      ++cursor;
      continue;
    }
    const int d = platform::HexDigitValue(c);
    if (d < 0) {
      ++cursor;
      return digits > 0 ? static_cast<int>(value) : -1;
    }
    value = value * 16u + static_cast<unsigned>(d);
    ++cursor;
    if (++digits >= n) {
      if (*cursor != '\0' && platform::HexDigitValue(*cursor) < 0) ++cursor;
      return static_cast<int>(value);
    }
  }
}

// Uses the unit's current device type to decide how out-of-range values are handled.
int ParseIntInRange(int& out, int minimum, int maximum, const char* text) {
  return ParseIntInRange(out, minimum, maximum, text, LinkDeviceType());
}

// Spaces anywhere are skipped ("1 2" gives 12). Any other non-digit, or no digit at all, returns
// -1 and leaves out untouched.
int ParseIntInRange(int& out, int minimum, int maximum, const char* text, DeviceType deviceType) {
  if (!text) return -1;
  long long value = 0;
  bool anyDigit = false;
  for (const char* p = text; *p; ++p) {
    if (*p == ' ') continue;
    if (!IsDigit(*p)) return -1;
    anyDigit = true;
    // Growth stops past 10^12, so a long run of digits cannot overflow and still lands out of
    // range.
    if (value < 1000000000000LL) value = value * 10 + (*p - '0');
  }
  if (!anyDigit) return -1;
  if (value < minimum || value > maximum) {
    // Only HostV3 clamps, and always to the minimum: 500 in 1..255 gives 1 and returns 0.
    if (deviceType != DeviceType::HostV3) return -1;
    out = minimum;
    return 0;
  }
  out = static_cast<int>(value);
  return 0;
}

// The two bytes trade places: 0x1234 gives 0x3412.
uint16_t Swap16(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }

// Bits count from the low end of each byte: bit 9 is bit 1 of bytes[1].
bool BitTest(const uint8_t* bytes, int bit) {
  if (!bytes || bit < 0) return false;
  return (bytes[bit / 8] >> (bit % 8)) & 1;
}

}  // namespace devicelink
