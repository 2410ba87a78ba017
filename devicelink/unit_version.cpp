/*
 * Splits a version text into numbers. For "v3.22.5", the digit before the first dot and the minor
 * give 3*256+22 = 790, and the code is 790*256+5 = 202245.
 */
#include "devicelink/unit_version.h"

#include <cstdlib>

namespace devicelink {

void VersionNumbers(const std::string& unitVersion, int* number, int* code) {
  *number = 0;
  *code = 0;
  const auto dot = unitVersion.find('.');
  if (dot == std::string::npos) return;
  const int major = dot > 0 ? unitVersion[dot - 1] - '0' : 0;
  const int minor = std::atoi(unitVersion.c_str() + dot + 1);
  *number = major * 256 + minor;
  const auto dot2 = unitVersion.find('.', dot + 1);
  const int third = dot2 == std::string::npos ? 0 : std::atoi(unitVersion.c_str() + dot2 + 1);
  *code = *number * 256 + third;
}

}  // namespace devicelink
