#pragma once
// Reading fields out of a host's listing line without ever reading past it:
// a field the line is too short for is absent, and the caller rejects the
// line as it rejects any it cannot parse.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

constexpr std::size_t kNoPos = std::string::npos;

// The position of `what` in the line at or after `from`; kNoPos.
inline std::size_t Find(std::string_view line, std::string_view what, std::size_t from = 0) {
  return from > line.size() ? kNoPos : line.find(what, from);
}
inline bool Has(std::string_view line, std::string_view what) { return line.find(what) != kNoPos; }
inline bool StartsWith(std::string_view line, std::string_view what) { return line.substr(0, what.size()) == what; }
// `what` stands exactly at `pos`.
inline bool At(std::string_view line, std::string_view what, std::size_t pos) {
  return pos <= line.size() && line.substr(pos, what.size()) == what;
}

// A decimal number at `pos` as the C library reads one: leading blanks, a
// sign, digits. None without digits or past the end; values beyond the int
// range are clamped (callers then refuse them by their own limits).
std::optional<long> NumberAt(std::string_view line, std::size_t pos);
// The number after the first `key` (from `from` on).
std::optional<long> NumberAfter(std::string_view line, std::string_view key, std::size_t from = 0);
// Exactly `digits` hexadecimal characters at `pos`.
std::optional<unsigned> HexAt(std::string_view line, std::size_t pos, int digits);
// `count` characters at `pos`, none when the line is shorter.
std::optional<std::string> TextAt(std::string_view line, std::size_t pos, std::size_t count);
// 16 decimal digits.
bool IsEsnText(std::string_view text);

// A command or item text from a printf format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace monitor
