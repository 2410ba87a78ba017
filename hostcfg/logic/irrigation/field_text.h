#pragma once
// Dates, times and numbers as the sequence editor shows them and as the
// user types them: "dd/mm" (day 1..31, month 1..12, February up to 28,
// April, June, September and November up to 30) and "hh:mm" (hour 0..23,
// minute 0..59). A field holds its two numbers and nothing else; a number
// past its range is refused, never folded into a byte.
#include <cstdint>
#include <optional>
#include <string>

#include "hostcfg/logic/irrigation/sequence_record.h"

namespace hostcfg {

struct DayMonth {
  uint8_t day = 0;
  uint8_t month = 0;
};

std::optional<DayMonth> ParseDayMonth(const std::string& text);
std::optional<HourMinute> ParseHourMinute(const std::string& text);
// A whole number minimum..maximum, alone in the text.
std::optional<int> ParseNumber(const std::string& text, int minimum, int maximum);

std::string DayMonthText(uint8_t day, uint8_t month);  // "%02d/%02d"
std::string HourMinuteText(const HourMinute& time);    // "%02d:%02d"

}  // namespace hostcfg
