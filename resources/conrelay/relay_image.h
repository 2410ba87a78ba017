#pragma once
// The console relay program (tools/conrelay) that Corvane carries inside
// itself and writes out into OSRFW before each programming run.
#include <string_view>

namespace resources {

std::string_view RelayImage();

}  // namespace resources
