#pragma once
// Column headers of every CSV file the converter writes. Where a row can
// carry a varying number of trailing items (alarm data, bytes of a serial
// item), the header names a column for each place the format can fill, so
// that every row of a file has the header's column count.
#include <string>

namespace logcsv {

std::string MainHeader();
std::string RawMainHeader();
std::string EventHeader();
std::string SerialHeader();
std::string ImportHeader();
std::string UnitEventHeader();
std::string ProbeDataHeader();
std::string SerialDataHeader();

constexpr int kMainColumns = 23;
constexpr int kRawMainColumns = 47;
constexpr int kEventColumns = 67;
constexpr int kSerialColumns = 26;
constexpr int kImportColumns = 11;
constexpr int kUnitEventColumns = 16;
constexpr int kProbeDataColumns = 23;
constexpr int kSerialDataColumns = 58;
constexpr int kMaxSerialItemBytes = 50;

}  // namespace logcsv
