// Fuzz target of the records: every 522 bytes of the input become the
// records of a page with valid checks, after a run header, so that each
// record is decoded and turned into rows. The first byte chooses raw mode.
#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/support/hostlog/log_generator.h"
#include "tests/tools/logcsv/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool raw = data[0] & 1;
  std::string log = "Logs extracted from Host 0769000000000042 v3 starting at 14:30:00 on 2024-05-17\r\n";
  unsigned page = 1;
  for (std::size_t at = 1; at < size; at += 522) {
    uint8_t records[522];
    std::fill(records, records + sizeof records, 0xFF);
    std::copy(data + at, data + std::min(size, at + sizeof records), records);
    log += testsupport::hostlog::PageLine(page++, records) + "\r\n";
  }
  const logcsv_fuzz::InEmptyScratchFolder scratch;
  logcsv_fuzz::WriteInput(logcsv_fuzz::kLogName, log);
  if (raw) logcsv_fuzz::CheckConversion(logcsv::RunLogCsv({"-raw", logcsv_fuzz::kLogName}));
  else logcsv_fuzz::CheckConversion(logcsv::RunLogCsv({logcsv_fuzz::kLogName}));
  return 0;
}
