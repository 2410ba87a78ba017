/*
 * Runs the installed log parser and converter after a download and collects their exit codes and
 * output. Runner starts one program with the log folder as working directory. It either appends
 * the program's output to the result texts, or writes stdout to a named file in that folder and
 * keeps stderr in the texts. RunLogProcessing rebuilds everything when the database file is
 * missing or the converter exits with 30 or more; otherwise it imports incrementally, then runs a
 * diff scan.
 */
#include "monitor/logs/log_processing.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/process.h"

namespace hostlogs {

std::string ImportDate(const std::tm& today) {
  // tm_year counts from 1900, and one more year is taken off for "a year before".
  int year = today.tm_year + 1900 - 1;
  int month = today.tm_mon + 1;
  int day = today.tm_mday;
  if (month == 2 && day == 29) day = 28;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

namespace {

class Runner {
public:
  Runner(const ProcessingTools& tools, const LogPaths& paths, ProcessingResult& result)
      : tools_(tools), paths_(paths), result_(result) {}

  // One program run; its output goes to `redirect` in the log folder when
  // given, else to the texts.
  int Run(std::vector<std::string> argv, const std::string& redirect = "") {
    platform::SpawnOptions options;
    options.workingFolder = paths_.folder;
    // With a redirect, stdout alone fills the file and stderr stays separate so it can still be
    // shown.
    options.mergeStderr = redirect.empty();
    platform::RunResult run = platform::RunProcess(argv, "", tools_.timeoutMs, options);
    // A failed start is recorded as kNotStarted, so the callers' ">= 1" checks treat it as an
    // error.
    int code = run.startError != 0 ? kNotStarted : run.exitCode;
    if (run.startError != 0) result_.texts += "'" + argv[0] + "' could not be started\n";
    if (run.timedOut) result_.texts += "'" + argv[0] + "' did not end in time\n";
    if (redirect.empty()) {
      result_.texts += run.out;
    } else {
      result_.texts += run.err;
      // If the file cannot be opened, no output is written, but the step is still recorded.
      if (std::FILE* f = std::fopen((paths_.folder + "/" + redirect).c_str(), "wb")) {
        std::fwrite(run.out.data(), 1, run.out.size(), f);
        std::fclose(f);
      }
    }
    result_.steps.push_back({std::move(argv), redirect, code});
    return code;
  }

private:
  const ProcessingTools& tools_;
  const LogPaths& paths_;
  ProcessingResult& result_;
};

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

ProcessingResult RunLogProcessing(const ProcessingTools& tools, const LogPaths& paths, const std::string& importDate) {
  ProcessingResult result;
  Runner run(tools, paths, result);
  const std::string db = kLogDatabase;
  const std::string csv = paths.CsvName();
  const std::string master = paths.MasterRelative();
  auto error = [&] {
    result.texts += "Error in logscan\n";
    return result;
  };
  // In a whole run the converter's exit code is ignored. Only the Ref scan decides success.
  auto whole = [&]() -> ProcessingResult {
    run.Run({tools.logcsv, master});
    if (run.Run({tools.logscan, "-d", db, "Ref" + csv}, csv) >= 1) return error();
    result.texts += "\nLog Processing Completed\n";
    result.completed = true;
    return result;
  };
  if (!Exists(paths.folder + "/" + db)) return whole();
  // The import's report goes to kScanLast, and an exit of 1 or more stops processing.
  if (run.Run({tools.logscan, "-a", importDate, "-d", db, "-r", "import"}, kScanLast) >= 1) return error();
  // An exit of 30 or more keeps the import report as kScanMiss, replacing any older one, and falls
  // back to the whole run.
  if (run.Run({tools.logcsv, master}) >= 30) {
    std::remove((paths.folder + "/" + kScanMiss).c_str());
    std::rename((paths.folder + "/" + kScanLast).c_str(), (paths.folder + "/" + kScanMiss).c_str());
    result.texts += "Processing whole log....\n";
    return whole();
  }
  if (run.Run({tools.logscan, "-d", db, "Diff" + csv}, csv) >= 1) return error();
  result.texts += "\nLog Processing Completed\n";
  result.completed = true;
  return result;
}

}  // namespace hostlogs
