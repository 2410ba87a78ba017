#pragma once
// A whole number with implied decimals as the two-wire monitors show it:
// 5 with 3 decimals is "0.005", 12345 is "12.345"; 0 or fewer decimals is
// the number as it is.
#include <string>

namespace monitor {

std::string FormatScaled(int value, int decimals);

}  // namespace monitor
