/*
 * Drives the log-to-CSV conversion. Leading flags pick raw or check mode, and "logscan.last" gives
 * the last imported position. The four output files are opened with their headers, the log pass
 * runs over the whole log text, then the files are closed and per-unit exports made. Finally the
 * temporary CSV replaces the main one, and the old main CSV is kept as a backup. Each failure
 * prints one ">Error" line and returns its own exit code, and no later step runs.
 */
#include "tools/logcsv/converter.h"

#include <cstdio>

#include "platform/files.h"
#include "tools/logcsv/check_mode.h"
#include "tools/logcsv/csv_headers.h"
#include "tools/logcsv/csv_text.h"
#include "tools/logcsv/file_text.h"
#include "tools/logcsv/log_pass.h"
#include "tools/logcsv/output_names.h"
#include "tools/logcsv/unit_exports.h"

namespace logcsv {

namespace {

// "logscan.last": after its first line, the first line whose first 16
// characters occur in the log's name gives the last imported run.
LastImport ReadLastImport(const std::string& logName) {
  // A missing or unreadable file leaves known false.
  LastImport last;
  std::string text;
  if (!platform::ReadWholeFile("logscan.last", text)) return last;
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    // A last line without a newline ends at the text's end; pos then passes the size and the loop
    // stops.
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // Handles CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      continue;
    }
    // The first line that fits wins; lines shorter than 16 characters are skipped.
    if (line.size() < 16 || logName.find(line.substr(0, 16)) == std::string::npos) continue;
    last.known = true;
    // Date is 10 characters from column 17 and time 8 from column 28; substr clamps, so short
    // lines give shortened or empty fields.
    last.date = line.size() > 17 ? line.substr(17, 10) : "";
    last.time = line.size() > 28 ? line.substr(28, 8) : "";
    break;
  }
  return last;
}

// Creates the four files the pass writes from the start, with their
// headers: 0 or the exit code.
int OpenFiles(bool raw, const OutputNames& names, ConverterFiles& f) {
  // A leftover temporary file must go first; if it cannot be deleted, nothing is opened.
  if (platform::FileExists(names.tempCsv) && !platform::DeleteFileQuiet(names.tempCsv)) {
    std::printf(">Error: Cannot delete old temporary file\r\n");
    return kExitDeleteTemp;
  }
  // Files open in a fixed order; the first failure returns and leaves the rest unopened.
  if (!f.main.Open(names.tempCsv)) {
    std::printf(">Error: Cannot write to temporary file\r\n");
    return kExitTempWrite;
  }
  if (!f.event.Open(names.eventCsv)) {
    std::printf(">Error: Cannot write to temporary event file\r\n");
    return kExitEventWrite;
  }
  if (!f.import.Open(names.importCsv)) {
    std::printf(">Error: Cannot write to temporary datalog file\r\n");
    return kExitImportWrite;
  }
  if (!f.serial.Open(names.serialCsv)) {
    std::printf(">Error: Cannot write to temporary refdatalog file\r\n");
    return kExitSerialWrite;
  }
  std::printf("Processing log\r\n");
  const auto writeHeader = [](OutputFile& file, const std::string& header) {
    CsvRow row;
    file.Write(row.AddSplit(header).Finish(0));
  };
  // Raw mode writes a different header to the main file only.
  writeHeader(f.main, raw ? RawMainHeader() : MainHeader());
  writeHeader(f.event, EventHeader());
  writeHeader(f.import, ImportHeader());
  writeHeader(f.serial, SerialHeader());
  return kExitOk;
}

