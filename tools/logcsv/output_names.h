#pragma once
// Names of the converter's files, all formed from the log file's name.
#include <string>

namespace logcsv {

struct OutputNames {
  std::string logName;  // as given, a leading "download\" removed
  std::string mainCsv, tempCsv, backupCsv;
  std::string eventCsv, importCsv, serialCsv, diffCsv, errorFile;
};

OutputNames BuildOutputNames(const std::string& logFileName);

// A leading "download\" (or "download/") of the name as the batch file
// passes it, opened inside the current folder.
std::string LogFilePath(const std::string& logFileName);

}  // namespace logcsv
