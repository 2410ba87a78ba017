#pragma once
// A CSV file read whole, with its header row found and columns looked up by
// name, for the exports and the check mode. The rows after the header are
// visited once, in order; their fields are views into the mapped text, so a
// large file costs no copy of its text and no allocation per field.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/logcsv/csv_text.h"
#include "tools/logcsv/file_text.h"

namespace logcsv {

class CsvTable {
public:
  // Reads the file; the header is the first row with a field containing
  // `headerMark`. False when the file cannot be read.
  bool Open(const std::string& path, const std::string& headerMark);
  const std::vector<std::string>& Header() const { return header_; }
  // Column index by exact name; -1 when absent.
  int Column(const std::string& name) const;

  // Moves to the next row after the header; false after the last.
  bool NextRow();
  // A field of the current row as text (at most 200 characters); "" when the
  // row is short or the column absent.
  std::string_view Text(int column) const;
  // A field of the current row as a number; -1 when the row is short or the
  // column absent.
  int64_t Number(int column) const;

private:
  FileText file_;
  CsvReader reader_{std::string_view()};
  std::vector<std::string> header_;
  std::vector<std::string_view> row_;
};

}  // namespace logcsv
