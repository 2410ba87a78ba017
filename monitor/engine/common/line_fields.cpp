// The fields of a listing line, never read past its end (line_fields.h).
#include "monitor/engine/common/line_fields.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

namespace monitor {

// Skips blanks and tabs, takes one optional sign, then reads digits up to the first non-digit.
// Returns nothing when pos is past the end or no digit follows. "  -12x" gives -12, "+7" gives 7,
// and "-" gives nothing. Values above INT_MAX are clamped to it.
std::optional<long> NumberAt(std::string_view line, std::size_t pos) {
  if (pos >= line.size()) return std::nullopt;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < line.size() && (line[pos] == '-' || line[pos] == '+')) negative = line[pos++] == '-';
  if (pos >= line.size() || line[pos] < '0' || line[pos] > '9') return std::nullopt;
  long value = 0;
  while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
    if (value < INT_MAX) value = value * 10 + (line[pos] - '0');
    ++pos;
  }
  if (value > INT_MAX) value = INT_MAX;
  return negative ? -value : value;
}

// The number may start after blanks right behind the key. A missing key or a missing number gives
// nothing.
std::optional<long> NumberAfter(std::string_view line, std::string_view key, std::size_t from) {
  const std::size_t at = Find(line, key, from);
  if (at == kNoPos) return std::nullopt;
  return NumberAt(line, at + key.size());
}

// Needs exactly `digits` hex characters, in either case, from pos. Any other character gives
// nothing. "1aF" with 3 digits is 256 + 160 + 15 = 431.
std::optional<unsigned> HexAt(std::string_view line, std::size_t pos, int digits) {
  if (pos > line.size() || line.size() - pos < static_cast<std::size_t>(digits)) return std::nullopt;
  unsigned value = 0;
  for (int i = 0; i < digits; ++i) {
    const char c = line[pos + static_cast<std::size_t>(i)];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return value;
}

std::optional<std::string> TextAt(std::string_view line, std::size_t pos, std::size_t count) {
  // The check is written as size minus pos, so it cannot overflow.
  if (pos > line.size() || line.size() - pos < count) return std::nullopt;
  return std::string(line.substr(pos, count));
}

// True only for exactly 16 decimal digits.
bool IsEsnText(std::string_view text) {
  if (text.size() != 16) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The output is cut to 191 characters by the fixed buffer, which vsnprintf always terminates.
std::string Format(const char* format, ...) {
  char buffer[192];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace monitor