// After the pass: closes the files, makes the unit files, rotates the main
// CSV and tells how the import stands.
int Finish(const OutputNames& names, ConverterFiles& f, const LogPass& pass) {
  // Each close can fail and has its own exit code.
  if (!f.main.Close()) {
    std::printf(">Error: Cannot write to temporary file\r\n");
    return kExitTempWrite;
  }
  if (!f.event.Close()) {
    std::printf(">Error: Cannot write to temporary event file\r\n");
    return kExitEventWrite;
  }
  if (!f.import.Close()) {
    std::printf(">Error: Cannot write to temporary datalog file\r\n");
    return kExitImportWrite;
  }
  if (!f.serial.Close()) {
    std::printf(">Error: Cannot write to temporary refdatalog file\r\n");
    return kExitSerialWrite;
  }
  // The exports take the paths of the event and serial files just closed.
  if (int rc = ExportUnitEvents(names.eventCsv)) return rc;
  if (int rc = ExportUnitData(names.serialCsv)) return rc;
  if (!f.diff.Close()) {
    std::printf(">Error: Cannot create diff file\r\n");
    return kExitDiffCreate;
  }
  if (!f.errors.Close()) {
    std::printf(">Error: Cannot open error file\r\n");
    return kExitErrorFile;
  }
  if (!pass.AllGood()) std::printf("\r\nErrors encountered\r\n");
  std::printf("\r\nProcessing CSV\r\n");
  // Rotation order: delete the old backup, move main to backup, then move temp to main; a missing
  // main CSV skips the middle step.
  if (platform::FileExists(names.backupCsv) && !platform::DeleteFileQuiet(names.backupCsv)) {
    std::printf(">Error: Cannot delete old backup log\r\n");
    return kExitDeleteBackup;
  }
  if (platform::FileExists(names.mainCsv) && !platform::MoveFile(names.mainCsv, names.backupCsv)) {
    std::printf(">Error: Cannot backup old master log\r\n");
    return kExitBackup;
  }
  if (!platform::MoveFile(names.tempCsv, names.mainCsv)) {
    std::printf(">Error: Cannot rename temporary file\r\n");
    return kExitRenameTemp;
  }
  // Checked after the rename, so the new main CSV is already in place even when nothing matched.
  if (pass.NoMatch()) {
    std::printf(">Warning: Could not find record to match last data in database\r\n");
    std::printf("          No data has been updated\r\n");
    return kExitNoMatch;
  }
  if (!pass.NewData()) std::printf(">Warning: no matching or new data detected\r\n");
  // Line errors still give a distinct code after a complete run.
  return pass.AllGood() ? kExitOk : kExitLineErrors;
}

int Convert(bool raw, const OutputNames& names, const LastImport& last, std::string_view logText) {
  ConverterFiles files;
  if (int rc = OpenFiles(raw, names, files)) return rc;
  LogPass pass(raw, names, last, files);
  if (int rc = pass.Run(logText)) return rc;
  return Finish(names, files, pass);
}

void PrintUsage() {
  // Banner with the version text, then the one-argument syntax.
  std::printf(" OSTRANA LABS - Tavix CSV Converter %s\r\n\n", kVersionText);
  std::printf(" Useage:  logcsv filename\r\n\n  where: \r\n          filename = filename of log file to be converted to "
              "CSV \r\n\n");
}

}  // namespace

// Leading "-raw" and "-check" may come in any order. The first other argument is the log name, and
// any after it are ignored. With only flags, logName stays empty and the log open fails, since
// check mode returns earlier.
int RunLogCsv(const std::vector<std::string>& args) {
  if (args.empty()) {
    PrintUsage();
    return kExitOk;
  }
  bool raw = false, check = false;
  std::string logName;
  for (const std::string& arg : args) {
    if (arg == "-raw") {
      raw = true;
    } else if (arg == "-check") {
      check = true;
    } else {
      logName = arg;
      break;
    }
  }
  if (check) return RunCheckMode(LogFilePath(logName));
  const OutputNames names = BuildOutputNames(logName);
  // The last-import lookup uses names.logName as built by BuildOutputNames, not the argument as
  // typed.
  const LastImport last = ReadLastImport(names.logName);
  FileText logFile;
  if (logName.empty() || !logFile.Open(LogFilePath(logName))) {
    std::printf(">Error: Cannot open file %s\r\n", logName.c_str());
    return kExitLogOpen;
  }
  const int rc = Convert(raw, names, last, logFile.View());
  std::fflush(stdout);
  return rc;
}

}  // namespace logcsv
