// Fuzz target of the check mode: the input is the CSV file it reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/tools/logcsv/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const logcsv_fuzz::InEmptyScratchFolder scratch;
  logcsv_fuzz::WriteInput("in.csv", std::string(reinterpret_cast<const char*>(data), size));
  if (logcsv::RunLogCsv({"-check", "in.csv"}) != logcsv::kExitOk) std::abort();
  return 0;
}
