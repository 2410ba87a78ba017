/*
 * Checks which tool programs (logscan, logcsv and the viewer) an installation's OSRFW folder and a
 * log folder hold, and packs what each lacks into a ToolFolderState's flag bits.
 * CheckInstalledTools runs first and also asks the installed converter for its banner.
 * CheckLogFolderTools then measures the log folder against that state and writes status lines.
 * CopyTools fills the log folder's gaps from the installation and clears a bit only when its copy
 * succeeds. Flags below zero mean the folder itself could not be read and written, and Lacks
 * treats such a state as lacking every tool.
 */
#include "monitor/logs/tool_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "monitor/logs/log_files.h"
#include "platform/files.h"
#include "platform/process.h"
#include "monitor/logs/folder_names.h"

namespace hostlogs {
namespace {

// Read and write access must both be granted, and access tests the real user's permissions.
bool ReadWrite(const std::string& path) { return ::access(path.c_str(), R_OK | W_OK) == 0; }

std::string Lower(std::string s) {
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  // A tail longer than the text is simply false, so the substr below never starts before the text.
  return text.size() >= tail.size() && Lower(text.substr(text.size() - tail.size())) == Lower(tail);
}

// Strips every trailing slash but keeps at least one character, so "/" stays "/" and "logs//"
// becomes "logs".
std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Reads the whole file in 8192-byte chunks; ok is true only when the file opened and no read error
// was flagged, so an empty readable file gives "" with ok true.
std::string FileBytes(const std::string& path, bool& ok) {
  std::string bytes;
  ok = false;
  FileHandle f(std::fopen(path.c_str(), "rb"));
  if (!f) return bytes;
  char buffer[8192];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0;) bytes.append(buffer, n);
  ok = !std::ferror(f.get());
  return bytes;
}

bool CopyExecutable(const std::string& from, const std::string& to) {
  if (!platform::CopyFile(from, to, false)) return false;
  // A failed chmod counts as a failed copy, since a copy that cannot be executed is of no use.
  return ::chmod(to.c_str(), 0755) == 0;
}

// The viewer walk of one folder: flags 4 and 0x20, the version and path.
void CheckViewers(ToolFolderState& state) {
  // Names that begin with the viewer's base name; for "Probe Trend Viewer 2.1.0" the rest " 2.1.0"
  // gives 2001000. An unversioned name takes the path and keeps it, so later versioned names only
  // raise viewerVersion. Because the test is >=, an equal version found later takes the path.
  for (const std::string& name : NamesLike(state.folder, kViewerBase, "")) {
    const int version = ViewerVersion(name.substr(std::string(kViewerBase).size()));
    if (version == 0) {
      state.flags |= kUnversionedViewer;
      state.viewerPath = state.folder + "/" + name;
    } else if (version >= state.viewerVersion) {
      state.viewerVersion = version;
      if (!(state.flags & kUnversionedViewer)) state.viewerPath = state.folder + "/" + name;
    }
  }
  // An unversioned viewer leaves viewerVersion at 0, so a folder holding only that one is still
  // flagged as having no viewer.
  if (state.viewerVersion == 0) state.flags |= kNoViewer;
}

ToolFolderState CheckCommon(const std::string& folder) {
  ToolFolderState state;
  state.folder = WithoutTrailingSlash(folder);
  // When the folder fails the access test, flags stays -1 and no tool bits are worked out.
  if (!ReadWrite(state.folder)) return state;
  state.flags = 0;
  if (!ReadWrite(state.folder + "/" + kLogscanName)) state.flags |= kNoLogscan;
  if (!ReadWrite(state.folder + "/" + kLogcsvName)) state.flags |= kNoLogcsv;
  CheckViewers(state);
  return state;
}

bool Lacks(const ToolFolderState& s, int bit) { return s.flags < 0 || (s.flags & bit); }

}  // namespace

