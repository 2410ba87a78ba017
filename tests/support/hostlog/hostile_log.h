#pragma once
// Host logs a host never writes, for the converter's hard cases: pages of
// records with arbitrary bytes (most with valid checks, so that the records
// are read), every kind of page fault, odd header lines, blank and overlong
// lines, and every kind of line end.
#include <cstdint>
#include <string>

namespace testsupport::hostlog {

struct HostileLogOptions {
  unsigned lines = 200;
  // Serial data items may be longer than the 50 bytes a unit file row holds.
  bool longSerialItems = false;
  // "\r\n", "\r" or "\n" after every line; empty: a mix of these and "\r\r\n".
  std::string lineEnd = "\r\n";
};

std::string HostileLog(uint32_t seed, const HostileLogOptions& options);

}  // namespace testsupport::hostlog
