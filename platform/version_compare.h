#pragma once
// The one rule by which the program compares version texts ("1.12",
// "v3.01", "v2.16.3"): part by part at each ".", the leading digits of a
// part by their value, what follows them as text without regard to case; a
// leading "v" is no part of the version. So "1.9" comes before "1.12",
// "v10.0" after "v3.01", and "3.05" equals "v3.05".
#include <string_view>

namespace platform {

// <0, 0 or >0. An empty text comes before every other; a version that ends
// where the other goes on comes first ("1.2" before "1.2.1").
int CompareVersions(std::string_view a, std::string_view b);

}  // namespace platform
