#pragma once
// Firmware versions are compared as text, byte by byte, the way the units'
// version strings have always been compared.
#include <string>

namespace app {

// The unit's version is at `literal` ("v3.01") or later: compared with the
// literal when the version begins with "v", else with the literal without
// its "v".
bool VersionAtLeast(const std::string& unitVersion, const std::string& literal);
inline bool VersionBelow(const std::string& unitVersion, const std::string& literal) {
  return !VersionAtLeast(unitVersion, literal);
}
// Byte-wise comparison with the literal as it is (no "v" rule).
bool TextAtLeast(const std::string& text, const std::string& literal);

// VersionNumber = major * 256 + minor, where the major is the one digit
// before the first "."; VersionCode = VersionNumber * 256 + the number after
// the second "." (0 when there is none). Both 0 without a "." and for an
// unknown version: a part above 255 or a major that is not a digit.
void VersionNumbers(const std::string& unitVersion, int* number, int* code);

}  // namespace app
