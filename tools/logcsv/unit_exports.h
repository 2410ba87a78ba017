#pragma once
// Splitting the event CSV and the serial data CSV by unit. Each input is
// read once; every unit (and, for probe data, every channel) gets one file
// holding its lines in the order of the input.
#include <string>

namespace logcsv {

// Both return 0 or the program's exit code for the failure.
int ExportUnitEvents(const std::string& eventCsv);
int ExportUnitData(const std::string& serialCsv);

}  // namespace logcsv
