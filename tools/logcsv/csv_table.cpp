#include "tools/logcsv/csv_table.h"

#include "platform/files.h"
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

std::string CsvTable::Text(const std::vector<std::string>& row, int column) const {
  if (column < 0 || static_cast<std::size_t>(column) >= row.size()) return "";
  return row[column].substr(0, kMaxFieldText);
}

int64_t CsvTable::Number(const std::vector<std::string>& row, int column) const {
  if (column < 0 || static_cast<std::size_t>(column) >= row.size()) return -1;
  return LeadingNumber(row[column]);
}

bool ReadCsvTable(const std::string& path, const std::string& headerMark, CsvTable& table) {
  std::string text;
  if (!platform::ReadWholeFile(path, text)) return false;
  CsvReader reader(text);
  std::vector<std::string> fields;
  bool haveHeader = false;
  while (reader.Next(fields)) {
    if (!haveHeader) {
      for (const std::string& field : fields) {
        if (field.find(headerMark) != std::string::npos) {
          haveHeader = true;
          table.header = fields;
          break;
        }
      }
      continue;
    }
    table.rows.push_back(fields);
  }
  return true;
}

}  // namespace logcsv
