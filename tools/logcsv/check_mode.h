#pragma once
// Check mode: reads a data CSV and reports rows of one unit and channel at
// one moment whose totals contradict each other.
#include <string>

namespace logcsv {

int RunCheckMode(const std::string& csvPath);

}  // namespace logcsv
