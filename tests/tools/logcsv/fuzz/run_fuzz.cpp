// Fuzz target of the whole conversion: the input is the log file itself
// (header lines, page lines, anything), converted in normal and raw mode.
#include <cstdint>
#include <string>

#include "tests/tools/logcsv/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string log(reinterpret_cast<const char*>(data), size);
  for (const bool raw : {false, true}) {
    const logcsv_fuzz::InEmptyScratchFolder scratch;
    logcsv_fuzz::WriteInput(logcsv_fuzz::kLogName, log);
    if (raw) logcsv_fuzz::CheckConversion(logcsv::RunLogCsv({"-raw", logcsv_fuzz::kLogName}));
    else logcsv_fuzz::CheckConversion(logcsv::RunLogCsv({logcsv_fuzz::kLogName}));
  }
  return 0;
}
