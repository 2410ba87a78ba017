/*
 * CompareVersions removes a leading v and then walks both texts one dot-separated part at a time.
 * CompareParts compares each pair of parts: numerically on their leading digits through
 * CompareNumbers when both have some, then as case-folded text on what follows.
 */
#include "platform/version_compare.h"

#include <cctype>

namespace platform {
namespace {

std::string_view WithoutV(std::string_view text) {
  return !text.empty() && (text[0] == 'v' || text[0] == 'V') ? text.substr(1) : text;
}

int CompareText(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When one text is a prefix of the other, the shorter comes first; for example, "rc" comes
  // before "rc2".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::size_t LeadingDigits(std::string_view part) {
  std::size_t n = 0;
  while (n < part.size() && std::isdigit(static_cast<unsigned char>(part[n]))) ++n;
  return n;
}

// Numbers of any length, by value: without leading zeros the longer is the
// larger, equal lengths compare digit by digit.
int CompareNumbers(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a[0] == '0') a.remove_prefix(1);
  while (b.size() > 1 && b[0] == '0') b.remove_prefix(1);
  // Leading zeros are dropped but one digit is always kept, so "00" becomes "0". After that, "012"
  // equals "12", and "9" comes before "10" by length.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int CompareParts(std::string_view a, std::string_view b) {
  const std::size_t da = LeadingDigits(a);
  const std::size_t db = LeadingDigits(b);
  // A part without leading digits is compared with the other wholly as text, so "1" comes before
  // "a" by character code.
  if (da == 0 || db == 0) return CompareText(a, b);
  if (const int c = CompareNumbers(a.substr(0, da), b.substr(0, db)); c != 0) return c;
  return CompareText(a.substr(da), b.substr(db));
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
  a = WithoutV(a);
  b = WithoutV(b);
  for (;;) {
    // Here an empty text means empty input or a trailing dot. For example, "1." against "1.0"
    // leaves "" against "0", so "1." comes first.
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
    const std::size_t ea = a.find('.');
    const std::size_t eb = b.find('.');
    if (const int c = CompareParts(a.substr(0, ea), b.substr(0, eb)); c != 0) return c;
    if (ea == std::string_view::npos || eb == std::string_view::npos) {
      // Both positions are npos only when each text is on its last part.
      if (ea == eb) return 0;
      return ea == std::string_view::npos ? -1 : 1;
    }
    a.remove_prefix(ea + 1);
    b.remove_prefix(eb + 1);
  }
}

}  // namespace platform
