#include "tools/logcsv/csv_table.h"

#include "tools/logcsv/file_text.h"
#include "tools/logcsv/csv_text.h"

namespace logcsv {

namespace {
constexpr std::size_t kMaxFieldText = 200;
}

int CsvTable::Column(const std::string& name) const {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int>(i);
  return -1;
}

std::string CsvTable::Text(const CsvFields& row, int column) const {
  if (column < 0 || static_cast<std::size_t>(column) >= row.size()) return "";
  return row[column].substr(0, kMaxFieldText);
}

int64_t CsvTable::Number(const CsvFields& row, int column) const {
  if (column < 0 || static_cast<std::size_t>(column) >= row.size()) return -1;
  return LeadingNumber(row[column]);
}

void CsvTable::Row(std::size_t i, CsvFields& fields) const {
  CsvReader reader(file.View(), rowStarts[i]);
  reader.Next(fields);
}

bool ReadCsvTable(const std::string& path, const std::string& headerMark, CsvTable& table) {
  if (!table.file.Open(path)) return false;
  CsvReader reader(table.file.View());
  CsvFields fields;
  bool haveHeader = false;
  while (true) {
    const std::size_t start = reader.Position();
    if (!reader.Next(fields)) break;
    if (haveHeader) {
      table.rowStarts.push_back(start);
      continue;
    }
    for (const std::string& field : fields) {
      if (field.find(headerMark) != std::string::npos) {
        haveHeader = true;
        table.header = fields;
        break;
      }
    }
  }
  return true;
}

}  // namespace logcsv
