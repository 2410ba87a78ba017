#pragma once
// Splitting the event CSV and the serial data CSV by unit. Each input is
// read once; every unit (and, for probe data, every channel) gets one file
// holding its lines in the order of the input.
#include <string>

#include "tools/logcsv/background_writer.h"

namespace logcsv {

// Both return 0 or the program's exit code for the failure. With a writer,
// the unit files are written on its thread.
int ExportUnitEvents(const std::string& eventCsv, BackgroundWriter* writer = nullptr);
int ExportUnitData(const std::string& serialCsv, BackgroundWriter* writer = nullptr);

}  // namespace logcsv
