#pragma once
// The connected unit's firmware version against the fixed version literals
// that enable its features ("v3.01"), by the program's one version rule
// (platform/version_compare.h): with or without the leading "v", numbers by
// value, so "v10.0" is at "v3.01" or later.
#include <string>
#include <string_view>

#include "platform/version_compare.h"

namespace devicelink {

// The unit's version is at `literal` or later.
inline bool VersionAtLeast(std::string_view unitVersion, std::string_view literal) {
  return platform::CompareVersions(unitVersion, literal) >= 0;
}
inline bool VersionBelow(std::string_view unitVersion, std::string_view literal) {
  return !VersionAtLeast(unitVersion, literal);
}

// VersionNumber = major * 256 + minor, where the major is the one digit
// before the first "."; VersionCode = VersionNumber * 256 + the number after
// the second "." (0 when there is none). Both 0 without a "." and for an
// unknown version: a part above 255 or a major that is not a digit.
void VersionNumbers(const std::string& unitVersion, int* number, int* code);

}  // namespace devicelink
