/*
 * Compares firmware version strings byte by byte, first giving the literal a leading "v" only when
 * the unit's version has one, and packs a dotted version into two integers.
 */
#include "app/version_compare.h"

#include <cstdlib>
#include <cstring>

namespace app {

bool TextAtLeast(const std::string& text, const std::string& literal) {
  return std::strcmp(text.c_str(), literal.c_str()) >= 0;
}

bool VersionAtLeast(const std::string& unitVersion, const std::string& literal) {
  std::string bare = literal;
  if (!bare.empty() && bare[0] == 'v') bare.erase(0, 1);
  const bool hasV = !unitVersion.empty() && unitVersion[0] == 'v';
  // Byte order, not numeric: "3.9" counts as at least "v3.10".
  return TextAtLeast(unitVersion, hasV ? "v" + bare : bare);
}

void VersionNumbers(const std::string& unitVersion, int* number, int* code) {
  *number = 0;
  *code = 0;
  const auto dot = unitVersion.find('.');
  if (dot == std::string::npos) return;
  // Only one character before the dot counts: "v3.01.2" gives number 3*256+1=769 and code
  // 769*256+2=196866.
  const int major = dot > 0 ? unitVersion[dot - 1] - '0' : 0;
  const int minor = std::atoi(unitVersion.c_str() + dot + 1);
  *number = major * 256 + minor;
  const auto dot2 = unitVersion.find('.', dot + 1);
  const int third = dot2 == std::string::npos ? 0 : std::atoi(unitVersion.c_str() + dot2 + 1);
  *code = *number * 256 + third;
}

}  // namespace app
