#pragma once
// Decimal digits written in place, for the hundreds of thousands of numbers
// a conversion writes: two digits per table lookup, no call per digit.
#include <cstdint>
#include <cstring>

namespace logcsv {

// Writes `value` without leading zeros at `at` (room for 10 characters) and
// returns the end.
inline char* PutDecimal(char* at, uint32_t value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[10];
  char* end = digits + sizeof digits;
  char* p = end;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * value, 2);
  } else {
    *--p = static_cast<char>('0' + value);
  }
  const auto length = static_cast<std::size_t>(end - p);
  std::memcpy(at, p, length);
  return at + length;
}

}  // namespace logcsv
