#include "tools/logcsv/converter.h"

#include <pthread.h>

#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/processors.h"
#include "tools/logcsv/check_mode.h"
#include "tools/logcsv/csv_headers.h"
#include "tools/logcsv/csv_text.h"
#include "tools/logcsv/file_text.h"
#include "tools/logcsv/log_walker.h"
#include "tools/logcsv/output_names.h"
#include "tools/logcsv/page_lines.h"
#include "tools/logcsv/streamed_exports.h"

namespace logcsv {

namespace {

// "logscan.last": after its first line, the first line whose first 16
// characters occur in the log's name gives the last imported run.
LastImport ReadLastImport(const std::string& logName) {
  LastImport last;
  std::string text;
  if (!platform::ReadWholeFile("logscan.last", text)) return last;
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      continue;
    }
    if (line.size() < 16 || logName.find(line.substr(0, 16)) == std::string::npos) continue;
    last.known = true;
    last.date = line.size() > 17 ? line.substr(17, 10) : "";
    last.time = line.size() > 28 ? line.substr(28, 8) : "";
    break;
  }
  return last;
}

// How the pass is shared out: this thread and walkers - 1 others walk the
// log and form the rows of every walkers-th stretch, while another thread
// checks the pages and one more writes the files. More checkers or writer
// threads only took turns with these for the processors and the memory.
// With two processors or fewer one walker writes straight to the files.
constexpr unsigned kCheckers = 1;
constexpr unsigned kWriterLanes = 1;

unsigned PlanWalkers() {
  const unsigned processors = platform::UsableProcessors();
  if (processors <= 2) return 1;
  if (processors <= 4) return 2;
  return 3;
}

class Converter {
public:
  Converter(bool raw, OutputNames names)
      : raw_(raw), names_(std::move(names)), walkers_(PlanWalkers()), files_(kWriterLanes) {}
  int Run(std::string_view logText, const LastImport& last);

private:
  int Prepare();
  int Finish(const LogWalker& walk);

  bool raw_;
  OutputNames names_;
  unsigned walkers_;
  // Fed by the event and serial data files, so it outlives them.
  StreamedExports exports_;
  ConverterFiles files_;
};

int Converter::Run(std::string_view logText, const LastImport& last) {
  if (int rc = Prepare()) return rc;
  LogWalker first(raw_, names_, last, files_);
  PageLines lines(logText, walkers_, kCheckers);
  WriteOrder order;
  std::vector<LogWalker> others(walkers_ - 1, first);
  std::vector<std::thread> threads;
  try {
    for (unsigned w = 1; w < walkers_; ++w)
      threads.emplace_back([&, w] {
        pthread_setname_np(pthread_self(), "logcsv-walker");
        others[w - 1].Walk(lines, w, walkers_, order);
      });
  } catch (...) {
    order.GiveUp();
    lines.Stop();
    for (std::thread& thread : threads) thread.join();
    throw;
  }
  first.Walk(lines, 0, walkers_, order);
  for (std::thread& thread : threads) thread.join();
  if (first.Failure()) return first.Failure();
  for (const LogWalker& other : others)
    if (other.Failure()) return other.Failure();
  if (int rc = first.FinishLog()) return rc;
  return Finish(first);
}

