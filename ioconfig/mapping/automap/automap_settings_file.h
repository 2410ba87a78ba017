#pragma once
// The AutoMap settings file: a short text naming the system, one line per
// group ("DI Value | Auto | Bit Read | Min"), a marker line and a generation
// line with the local time, the same moment in seconds and a check value of
// three words. The check value seals the format against edits made outside
// the program; it protects nothing. Text is held with LF line ends; the
// file on disk has CR LF, and either is read.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "ioconfig/mapping/automap/automap_groups.h"

namespace ioconfig {

inline constexpr const char* kAutoMapDefaultsFile = "AutoMap Defaults.txt";
inline constexpr const char* kAutoMapMarkerLine = "* This file can only be edited using Corvane software.";
inline constexpr const char* kAutoMapInfoTag = "AutoMap Settings Info:";
inline constexpr std::size_t kAutoMapFileLimit = 2048;  // characters, line ends as LF
inline constexpr const char* kGeneratingErrorText = "Error generating Automap data";

// The check value of a text: 12 upper-case hex digits.
CString AutoMapCheckValue(std::string_view text);

// The whole text (LF line ends) for the table's groups as planned; none when
// it would not fit the file's limit or there are no groups.
std::optional<std::string> ComposeAutoMapSettingsText(const CString& systemName, const AutoMapGroupTable& table,
                                                      std::time_t now);

enum class AutoMapFileCheck { kValid, kInvalid, kTooLong };
// The text as read with LF line ends.
AutoMapFileCheck CheckAutoMapSettingsText(const std::string& text);

// One group line: the group's position (-1 names none), start (-1 "Auto",
// 0 "No", -3 or -4 a start outside 1..70000), kind and size in bits (-1 "Min";
// never more than a range's addresses in its units).
struct AutoMapFileLine {
  int position = -1;
  int start = 0;
  int kind = -1;
  int size = -1;
};
struct AutoMapFileContent {
  std::vector<AutoMapFileLine> lines;  // at most 20: lines past the 20th are ignored
  std::vector<CString> infos;          // texts of "AutoMap Settings Info:" lines
  int missingLine = 0;                 // "missing data" at this line and column; 0 none
  int missingColumn = 0;
  // Not a file the tool could have written: a range name no offered kind
  // has, or a size beyond a range's addresses. The file is refused.
  bool refused = false;
};
AutoMapFileContent ParseAutoMapSettingsText(const std::string& text, const AutoMapGroupTable& table);

// The lines' settings into the table: named groups take their settings and
// the file's order; groups the file does not name take part and keep their
// place among their range kind.
void ApplyAutoMapFileLines(AutoMapGroupTable& table, const std::vector<AutoMapFileLine>& lines);

// Line ends: LF in memory, CR LF on disk.
std::string ToDiskText(const std::string& text);
std::string FromDiskText(const std::string& bytes);

// Skips leading blanks, tabs, CR and LF and cuts trailing ones.
std::string TrimBlanks(std::string_view text);

}  // namespace ioconfig
