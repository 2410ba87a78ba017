/*
 * Builds every output name from the log file's name. The main CSV name is "Ref" plus the name with
 * its .txt turned into .csv; the temp, backup, event, import, serial and error names are formed
 * from that main name, while the diff name comes from the log name itself.
 */
#include "tools/logcsv/output_names.h"

namespace logcsv {

namespace {

bool ReplaceFirst(std::string& text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  if (at == std::string::npos) return false;
  text.replace(at, what.size(), with);
  return true;
}

std::string WithCsvExtension(std::string name) {
  // Only the first ".txt" is replaced, wherever it stands; a name without one gets ".csv"
  // appended, so "log1.txt" and "log1" both give "log1.csv".
  if (!ReplaceFirst(name, ".txt", ".csv")) name += ".csv";
  return name;
}

std::string Tail(const std::string& text, std::size_t from) { return from < text.size() ? text.substr(from) : ""; }

}  // namespace

OutputNames BuildOutputNames(const std::string& logFileName) {
  OutputNames n;
  n.logName = logFileName;
  // The 9-character download prefix is dropped with either separator.
  if (n.logName.rfind("download\\", 0) == 0 || n.logName.rfind("download/", 0) == 0) n.logName.erase(0, 9);
  std::string base = n.logName;
  ReplaceFirst(base, "tavixhostlog", "TavixHostLog");
  n.mainCsv = "Ref" + WithCsvExtension(base);
  n.tempCsv = n.mainCsv;
  ReplaceFirst(n.tempCsv, ".csv", ".tmp");
  n.backupCsv = n.mainCsv;
  ReplaceFirst(n.backupCsv, ".csv", ".bak");
  // Tail from 3 drops the "Ref" prefix; from 12 it drops "Ref" and the next nine characters, and a
  // shorter name leaves only the new prefix.
  n.eventCsv = "Event" + Tail(n.mainCsv, 3);
  n.importCsv = "TavixHostData" + Tail(n.mainCsv, 12);
  n.serialCsv = "RefTavixHostData" + Tail(n.mainCsv, 12);
  n.diffCsv = "Diff" + WithCsvExtension(n.logName);
  n.errorFile = n.mainCsv;
  ReplaceFirst(n.errorFile, ".csv", "_errors.txt");
  return n;
}

std::string LogFilePath(const std::string& logFileName) {
  std::string path = logFileName;
  if (path.rfind("download\\", 0) == 0) path[8] = '/';
  return path;
}

}  // namespace logcsv