// Example: "1.2.3.exe" loses ".exe" and gives 1*1000000 + 2*1000 + 3 = 1002003. Each part is
// clamped to 0..999 so the parts cannot spill into each other, and the largest result, 999999999,
// fits an int. A rest with no leading number, such as "beta", gives 0 and so counts as
// unversioned.
int ViewerVersion(const std::string& rest) {
  std::string r = rest;
  if (EndsWithNoCase(r, ".exe")) r.resize(r.size() - 4);
  if (r.empty()) return 0;
  long parts[3] = {0, 0, 0};
  const char* p = r.c_str();
  // At most three parts are read. Reading stops at the first non-number or at any character other
  // than '.' after a number, and the text after that is ignored: "2.1 beta" gives 2001000.
  for (int i = 0; i < 3 && *p; ++i) {
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p) break;
    parts[i] = v < 0 ? 0 : (v > 999 ? 999 : v);
    p = end;
    if (*p != '.') break;
    ++p;
  }
  return static_cast<int>(parts[0] * 1000000 + parts[1] * 1000 + parts[2]);
}

bool FolderNotAllowed(const std::string& folder) {
  const std::string f = WithoutTrailingSlash(folder);
  return EndsWithNoCase(f, "/download") || EndsWithNoCase(f, "/OSRFW");
}

std::string ChosenFolderRefusal(const std::string& folder) {
  const std::string f = WithoutTrailingSlash(folder);
  if (EndsWithNoCase(f, "/download")) return "Not allowed to specify a folder named 'download'";
  if (EndsWithNoCase(f, "/OSRFW")) return "Not allowed to specify a folder named 'OSRFW'";
  return "";
}

// Runs the converter with no arguments and stderr merged into its output. The result runs from the
// banner to the end of its line; when no line break follows, substr is clamped at the end of the
// output.
std::string AskConverterVersion(const std::string& logcsvPath, int timeoutMs) {
  platform::SpawnOptions options;
  options.mergeStderr = true;
  platform::RunResult run = platform::RunProcess({logcsvPath}, "", timeoutMs, options);
  const std::size_t at = run.out.find(kConverterBanner);
  if (run.startError != 0 || at == std::string::npos) return "";
  return run.out.substr(at, run.out.find_first_of("\r\n", at) - at);
}

ToolFolderState CheckInstalledTools(const std::string& osrfwFolder) {
  ToolFolderState state = CheckCommon(osrfwFolder);
  // The converter is asked only when the folder is usable and its logcsv is present.
  if (state.flags >= 0 && !(state.flags & kNoLogcsv))
    state.converterVersion = AskConverterVersion(state.folder + "/" + kLogcsvName);
  return state;
}

ToolFolderState CheckLogFolderTools(const std::string& logFolder, const ToolFolderState& installed,
                                    std::string& status) {
  status.clear();
  // status is cleared first, so a log folder that cannot be used returns with flags -1 and no
  // status text.
  ToolFolderState state = CheckCommon(logFolder);
  if (state.flags < 0) return state;
  // A missing tool is reported only when the installation lacks it as well; otherwise CopyTools
  // can supply it.
  if ((state.flags & kNoLogscan) && Lacks(installed, kNoLogscan)) status += "logscan is missing\n";
  if ((state.flags & kNoLogcsv) && Lacks(installed, kNoLogcsv)) status += "logcsv is missing\n";
  if (!(state.flags & kNoLogcsv) && !Lacks(installed, kNoLogcsv)) {
    // The copy is never run to ask it: a copy that is not the installed
    // program byte for byte counts as older.
    bool okCopy = false, okInstalled = false;
    const std::string copy = FileBytes(state.folder + "/" + kLogcsvName, okCopy);
    const std::string inst = FileBytes(installed.folder + "/" + kLogcsvName, okInstalled);
    // A copy that cannot be read counts as older. When the installed file cannot be read, a
    // readable copy is taken as current.
    if (!okCopy || (okInstalled && copy != inst)) state.flags |= kOlderConverter;
    // Identical bytes mean the installed program's banner describes the copy too.
    if (!(state.flags & kOlderConverter)) state.converterVersion = installed.converterVersion;
  }
  if ((state.flags & kNoViewer) && Lacks(installed, kNoViewer)) status += "Viewer is missing\n";
  // A log folder with no versioned viewer (version 0) next to an installed versioned one gets both
  // kNoViewer and kOlderViewer.
  if (installed.flags >= 0 && state.viewerVersion < installed.viewerVersion) state.flags |= kOlderViewer;
  if (NamesLike(state.folder, "EventTavixHostLog-", ".csv").empty()) {
    status += "No logs in folder yet\n";
    state.flags |= kNoEventCsv;
  }
  return state;
}

