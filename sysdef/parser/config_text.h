#pragma once
// Reading the arguments of configuration-file statements: blanks and tabs
// around arguments, decimal numbers, native addresses and values.
#include <cstdint>
#include <string_view>

namespace sysdef {

bool IsBlankOrTab(char c);
std::size_t SkipBlanks(std::string_view text, std::size_t at);
// The text after the first occurrence of the keyword; npos-safe: an empty
// view when the keyword is missing.
std::string_view TextAfter(std::string_view text, std::string_view keyword);

// The leading decimal number after blanks and tabs, with an optional sign;
// 0 when there is none. Saturates far beyond any field's range.
int64_t LeadingNumber(std::string_view text);

// Finds the first comma, skips blanks and tabs, requires a decimal digit and
// accepts the number when it is 0..60000 or exactly 65535. Returns the offset
// of the number from the start of the text, or 0.
int ParseAddressArgument(std::string_view text, uint16_t* address);

enum class ValueNumber { kOk, kBad, kTwoPoints };
// A value after blanks and tabs: an optional "-", digits and at most one
// ".". Without a point the 32-bit integer (-2147483648..4294967295), with
// one the bit pattern of the nearest single-precision number.
ValueNumber ReadValueNumber(std::string_view text, uint32_t* out);

}  // namespace sysdef
