/*
 * Converts numbers to text and back for building statements: fixed-point and integer formatting, a
 * typing check, a strict integer parse and the doubling of single quotes for text literals.
 */
#include "configdb/text_utils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace configdb {

CString IntToStr(int value) { return CString::Printf("%d", value); }

CString DoubleToStr(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  // NaN and infinities are written as zero, so "%f" never prints words such as "inf"; with 2
  // decimals the result is "0.00".
  if (!std::isfinite(value)) value = 0.0;
  CString text = CString::Printf("%.*f", decimals, value);
  // A value that rounds to zero is written without a sign: "-0.00" would be
  // read back by people and devices as a different value.
  if (text.GetLength() > 0 && text[0] == '-' && text.Mid(1).str().find_first_not_of("0.") == std::string::npos)
    text = text.Mid(1);
  return text;
}

bool IsNumericText(const CString& text, bool allowPoint) {
  for (int i = 0; i < text.GetLength(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (allowPoint && c == '.') continue;
    // A '-' is accepted only at index 0, so "-" alone passes and "1-2" fails; with allowPoint
    // several points pass, as in "1.2.3".
    if (i == 0 && c == '-') continue;
    return false;
  }
  return true;
}

bool ParseIntStrict(const CString& text, int& value) {
  const char* begin = text.GetString();
  // The digit check runs before strtoll, so leading spaces, a '+' and trailing text are refused,
  // although strtoll would skip or accept them.
  int start = (text.GetLength() > 0 && begin[0] == '-') ? 1 : 0;
  if (text.GetLength() == start) return false;
  for (int i = start; i < text.GetLength(); ++i) {
    if (begin[i] < '0' || begin[i] > '9') return false;
  }
  errno = 0;
  char* end = nullptr;
  long long parsed = std::strtoll(begin, &end, 10);
  // The bound check refuses values such as 3000000000, which fit a long long but not an int; on
  // any failure `value` is left unchanged.
  if (errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

CString SqlQuote(const CString& text) {
  CString out = text;
  // Each quote is doubled, so it's becomes it''s; no surrounding quotes are added.
  out.Replace("'", "''");
  return out;
}

}  // namespace configdb