int Converter::Prepare() {
  if (platform::FileExists(names_.tempCsv) && !platform::DeleteFileQuiet(names_.tempCsv)) {
    std::printf(">Error: Cannot delete old temporary file\r\n");
    return kExitDeleteTemp;
  }
  ConverterFiles& f = files_;
  if (!f.main.Open(names_.tempCsv, &f.writer)) {
    std::printf(">Error: Cannot write to temporary file\r\n");
    return kExitTempWrite;
  }
  if (!f.event.Open(names_.eventCsv, &f.writer, 1)) {
    std::printf(">Error: Cannot write to temporary event file\r\n");
    return kExitEventWrite;
  }
  if (!f.import.Open(names_.importCsv, &f.writer)) {
    std::printf(">Error: Cannot write to temporary datalog file\r\n");
    return kExitImportWrite;
  }
  if (!f.serial.Open(names_.serialCsv, &f.writer, 1)) {
    std::printf(">Error: Cannot write to temporary refdatalog file\r\n");
    return kExitSerialWrite;
  }
  // The unit exports read these two files' text as it is written, from
  // the header on.
  f.event.TapTo(&exports_.EventTap());
  f.serial.TapTo(&exports_.DataTap());
  std::printf("Processing log\r\n");
  CsvRow header;
  f.main.Write(header.AddSplit(raw_ ? RawMainHeader() : MainHeader()).Finish(0));
  header.Clear();
  f.event.Write(header.AddSplit(EventHeader()).Finish(0));
  header.Clear();
  f.import.Write(header.AddSplit(ImportHeader()).Finish(0));
  header.Clear();
  f.serial.Write(header.AddSplit(SerialHeader()).Finish(0));
  return kExitOk;
}

int Converter::Finish(const LogWalker& walk) {
  if (!files_.main.Close()) {
    std::printf(">Error: Cannot write to temporary file\r\n");
    return kExitTempWrite;
  }
  if (!files_.event.Close()) {
    std::printf(">Error: Cannot write to temporary event file\r\n");
    return kExitEventWrite;
  }
  if (!files_.import.Close()) {
    std::printf(">Error: Cannot write to temporary datalog file\r\n");
    return kExitImportWrite;
  }
  if (!files_.serial.Close()) {
    std::printf(">Error: Cannot write to temporary refdatalog file\r\n");
    return kExitSerialWrite;
  }
  std::fflush(stdout);
  if (int rc = exports_.Finish()) return rc;
  if (!files_.diff.Close()) {
    std::printf(">Error: Cannot create diff file\r\n");
    return kExitDiffCreate;
  }
  if (!files_.errors.Close()) {
    std::printf(">Error: Cannot open error file\r\n");
    return kExitErrorFile;
  }
  if (!walk.AllGood()) std::printf("\r\nErrors encountered\r\n");
  std::printf("\r\nProcessing CSV\r\n");
  if (platform::FileExists(names_.backupCsv) && !platform::DeleteFileQuiet(names_.backupCsv)) {
    std::printf(">Error: Cannot delete old backup log\r\n");
    return kExitDeleteBackup;
  }
  if (platform::FileExists(names_.mainCsv) && !platform::MoveFile(names_.mainCsv, names_.backupCsv)) {
    std::printf(">Error: Cannot backup old master log\r\n");
    return kExitBackup;
  }
  if (!platform::MoveFile(names_.tempCsv, names_.mainCsv)) {
    std::printf(">Error: Cannot rename temporary file\r\n");
    return kExitRenameTemp;
  }
  if (walk.NoMatch()) {
    std::printf(">Warning: Could not find record to match last data in database\r\n");
    std::printf("          No data has been updated\r\n");
    return kExitNoMatch;
  }
  if (!walk.NewData()) std::printf(">Warning: no matching or new data detected\r\n");
  return walk.AllGood() ? kExitOk : kExitLineErrors;
}

void PrintUsage() {
  std::printf(" OSTRANA LABS - Tavix CSV Converter %s\r\n\n", kVersionText);
  std::printf(" Useage:  logcsv filename\r\n\n  where: \r\n          filename = filename of log file to be converted to "
              "CSV \r\n\n");
}

}  // namespace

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
  OutputNames names = BuildOutputNames(logName);
  const LastImport last = ReadLastImport(names.logName);
  FileText logFile;
  if (logName.empty() || !logFile.Open(LogFilePath(logName))) {
    std::printf(">Error: Cannot open file %s\r\n", logName.c_str());
    return kExitLogOpen;
  }
  int rc;
  try {
    Converter converter(raw, std::move(names));
    rc = converter.Run(logFile.View(), last);
  } catch (const std::system_error&) {
    // The conversion's threads could not all be started; every one that
    // was has ended and every file is closed.
    std::printf(">Error: Not enough system resources to convert\r\n");
    rc = kExitTempWrite;
  }
  std::fflush(stdout);
  return rc;
}

}  // namespace logcsv
