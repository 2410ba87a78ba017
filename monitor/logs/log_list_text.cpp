/*
 * Reads and reshapes lines from a unit's "log list" reply with a small cursor scanner. Number and
 * Expect advance a shared position and consume nothing when they do not match, so a chain of them
 * either reads a whole pattern or stops at the first mismatch.
 */
#include "monitor/logs/log_list_text.h"

#include <cstdio>
#include <cstring>

namespace hostlogs {
namespace {

// Digits at `at` (at least one): their value, `at` moved past them.
bool Number(std::string_view text, std::size_t& at, long& value) {
  std::size_t start = at;
  value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9) value = value * 10 + (text[at++] - '0');
  return at > start;
}

bool Expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

}  // namespace

bool IsValidListStamp(std::string_view stamp) {
  std::size_t at = 0;
  long day, month, year, hour, minute;
  if (!Number(stamp, at, day) || !Expect(stamp, at, '/') || !Number(stamp, at, month) || !Expect(stamp, at, '/') ||
      !Number(stamp, at, year) || !Expect(stamp, at, ' ') || !Number(stamp, at, hour) || !Expect(stamp, at, ':') ||
      !Number(stamp, at, minute))
    return false;
  // Hour and minute cannot be negative because Number reads no sign. The year is used only for the
  // leap test, so "29/02/08 10:00" passes and "29/02/07 10:00" fails.
  if (day < 1 || day > 31 || month < 1 || month > 12 || hour > 23 || minute > 59) return false;
  if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) return false;
  if (month == 2 && (day > 29 || (day == 29 && year % 4 != 0))) return false;
  return true;
}

std::string FloatWordsToText(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  for (int i = 0; i < 8; ++i) {
    long low, high;
    if (!Expect(text, at, ',') || !Number(text, at, low) || !Expect(text, at, ',') || !Number(text, at, high))
      return out;
    // Numbers above 16 bits are masked. Low 0 and high 16256 (0x3F80) give the bits 0x3F800000,
    // which is 1.0f and prints as "1.000000,".
    const uint32_t bits = static_cast<uint32_t>(low & 0xFFFF) | static_cast<uint32_t>(high & 0xFFFF) << 16;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // The largest float takes 47 characters in "%f".
    char number[64];
    std::snprintf(number, sizeof number, "%f,", static_cast<double>(value));
    out += number;
  }
  return out;
}

std::string DigitalListLine(std::string_view line) {
  // These are the first 'd' and 'l' anywhere in the line. In "05/03/07,14:30,1,3,digital,1,0" d is
  // 19 and l is 25, the last letter of "digital", so l + 2 skips that letter and its comma.
  const std::size_t d = line.find('d');
  const std::size_t l = line.find('l');
  if (line.find("digital") == std::string_view::npos || d == std::string_view::npos || l == std::string_view::npos ||
      l + 2 > line.size())
    return "";
  return std::string(line.substr(0, d)) + std::string(line.substr(l + 2));
}

}  // namespace hostlogs
