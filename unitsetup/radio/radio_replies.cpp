/*
 * Parses radio reply lines into numbers and settings. NumberIn is the shared digit reader; every
 * other reader finds its label, checks that the offset lies within the line, and hands the
 * position to NumberIn. All of them return nothing on a missing label, a missing digit or an
 * out-of-range value.
 */
#include "unitsetup/radio/radio_replies.h"

#include <cctype>

namespace radio {

namespace {

// Reading stops once the value passes 2^40, so value * 10 can never overflow long long.
constexpr long long kLargest = 1LL << 40;

// The number at `at` in `text`, blanks skipped; nothing without a digit.
std::optional<long long> NumberIn(const std::string& text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  // A single sign is allowed; the sign alone without a digit after it still gives nothing.
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
  long long value = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > kLargest) return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<long long> NumberAt(const std::string& line, const std::string& label, std::size_t offset) {
  const std::size_t at = line.find(label);
  // An offset past the end of the line gives nothing rather than reading out of range.
  if (at == std::string::npos || at + offset > line.size()) return std::nullopt;
  return NumberIn(line, at + offset);
}

std::optional<FrequencyRange> ReadRange(const std::string& line) {
  const auto low = NumberAt(line, "range (", 7);
  // In "range (400025000 - 499975000", offset 18 reaches the blank before the second number, which
  // NumberIn skips.
  const auto high = NumberAt(line, "range (", 18);
  if (!low || !high || *low < 0 || *high < *low || *high > 0xFFFFFFFFLL) return std::nullopt;
  return FrequencyRange{static_cast<uint32_t>(*low), static_cast<uint32_t>(*high)};
}

std::optional<Thresholds> ReadBattsWord(const std::string& line) {
  const std::size_t at = line.find("Batts ");
  // All eight characters after "Batts " must be present and hexadecimal.
  if (at == std::string::npos || at + 6 + 8 > line.size()) return std::nullopt;
  uint32_t word = 0;
  for (std::size_t i = at + 6; i < at + 14; ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (!std::isxdigit(c)) return std::nullopt;
    word = word * 16 + static_cast<uint32_t>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  return Thresholds{static_cast<int>(word >> 24), static_cast<int>((word >> 16) & 0xFF),
                    static_cast<int>((word >> 8) & 0xFF), static_cast<int>(word & 0xFF)};
}

std::optional<int> ReadTenths(const std::string& line, const std::string& label, std::size_t offset) {
  const std::size_t at = line.find(label);
  if (at == std::string::npos || at + offset > line.size()) return std::nullopt;
  std::string text = line.substr(at + offset);
  // The first point takes the digit after it, so the one decimal becomes
  // the last digit of the whole number.
  const std::size_t point = text.find('.');
  // Only the first point is handled: " 11.5" becomes " 115 " and reads as 115. A point with no
  // digit after it stops the number there, so "12." reads as 12.
  if (point != std::string::npos && point + 1 < text.size() &&
      std::isdigit(static_cast<unsigned char>(text[point + 1]))) {
    text[point] = text[point + 1];
    text[point + 1] = ' ';
  }
  const auto value = NumberIn(text, 0);
  // Values must lie between 0 and 0xFFFF.
  if (!value || *value < 0 || *value > 0xFFFF) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<RfTimeouts> ReadRfTimeouts(const std::string& line) {
  const std::size_t at = line.find("RF Timeouts ");
  if (at == std::string::npos) return std::nullopt;
  const auto on = NumberAt(line, "RF Timeouts ", 20);
  // The comma is searched from the start of the first number, so a comma earlier in the line is
  // not taken.
  const std::size_t comma = line.find(',', at + 20);
  if (!on || comma == std::string::npos) return std::nullopt;
  const auto idle = NumberIn(line, comma + 1);
  if (!idle || *on < 0 || *idle < 0 || *on > 1000000 || *idle > 1000000) return std::nullopt;
  // In "RF Timeouts (secs): 30, 301", offset 20 reaches "30" and the idle value becomes 301 - 1 =
  // 300.
  return RfTimeouts{static_cast<int>(*on), static_cast<int>(*idle - 1)};
}

}  // namespace radio
