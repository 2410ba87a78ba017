// Whole numbers with implied decimals as the two-wire monitors show them
// (format_scaled.h).
#include "monitor/engine/common/format_scaled.h"

#include <cstdio>
#include <cstdlib>

namespace monitor {

std::string FormatScaled(int value, int decimals) {
  if (decimals <= 0) return std::to_string(value);
  if (decimals > 20) decimals = 20;
  // The digits of the magnitude, so a negative value keeps its sign in front
  // of the whole number rather than among the padding zeros.
  const long long magnitude = std::llabs(static_cast<long long>(value));
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%0*lld", decimals + 1, magnitude);
  std::string digits = buffer;
  digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  return value < 0 ? "-" + digits : digits;
}

}  // namespace monitor
