#pragma once
// Splitting the event CSV and the serial data CSV by unit. Each input is
// read once; every unit (and, for probe data, every channel) gets one file
// holding its lines in the order of the input.
#include <string>
#include <vector>

#include "tools/logcsv/background_writer.h"

namespace logcsv {

// Both return 0 or the program's exit code for the failure. With a writer,
// the unit files are written on its thread.
int ExportUnitEvents(const std::string& eventCsv, BackgroundWriter* writer = nullptr);
int ExportUnitData(const std::string& serialCsv, BackgroundWriter* writer = nullptr);

// The rows of one unit file, in input order, already as CSV text.
struct UnitFileRows {
  std::string fileName;
  std::string label;
  std::string text;
  // Where a row's boot count goes when the input has none (it counts over
  // the whole export, so it is known only when the files are written).
  std::vector<std::size_t> counterAt;
};

// The serial data export in its two steps, so that reading the input can
// overlap other work while the files are still made in their usual order.
class UnitDataExport {
public:
  // Reads the serial data CSV and forms every file's rows: 0, or the exit
  // code with its message kept in Message().
  int Read(const std::string& serialCsv);
  const std::string& Message() const { return message_; }
  // Creates the files: 0 or the exit code (its message printed).
  int Write(BackgroundWriter* writer);

private:
  std::vector<UnitFileRows> files_;
  std::string message_;
};

}  // namespace logcsv