std::string MissingToolsText(const ToolFolderState& installed, const ToolFolderState& logFolder) {
  const bool noScan = Lacks(installed, kNoLogscan) && Lacks(logFolder, kNoLogscan);
  const bool noCsv = Lacks(installed, kNoLogcsv) && Lacks(logFolder, kNoLogcsv);
  // The text is produced only for a program that neither folder has.
  if (!noScan && !noCsv) return "";
  std::string text = "Your Folder is missing essential application";
  // The programs by this platform's names, and the one folder they come
  // from: `bash scripts/run` puts logcsv there, the maker's logscan goes
  // there by hand.
  if (noScan && noCsv)
    text += std::string("s:   \n  ") + kLogcsvName + "  &  " + kLogscanName;
  else if (noCsv)
    text += std::string(":   \n  ") + kLogcsvName;
  else
    text += std::string(":   \n  ") + kLogscanName;
  return text + "\n\nPlace the missing files in the OSRFW folder\n  " + installed.folder;
}

void CopyTools(const ToolFolderState& installed, ToolFolderState& logFolder) {
  // Nothing is copied when either folder is unusable. Each tool is copied only when the log folder
  // lacks it (or holds an older one) and the installation has it.
  if (installed.flags < 0 || logFolder.flags < 0) return;
  const std::string from = installed.folder + "/", to = logFolder.folder + "/";
  if ((logFolder.flags & kNoLogscan) && !(installed.flags & kNoLogscan) &&
      CopyExecutable(from + kLogscanName, to + kLogscanName))
    logFolder.flags &= ~kNoLogscan;
  if ((logFolder.flags & (kNoLogcsv | kOlderConverter)) && !(installed.flags & kNoLogcsv) &&
      CopyExecutable(from + kLogcsvName, to + kLogcsvName)) {
    logFolder.flags &= ~(kNoLogcsv | kOlderConverter);
    logFolder.converterVersion = installed.converterVersion;
  }
  if (!(installed.flags & kNoViewer) && (logFolder.flags & (kNoViewer | kOlderViewer))) {
    // The viewer keeps its own file name. If the path has no '/', rfind gives npos and npos + 1
    // wraps to 0, which takes the whole path.
    const std::string name = installed.viewerPath.substr(installed.viewerPath.rfind('/') + 1);
    if (CopyExecutable(installed.viewerPath, to + name)) {
      logFolder.flags &= ~(kNoViewer | kOlderViewer);
      logFolder.viewerVersion = installed.viewerVersion;
      // An unversioned viewer already in the log folder keeps its place as viewerPath, the same
      // preference CheckViewers applies.
      if (!(logFolder.flags & kUnversionedViewer)) logFolder.viewerPath = to + name;
    }
  }
}

std::string ViewerToRun(const ToolFolderState& installed, const ToolFolderState&) {
  // The log folder's state plays no part: the installation's viewerPath is returned whenever it
  // has a versioned viewer.
  if (installed.flags < 0 || (installed.flags & kNoViewer)) return "";
  return installed.viewerPath;
}

}  // namespace hostlogs
