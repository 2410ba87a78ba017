/*
 * Reads one TempHost row into a map from column name to text and answers parameter lookups from
 * it, falling back to the catalogue's default for the bus. Read must come first; when the system
 * and bus have no row, the map stays empty and every lookup falls back. TableColumns and
 * ParseWholeNumber are helpers the model uses as well.
 */
#include "ioconfig/settings/host_row.h"

#include <cerrno>
#include <cstdlib>
#include <climits>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {
namespace {
constexpr unsigned kTrace = 45120;
}

HostRow HostRow::Read(sqlite3* user, int systemId, const std::string& busType) {
  HostRow row;
  configdb::SqlRows rows(user, "SELECT * FROM TempHost WHERE SystemID = " + configdb::IntToStr(systemId) +
                                   " AND BusType = ?",
                         kTrace + 1, {busType});
  // Only the first matching row is read; with none, exists_ stays false.
  if (!rows.Next()) return row;
  row.exists_ = true;
  for (int c = 0; c < rows.ColumnCount(); ++c) {
    // Every value is kept as text, and NULL stays distinct from the empty string.
    row.values_[rows.ColumnName(c).str()] = rows.IsNull(c) ? std::nullopt : std::optional(rows.Text(c).str());
  }
  return row;
}

std::optional<std::string> HostRow::Column(const std::string& name) const {
  const auto it = values_.find(name);
  return it == values_.end() ? std::nullopt : it->second;
}

std::string HostRow::Text(const std::string& param, const BusRange& range) const {
  const std::optional<std::string> stored = Column(param);
  // An empty stored text falls back to the default just as NULL does.
  if (stored && !stored->empty()) return *stored;
  return range.defaultText;
}

int HostRow::Int(const std::string& param, const BusRange& range) const {
  const std::optional<std::string> stored = Column(param);
  const std::optional<int> number = stored ? ParseWholeNumber(*stored) : std::nullopt;
  // A stored -1 counts as unset: "-1" with a present default of 9600 returns 9600.
  if (number && *number != -1) return *number;
  return range.present && !range.defaultText.empty() ? range.defaultValue : -1;
}

std::vector<std::string> TableColumns(sqlite3* db, const std::string& table) {
  std::vector<std::string> names;
  configdb::SqlRows rows(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid", kTrace + 2, {table});
  while (rows.Next()) names.push_back(rows.Text(0).str());
  return names;
}

std::optional<int> ParseWholeNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // A lone sign is no number.
  if (i == text.size()) return std::nullopt;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
  }
  // errno is cleared first so that only this call's overflow is seen; values beyond the int range
  // are rejected as well.
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace ioconfig
