// The arguments of configuration-file statements: blanks, numbers, native
// addresses and values (config_text.h).
#include "sysdef/parser/config_text.h"

#include <bit>
#include <charconv>
#include <string>

namespace sysdef {

namespace {

constexpr int64_t kSaturation = int64_t{1} << 40;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from at on, saturating; at moves past them.
int64_t Digits(std::string_view text, std::size_t& at) {
  int64_t n = 0;
  while (at < text.size() && IsDigit(text[at])) {
    if (n < kSaturation) n = n * 10 + (text[at] - '0');
    ++at;
  }
  return n;
}

}  // namespace

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlankOrTab(text[at])) ++at;
  return at;
}

std::string_view TextAfter(std::string_view text, std::string_view keyword) {
  const std::size_t at = text.find(keyword);
  return at == std::string_view::npos ? std::string_view() : text.substr(at + keyword.size());
}

int64_t LeadingNumber(std::string_view text) {
  std::size_t at = SkipBlanks(text, 0);
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  const int64_t n = Digits(text, at);
  return negative ? -n : n;
}

int ParseAddressArgument(std::string_view text, uint16_t* address) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return 0;
  std::size_t at = SkipBlanks(text, comma + 1);
  if (at >= text.size() || !IsDigit(text[at])) return 0;
  const std::size_t start = at;
  const int64_t n = Digits(text, at);
  if (n > 60000 && n != 65535) return 0;
  *address = static_cast<uint16_t>(n);
  return static_cast<int>(start);
}

// Decimal fractions are stored as the single-precision number nearest to the
// decimal text (correct rounding, ties to even), as the catalogue database
// and every other reader of these values take them. Summing the integer part
// and digits / 10^n in floating point can land one unit in the last place
// away (for example "1.999" gives 0x3FFFDF3C instead of 0x3FFFDF3B when summed
// in single precision), and the digits overflow as an integer once
// there are more than nine of them.
ValueNumber ReadValueNumber(std::string_view text, uint32_t* out) {
  std::size_t at = SkipBlanks(text, 0);
  const bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  std::string integerPart;
  std::string fraction;
  int points = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.') {
      if (++points > 1) return ValueNumber::kTwoPoints;
    } else if (IsDigit(c)) {
      (points == 0 ? integerPart : fraction) += c;
    } else {
      break;
    }
  }
  if (integerPart.empty() && fraction.empty()) return ValueNumber::kBad;
  if (points == 0) {
    std::size_t pos = 0;
    const int64_t n = Digits(integerPart, pos);
    if (negative ? n > 2147483648LL : n > 4294967295LL) return ValueNumber::kBad;
    *out = static_cast<uint32_t>(negative ? -n : n);
    return ValueNumber::kOk;
  }
  const std::string decimal = (negative ? "-" : "") + (integerPart.empty() ? "0" : integerPart) + "." +
                              (fraction.empty() ? "0" : fraction);
  float value = 0;
  const auto [end, error] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
  if (error != std::errc() || end != decimal.data() + decimal.size()) return ValueNumber::kBad;
  *out = std::bit_cast<uint32_t>(value);
  return ValueNumber::kOk;
}

}  // namespace sysdef
