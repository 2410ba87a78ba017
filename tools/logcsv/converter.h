#pragma once
// The converter program: command line, the pass over a host log that writes
// the CSV files, the per-unit exports and the rotation of the main CSV.
#include <string>
#include <vector>

namespace logcsv {

constexpr const char* kVersionText = "v1.22";

// Exit codes that carry meaning to the log batch file.
enum ExitCode {
  kExitOk = 0,
  kExitLineErrors = 1,
  kExitDeleteBackup = 4,
  kExitCheckOpen = 5,
  kExitRenameTemp = 6,
  kExitDeleteTemp = 7,
  kExitBackup = 8,
  kExitLogOpen = 9,
  kExitNoControlColumn = 14,
  kExitPartialControlColumns = 15,
  kExitSerialCsvOpen = 16,
  kExitSerialColumns = 17,
  kExitDataFileCreate = 18,
  kExitErrorFile = 19,
  kExitTempCopy = 20,  // kept for the batch file; the temporary CSV is made afresh, never copied
  kExitTempWrite = 21,
  kExitEventWrite = 22,
  kExitImportWrite = 23,
  kExitSerialWrite = 24,
  kExitEventCsvOpen = 25,
  kExitEventColumns = 26,
  kExitEventFileCreate = 27,
  kExitDiffCreate = 29,
  kExitNoMatch = 30,
};

// Runs the program on its arguments (without the program name); files are
// read and written in the current folder; messages go to standard output.
int RunLogCsv(const std::vector<std::string>& args);

}  // namespace logcsv
