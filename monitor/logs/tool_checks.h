#pragma once
// The tool programs and the viewer in the installation's OSRFW folder and
// in the log folder. Only the installed programs ever run; the copies kept
// in the log folder are refreshed from them, never executed.
#include <string>

namespace hostlogs {

constexpr const char* kLogscanName = "logscan";
constexpr const char* kLogcsvName = "logcsv";
constexpr const char* kViewerBase = "Probe Trend Viewer";
constexpr const char* kConverterBanner = "CSV Converter v";

enum ToolFlags : int {
  kNoLogscan = 1,
  kNoLogcsv = 2,
  kNoViewer = 4,
  kOlderConverter = 8,
  kOlderViewer = 0x10,
  kUnversionedViewer = 0x20,
  kNoEventCsv = 0x40,
};

struct ToolFolderState {
  std::string folder;
  std::string viewerPath;
  std::string converterVersion;
  int viewerVersion = 0;
  int flags = -1;  // -1: the folder cannot be read and written
};

// "x.y.z" after the viewer's base name: x * 1000000 + y * 1000 + z; 0 for the
// unversioned viewer (nothing but ".exe", or nothing, after the name).
int ViewerVersion(const std::string& rest);

// A log folder ending in "download" or "OSRFW" (any case) is refused.
bool FolderNotAllowed(const std::string& folder);
// The message for a chosen folder so named, else "".
std::string ChosenFolderRefusal(const std::string& folder);

// The installed converter's banner line, asked by running it without
// arguments; "" when it does not answer with one.
std::string AskConverterVersion(const std::string& logcsvPath, int timeoutMs = 2000);

// Entry 0: the installation (converter version asked). Entry 1: the log
// folder, compared with entry 0; its status texts go to `status`.
ToolFolderState CheckInstalledTools(const std::string& osrfwFolder);
ToolFolderState CheckLogFolderTools(const std::string& logFolder, const ToolFolderState& installed,
                                    std::string& status);

// The "Unable to proceed" text when a program is missing in both folders,
// else "".
std::string MissingToolsText(const ToolFolderState& installed, const ToolFolderState& logFolder);

// Copies into the log folder what it lacks or holds older (logscan, logcsv,
// the viewer); updates the log folder's state. Failures are left for the
// next check to show.
void CopyTools(const ToolFolderState& installed, ToolFolderState& logFolder);
// The viewer to start: the installation's versioned viewer (run from there
// with the log folder as working folder), or "" when none is installed.
std::string ViewerToRun(const ToolFolderState& installed, const ToolFolderState& logFolder);

}  // namespace hostlogs
