// Dates, times and numbers as the sequence editor shows them and as the user
// types them (field_text.h).
#include "hostcfg/logic/irrigation/field_text.h"

#include <cstdio>
#include <vector>

#include "hostcfg/logic/reply_tokens.h"

namespace hostcfg {
namespace {

// Exactly two numbers.
bool TwoNumbers(const std::string& text, uint32_t& a, uint32_t& b) {
  // Parses and formats the editor's day/month, hour:minute and single-number fields. Each parser
  // splits the text with SplitReply, accepts only the exact count of numeric tokens and checks
  // each range before narrowing to a byte; the formatters pad to two digits.
  const std::vector<ReplyToken> t = SplitReply(text);
  if (t.size() != 2 || !t[0].number || !t[1].number) return false;
  a = t[0].value;
  b = t[1].value;
  return true;
}

}  // namespace

std::optional<DayMonth> ParseDayMonth(const std::string& text) {
  uint32_t d = 0, m = 0;
  // February is capped at 28 with no leap-year case, so "29/02" is refused.
  if (!TwoNumbers(text, d, m) || d < 1 || d > 31 || m < 1 || m > 12) return std::nullopt;
  if (m == 2 && d > 28) return std::nullopt;
  if ((m == 4 || m == 6 || m == 9 || m == 11) && d > 30) return std::nullopt;
  return DayMonth{static_cast<uint8_t>(d), static_cast<uint8_t>(m)};
}

std::optional<HourMinute> ParseHourMinute(const std::string& text) {
  uint32_t h = 0, m = 0;
  if (!TwoNumbers(text, h, m) || h > 23 || m > 59) return std::nullopt;
  return HourMinute{static_cast<uint8_t>(h), static_cast<uint8_t>(m)};
}

std::optional<int> ParseNumber(const std::string& text, int minimum, int maximum) {
  if (text.find('-') != std::string::npos) return std::nullopt;  // a separator elsewhere, a sign here
  const std::vector<ReplyToken> t = SplitReply(text);
  // Exactly one numeric token must remain, so "5 6" fails; bounds are compared as unsigned values.
  if (t.size() != 1 || !t[0].number || t[0].value < static_cast<uint32_t>(minimum) ||
      t[0].value > static_cast<uint32_t>(maximum))
    return std::nullopt;
  return static_cast<int>(t[0].value);
}

std::string DayMonthText(uint8_t day, uint8_t month) {
  char text[16];
  // Padded to two digits: day 3, month 7 gives "03/07".
  std::snprintf(text, sizeof text, "%02u/%02u", static_cast<unsigned>(day), static_cast<unsigned>(month));
  return text;
}

std::string HourMinuteText(const HourMinute& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u", static_cast<unsigned>(time.hour), static_cast<unsigned>(time.minute));
  return text;
}

}  // namespace hostcfg
