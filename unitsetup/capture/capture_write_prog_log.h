#pragma once
// The programming log "prog_log.csv" in a system's folder: one line for
// every write into a host or a unit, so the folder tells which devices got
// which version and when. Lines end CR LF like every text file of the
// program; a file an earlier build wrote with bare LF is appended to as it is.
#include <ctime>
#include <string>

namespace capture {

constexpr const char* kProgLogName = "prog_log.csv";
constexpr const char* kProgLogHeader = "Date,Time,ESN,System,Version,Comment\r\n";

struct ProgLogEntry {
  std::string systemFolder;  // empty: nothing written, a debug-log line instead
  std::string unitEsn;       // the connected unit's ESN text
  std::string systemName;
  std::string systemVersion;
  std::string comment;       // "Write host", "Write RTU " + ESN
  std::time_t when = 0;
  int automationMode = 0;    // named in the debug-log line only
};

// Appends the entry, with the header first when the file is empty. False
// when the folder is unknown or the file cannot be opened: the log is
// never worth failing a write for.
bool AppendProgLog(const ProgLogEntry& entry);

}  // namespace capture
