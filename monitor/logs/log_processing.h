#pragma once
// The processing after a download, in the order and with the branches the
// old batch file "log2csv.bat" had, but with each program started from an
// argument vector (never a shell), the installed program by absolute path
// and the log folder as working directory. Its outputs and texts are
// collected for a window of ours. The batch's deletions of other programs'
// temporary folders are left out on purpose.
#include <ctime>
#include <string>
#include <vector>

#include "monitor/logs/log_files.h"

namespace hostlogs {

constexpr const char* kLogDatabase = "TavixHostLog.db";
constexpr const char* kScanLast = "logscan.last";
constexpr const char* kScanMiss = "logscan.miss";
// What a program that could not be started counts as, as the old shell did.
constexpr int kNotStarted = 9009;

// The parser's import date: a year before today, 29 February moved to 28.
std::string ImportDate(const std::tm& today);

struct ProcessingTools {
  std::string logscan;  // absolute paths of the installed programs
  std::string logcsv;
  int timeoutMs = 10 * 60 * 1000;
};

struct ProcessingStep {
  std::vector<std::string> argv;
  std::string redirect;  // the file its output went to, or ""
  int exitCode = 0;
};

struct ProcessingResult {
  std::vector<ProcessingStep> steps;
  std::string texts;  // what the user sees: the echoes and the programs' own output
  bool completed = false;  // "Log Processing Completed"
};

ProcessingResult RunLogProcessing(const ProcessingTools& tools, const LogPaths& paths, const std::string& importDate);

}  // namespace hostlogs
