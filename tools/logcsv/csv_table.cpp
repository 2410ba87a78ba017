/*
 * Reads a file's whole text through FileText and scans it with CsvReader up to the header row.
 * NextRow then moves through the later rows, and Text and Number read fields of the current row.
 */
#include "tools/logcsv/csv_table.h"

namespace logcsv {

namespace {
constexpr std::size_t kMaxFieldText = 200;
}

int CsvTable::Column(const std::string& name) const {
  for (std::size_t i = 0; i < header_.size(); ++i)
    if (header_[i] == name) return static_cast<int>(i);
  return -1;
}

std::string_view CsvTable::Text(int column) const {
  if (column < 0 || static_cast<std::size_t>(column) >= row_.size()) return {};
  return row_[column].substr(0, kMaxFieldText);
}

int64_t CsvTable::Number(int column) const {
  if (column < 0 || static_cast<std::size_t>(column) >= row_.size()) return -1;
  return LeadingNumber(row_[column]);
}

bool CsvTable::NextRow() { return reader_.Next(row_); }

bool CsvTable::Open(const std::string& path, const std::string& headerMark) {
  header_.clear();
  row_.clear();
  if (!file_.Open(path)) return false;
  reader_ = CsvReader(file_.View());
  while (reader_.Next(row_)) {
    for (std::string_view field : row_) {
      if (field.find(headerMark) != std::string_view::npos) {
        // The header is copied into strings because row views may point into the reader's own
        // copies, which its next Next call clears.
        header_.assign(row_.begin(), row_.end());
        row_.clear();
        return true;
      }
    }
  }
  // With no header row the header stays empty and the reader is at the end, so NextRow returns
  // false at once.
  return true;
}

}  // namespace logcsv
