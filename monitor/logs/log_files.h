#pragma once
// The log files of one host under the log folder, always as absolute paths:
// nothing here changes the program's current folder.
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace hostlogs {

constexpr const char* kDownloadFolder = "download";
constexpr const char* kBaseName = "TavixHostLog";

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

struct LogPaths {
  std::string folder;  // the log folder
  std::string esn;

  std::string Download() const { return folder + "/" + kDownloadFolder; }
  std::string Master() const { return Download() + "/" + kBaseName + "-" + esn + ".txt"; }
  std::string Temporary() const { return Download() + "/" + kBaseName + "-" + esn + ".tmp"; }
  std::string Backup() const { return Download() + "/" + kBaseName + "-" + esn + ".bak"; }
  // The master relative to the log folder, as the converter is given it.
  std::string MasterRelative() const { return std::string(kDownloadFolder) + "/" + kBaseName + "-" + esn + ".txt"; }
  // The CSV name the parser reads and writes (no folder).
  std::string CsvName() const { return std::string(kBaseName) + "-" + esn + ".csv"; }
  std::string PerRun(const std::tm& local) const;
};

// "Logs extracted from Host <esn> <version> starting at hh:mm:ss on
// yyyy-mm-dd" and CR LF.
std::string HeaderLine(const std::string& unitEsn, const std::string& version, const std::tm& local);

}  // namespace hostlogs
