#pragma once
// Readers of the radio's and the surveyor's reply lines. A reply is outside
// input: each reader answers nothing unless the line holds the label and a
// number where the reader looks for it, so a short or garbled line is
// refused rather than read as 0.
#include <cstdint>
#include <optional>
#include <string>

namespace radio {

// The whole number that starts `offset` characters after the start of
// `label` in the line (blanks before it are skipped).
std::optional<long long> NumberAt(const std::string& line, const std::string& label, std::size_t offset);
// The number right after `label`.
inline std::optional<long long> NumberAfter(const std::string& line, const std::string& label) {
  return NumberAt(line, label, label.size());
}

struct FrequencyRange {
  uint32_t min = 0;
  uint32_t max = 0;
};
// "range (400025000 - 499975000": the lowest right after "range (", the
// highest 18 characters after its start. The highest must not be below the
// lowest.
std::optional<FrequencyRange> ReadRange(const std::string& line);

struct Thresholds {
  int good = 0;
  int warn = 0;
  int low = 0;
  int fail = 0;
  bool operator==(const Thresholds&) const = default;
};
// "Batts 73645046": eight hexadecimal digits, one byte per threshold.
std::optional<Thresholds> ReadBattsWord(const std::string& line);
// A voltage with one decimal as tenths ("11.5" gives 115, "12" gives 12),
// starting `offset` characters after the label.
std::optional<int> ReadTenths(const std::string& line, const std::string& label, std::size_t offset);

struct RfTimeouts {
  int outputOnSeconds = 0;
  int whenIdleSeconds = 0;
};
// "RF Timeouts (secs): 30, 301": the first 20 characters after the start of
// "RF Timeouts ", the second after the next comma, less one.
std::optional<RfTimeouts> ReadRfTimeouts(const std::string& line);

}  // namespace radio
