#include "route/base_replies.h"

#include <cctype>

namespace route {

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Digits at pos (blanks skipped first); the end of the digits in `end`.
std::optional<int> DigitsAt(std::string_view line, std::size_t pos, std::size_t* end = nullptr) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  long value = 0;
  std::size_t i = pos;
  // Nine digits stay inside an int; a longer run is not a number we take.
  for (; i < line.size() && IsDigit(line[i]); ++i) {
    if (i - pos >= 9) return std::nullopt;
    value = value * 10 + (line[i] - '0');
  }
  if (i == pos) return std::nullopt;
  if (end) *end = i;
  return static_cast<int>(value);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Where the state word starts: behind the first "." after "check".
std::size_t StateWordStart(std::string_view line) {
  const std::size_t check = line.find("check");
  if (check == std::string_view::npos) return std::string_view::npos;
  const std::size_t dot = line.find('.', check);
  return dot == std::string_view::npos ? dot : dot + 1;
}

}  // namespace

std::optional<int> NumberAfterKey(std::string_view line, std::string_view key) {
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  return DigitsAt(line, at + key.size());
}

std::optional<unsigned> BaseStateWord(std::string_view line) {
  const std::size_t start = StateWordStart(line);
  if (start == std::string_view::npos) return std::nullopt;
  unsigned word = 0;
  std::size_t i = start;
  for (; i < line.size() && i - start < 4 && HexValue(line[i]) >= 0; ++i) word = word * 16 + HexValue(line[i]);
  if (i == start) return std::nullopt;
  return word;
}

std::optional<int> PendingCount(std::string_view line) {
  const std::size_t start = StateWordStart(line);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t blank = line.find(' ', start);
  if (blank == std::string_view::npos) return std::nullopt;
  std::size_t i = blank + 1;
  const std::size_t first = i;
  int count = 0;
  for (; i < line.size() && IsDigit(line[i]); ++i) {
    if (i - first >= 3) return std::nullopt;
    count = count * 10 + (line[i] - '0');
  }
  if (i == first || i >= line.size() || line[i] != ',') return std::nullopt;
  return count;
}

std::optional<BaseUnitLine> ReadBaseUnitLine(std::string_view line) {
  static constexpr std::string_view kKey = "Net   1 Unit ";
  if (line.find(kKey) == std::string_view::npos) return std::nullopt;
  const std::optional<int> state = NumberAfterKey(line, "state=");
  if (!state) return std::nullopt;
  BaseUnitLine out;
  out.state = *state;
  if (*state == 77) return out;
  const std::optional<int> unit = NumberAfterKey(line, kKey);
  if (!unit) return std::nullopt;
  out.unit = *unit;
  const std::size_t fw = line.find("FW=");
  if (fw != std::string_view::npos) {
    std::size_t end = 0;
    const std::optional<int> major = DigitsAt(line, fw + 3, &end);
    const std::size_t dot = line.find('.', fw + 3);
    const std::optional<int> minor =
        dot == std::string_view::npos ? std::nullopt : DigitsAt(line, dot + 1);
    // A version without its minor part is no version: the check then
    // reports the base as not detected instead of guessing.
    if (major && minor && *major < 256 && *minor < 256) out.version = *major * 256 + *minor;
  }
  return out;
}

std::optional<int> ReportedCycle(std::string_view line) { return NumberAfterKey(line, "has cycle "); }

std::optional<RoutedUnitLine> ReadRoutedUnitLine(std::string_view line) {
  if (line.find("Net   2") == std::string_view::npos) return std::nullopt;
  RoutedUnitLine out;
  if (line.find("Unit ") != std::string_view::npos) {
    const std::optional<int> unit = NumberAfterKey(line, "Unit ");
    out.unit = unit ? *unit : -1;
  }
  if (out.unit != 0 && line.find("via ") != std::string_view::npos) {
    const std::optional<int> via = NumberAfterKey(line, "via ");
    // "via" without a number is no parent the table can hold.
    out.parent = !via ? -1 : (*via == 0 ? 256 : *via);
  }
  return out;
}

RouteArguments ReadRouteArguments(std::string_view argument) {
  RouteArguments out;
  std::size_t end = 0;
  const std::optional<int> id = DigitsAt(argument, 0, &end);
  if (!id) return out;
  out.radioId = *id & 0xFFFF;
  // A radio id beyond 16 bits keeps a value the table refuses.
  if (*id > 0xFFFF) out.radioId = 0xFFFF;
  if (const std::optional<int> parent = DigitsAt(argument, end)) out.parent = *parent & 0xFFFF;
  return out;
}

}  // namespace route
