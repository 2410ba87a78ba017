#pragma once
// A CSV file read whole, with its header row found and columns looked up by
// name, for the exports and the check mode. Rows are parsed when asked for,
// so a large file costs little more memory than its text.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/logcsv/file_text.h"

namespace logcsv {

using CsvFields = std::vector<std::string>;

struct CsvTable {
  FileText file;
  std::vector<std::string> header;
  std::vector<std::size_t> rowStarts;  // the rows after the header

  std::size_t RowCount() const { return rowStarts.size(); }
  // Parses row i into `fields` (whose strings are reused).
  void Row(std::size_t i, CsvFields& fields) const;
  // Column index by exact name; -1 when absent.
  int Column(const std::string& name) const;
  // A field as text (at most 200 characters); "" when the row is short or the
  // column absent.
  std::string Text(const CsvFields& row, int column) const;
  // A field as a number; -1 when the row is short or the column absent.
  int64_t Number(const CsvFields& row, int column) const;
};

// Reads the file; the header is the first row with a field containing
// `headerMark`. False when the file cannot be read.
bool ReadCsvTable(const std::string& path, const std::string& headerMark, CsvTable& table);

}  // namespace logcsv
