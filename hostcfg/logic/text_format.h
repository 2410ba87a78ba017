#pragma once
// printf-style text for the designer's names, targets, file lines and boxes.
#include <string>

namespace hostcfg {

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace hostcfg
