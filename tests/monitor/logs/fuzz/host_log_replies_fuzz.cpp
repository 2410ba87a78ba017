// Every reader of what a host says about its log, and the master scan, on
// arbitrary bytes: none may read out of bounds or accept what breaks its rule.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "monitor/logs/log_config.h"
#include "monitor/logs/log_list_text.h"
#include "monitor/logs/log_replies.h"
#include "monitor/logs/master_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto info = hostlogs::ParseLogInfo(text)) {
    if (info->pageCount == 0 || info->pageCount > 4095) std::abort();
    if (info->lastPage < 0 || static_cast<unsigned>(info->lastPage) >= info->pageCount) std::abort();
  }
  if (auto esn = hostlogs::ParseHostEsn(text)) {
    if (esn->size() != 16) std::abort();
    for (char c : *esn)
      if (c < '0' || c > '9') std::abort();
  }
  int page = hostlogs::ParseLogPageNumber(text);
  if (page > 4095) std::abort();
  std::string digits;
  if (hostlogs::TakeDataLine(text, digits) && digits.size() != 32) std::abort();
  if (hostlogs::IsValidMasterLine(text) && text.size() != hostlogs::kPageLineLength) std::abort();
  (void)hostlogs::IsValidListStamp(text);
  const std::string floats = hostlogs::FloatWordsToText(text);
  if (!floats.empty() && floats.back() != ',') std::abort();
  (void)hostlogs::DigitalListLine(text);
  hostlogs::LogConfigEntry entry;
  if (hostlogs::ParseLogConfigLine(text, entry) &&
      (entry.slot < 0 || entry.slot > 15 || entry.unit < 1 || entry.unit > 255 || entry.minutes > 255))
    std::abort();
  // The same bytes as a master file.
  char path[] = "/tmp/host_log_fuzz_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
  }
  close(fd);
  hostlogs::MasterScan scan = hostlogs::FindLastMasterPage(path);
  if (scan.page >= 0 && !hostlogs::IsValidMasterLine(scan.lastValidLine)) std::abort();
  unlink(path);
  return 0;
}
