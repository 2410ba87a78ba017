#pragma once
// The master file's last valid page line. Only the file's tail is read, so
// the scan costs the same for a master of years as for one of a day.
#include <cstdint>
#include <string>

namespace hostlogs {

constexpr long kMasterTail = 4000;
constexpr std::size_t kMasterLineMax = 2047;

struct MasterScan {
  // Page number of the last valid line; -1 when the file is missing, empty
  // or holds none; -31, -32 or -33 when seeking to its end, to its tail or
  // to its start failed.
  int page = -1;
  std::string lastValidLine;
};

// Where the scan of a file of that length starts.
long MasterScanStart(long length);
MasterScan FindLastMasterPage(const std::string& masterPath);

}  // namespace hostlogs
