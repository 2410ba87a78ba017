#pragma once
// Number and text conversions with which statements are assembled, and the
// one quoting helper for SQL text literals built from the program's own
// values (outside values are bound as parameters instead).
#include <cstdint>

#include "platform/cstring.h"

namespace configdb {

CString IntToStr(int value);
// Fixed-point text with `decimals` digits after the point, at least one
// digit before it, no exponent, no separators.
CString DoubleToStr(double value, int decimals);
// True when every character is a digit (or '.', when allowed), the first one
// may also be '-'; the empty text is true. It answers "may be typed here",
// not "is a number": use ParseIntStrict where the value is used.
bool IsNumericText(const CString& text, bool allowPoint);
// A whole decimal number ("-" alone, "", "1.5", "12a" and values outside
// 32 bits are refused).
bool ParseIntStrict(const CString& text, int& value);
CString SqlQuote(const CString& text);

}  // namespace configdb
