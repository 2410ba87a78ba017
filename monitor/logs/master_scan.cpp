/*
 * Finds the last valid page line near the end of a master file. FindLastMasterPage seeks to where
 * MasterScanStart puts the tail, splits the rest at CR, and keeps the page number and text of the
 * last line that passes IsValidMasterLine. Negative page values report a failed seek or size
 * check.
 */
#include "monitor/logs/master_scan.h"

#include <cstdio>
#include <memory>

#include "monitor/logs/log_replies.h"

namespace hostlogs {
namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

// A file under 4096 bytes is scanned whole.
long MasterScanStart(long length) { return length < 4096 ? 0 : length - kMasterTail; }

MasterScan FindLastMasterPage(const std::string& masterPath) {
  MasterScan scan;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(masterPath.c_str(), "rb"));
  if (!file) return scan;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) {
    scan.page = -31;
    return scan;
  }
  long length = std::ftell(file.get());
  if (length < 0) {
    scan.page = -31;
    return scan;
  }
  if (length == 0) return scan;
  long start = MasterScanStart(length);
  if (std::fseek(file.get(), start, SEEK_SET) != 0) {
    // A failed seek to the start and a failed seek to the tail give different codes.
    scan.page = start == 0 ? -33 : -32;
    return scan;
  }
  std::string line;
  auto finish = [&] {
    if (line.find('=') == 4 && IsValidMasterLine(line)) {
      scan.page = LeadingPageNumber(line);
      scan.lastValidLine = line;
    }
    line.clear();
  };
  for (int c; (c = std::fgetc(file.get())) != EOF;) {
    // LF is dropped and CR ends a line, so both CR LF and a lone CR split lines.
    if (c == '\n') continue;
    if (c == '\r') {
      finish();
      continue;
    }
    // A longer line cannot be a page line; the rest of it is not kept.
    if (line.size() < kMasterLineMax) line.push_back(static_cast<char>(c));
  }
  // A last line without a CR is checked too. A partial first line after a mid-file seek is shorter
  // than a page line, so it fails validation.
  finish();
  return scan;
}

}  // namespace hostlogs
