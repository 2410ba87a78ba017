#pragma once
// Splitting the event CSV and the serial data CSV by unit. Every unit (and,
// for probe data, every channel) gets one file holding its lines in the
// order of the input. The rows are formed as the input's rows come, from a
// file that is read or from text as it is written (see streamed_exports.h);
// the files are made at the end.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/logcsv/csv_row_feed.h"
#include "tools/logcsv/csv_text.h"

namespace logcsv {

// The header row of both inputs is the first with a field containing this.
constexpr const char* kExportHeaderMark = "Host ";

// Both read a whole file and make its unit files: 0 or the program's exit
// code for the failure, its message printed.
int ExportUnitEvents(const std::string& eventCsv);
int ExportUnitData(const std::string& serialCsv);

// The rows of one unit file, in input order, already as CSV text.
struct UnitFileRows {
  std::string fileName;
  std::string label;
  std::string text;
  // Where a row's boot count goes when the input has none (it counts over
  // the whole export, so it is known only when the files are written).
  std::vector<std::size_t> counterAt;
};

// Unit files in the order their first rows come.
class UnitFileGroups {
public:
  UnitFileRows& For(std::string_view fileName, std::string_view label);
  std::vector<UnitFileRows>& All() { return groups_; }

private:
  std::map<std::string, std::size_t, std::less<>> index_;
  std::vector<UnitFileRows> groups_;
  std::size_t last_ = 0;  // the group found last
};

// One export: takes the input's rows, then makes the files. A failure found
// in the input (a missing column, a bad item) is kept and stops the rows;
// Write reports it instead of making files.
class UnitExport : public CsvRowSink {
public:
  // Creates the files: 0 or the exit code (its message printed).
  virtual int Write() = 0;

protected:
  ~UnitExport() = default;
  void Fail(int rc, std::string message) {
    rc_ = rc;
    message_ = std::move(message);
  }
  int rc_ = 0;
  std::string message_;
  UnitFileGroups groups_;
};

// Events of types 250 and 251 into "UnitEventSets".
class UnitEventExport final : public UnitExport {
public:
  void Columns(const std::vector<std::string_view>& header) override;
  void Row(const std::vector<std::string_view>& fields) override;
  int Write() override;

private:
  int high_ = -1, low_ = -1, date_ = -1, time_ = -1, type_ = -1, subtype_ = -1, event_ = -1, drops_ = -1;
  int online_ = -1, offline_ = -1, arecs_ = -1, tempC_ = -1, rssi_ = -1, rxRssi_ = -1, vbatt_ = -1;
  int battState_ = -1, rxl_ = -1, txl1_ = -1, txl2_ = -1, lat_ = -1, latF_ = -1, boots_ = -1;
  std::string digits_, fileName_, dateTime_;
  CsvRow out_;
};

// Serial data items into "LogDataSets": probe readings per unit and
// channel, other items per unit.
class UnitDataExport final : public UnitExport {
public:
  void Columns(const std::vector<std::string_view>& header) override;
  void Row(const std::vector<std::string_view>& fields) override;
  int Write() override;

private:
  int high_ = -1, low_ = -1, date_ = -1, time_ = -1, type_ = -1, subtype_ = -1, addr_ = -1, size_ = -1;
  int data_ = -1, cardIo_ = -1, control_ = -1, function_ = -1, userHigh_ = -1, userLow_ = -1;
  std::string unit_, fileName_, dateTime_;
  CsvRow out_;
};

}  // namespace logcsv
