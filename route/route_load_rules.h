#pragma once
// The small rules of the route-table dialog's loading that need no window:
// which chosen files are host export files, and the base version a base
// radio on the line reports in its identification.
#include <string>

namespace route {

// An export file of either generation, by its extension in any case.
bool IsExportFileName(const std::string& path);

// "v2.60" -> 2 x 256 + 60: the one digit before the first "." and the number
// after it; 0 when the text has no "." or no digit there.
int BaseVersionFromText(const std::string& versionText);

}  // namespace route
