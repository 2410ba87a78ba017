/*
 * Window-free loading rules: whether a chosen path names an export file, by its extension, and how
 * a base's version text becomes one number.
 */
#include "route/route_load_rules.h"

#include <cctype>

namespace route {

bool IsExportFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last '/' belongs to a folder name, so "dir.x/file" is not an export file.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == "EXPV1" || extension == "EXPV3";
}

int BaseVersionFromText(const std::string& versionText) {
  const std::size_t dot = versionText.find('.');
  if (dot == std::string::npos || dot == 0) return 0;
  const char major = versionText[dot - 1];
  if (!std::isdigit(static_cast<unsigned char>(major))) return 0;
  int minor = 0;
  // A version's minor number has a few digits; more is not a version.
  std::size_t at = dot + 1;
  // Only the single character before the dot is read: "12.3" gives 2 × 256 + 3 = 515. A minor
  // number of four or more digits, as in "3.1234", gives 0.
  for (int digits = 0; at < versionText.size() && std::isdigit(static_cast<unsigned char>(versionText[at])); ++at) {
    if (++digits > 3) return 0;
    minor = minor * 10 + (versionText[at] - '0');
  }
  return (major - '0') * 256 + minor;
}

}  // namespace route
