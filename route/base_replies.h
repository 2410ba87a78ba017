#pragma once
// Reading the base's and the host's reply lines during a route-table run.
// Every reader looks only inside the line it is given and reports a field
// that is missing or malformed as absent, so a damaged reply ends the run
// with a clear text instead of a wrong value.
#include <optional>
#include <string>
#include <string_view>

namespace route {

// The decimal number (digits only, at most 9 of them) right after the
// first `key`, blanks skipped; absent without digits.
std::optional<int> NumberAfterKey(std::string_view line, std::string_view key);

// "show cfg": the state word is the hexadecimal number of up to 4 digits
// after the first "." behind "check"; absent without "check", a "." or a
// hex digit there.
std::optional<unsigned> BaseStateWord(std::string_view line);
// The same line: after the next blank behind the state word, a count of
// 1 to 3 digits followed directly by "," that the host still has pending.
std::optional<int> PendingCount(std::string_view line);

constexpr unsigned kNoBaseBit = 0x100;
constexpr unsigned kLoadingBit = 0x200;

// A "show units" line of net 1 ("Net   1 Unit 1 ... FW=2.60 ... state=129").
struct BaseUnitLine {
  int state = 0;
  int unit = 0;
  int version = 0;  // major x 256 + minor; 0 when FW= is missing or cut
};
std::optional<BaseUnitLine> ReadBaseUnitLine(std::string_view line);

// "has cycle N": the cycle the base reported, absent without a number.
std::optional<int> ReportedCycle(std::string_view line);

// A "show units" line of net 2 as verification reads it.
struct RoutedUnitLine {
  int unit = 256;
  int parent = 0;
};
std::optional<RoutedUnitLine> ReadRoutedUnitLine(std::string_view line);

// The first two numbers of a route line's argument text ("17 3 ..."), as
// the base takes them: 16-bit values; the second is 65535 when missing.
struct RouteArguments {
  int radioId = -1;  // -1 when the text has no number at all
  int parent = 65535;
};
RouteArguments ReadRouteArguments(std::string_view argument);

}  // namespace route
