#pragma once
// Splitting the event CSV and the serial data CSV by unit. Each export reads
// its CSV once, keeps the rows of every unit (and, for probe data, every
// channel) in the order of the input, and then makes each unit's file in
// one go.
#include <string>

namespace logcsv {

// 0 or the program's exit code for the failure, its message printed.
int ExportUnitEvents(const std::string& eventCsv);
int ExportUnitData(const std::string& serialCsv);

}  // namespace logcsv
