#pragma once
// The working copy's TempHost row of one system and bus, read once, and the
// current value of a parameter: the stored one, or the catalogue's default
// for the bus when the row, the value or its number is missing.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ioconfig/settings/host_catalogue.h"

struct sqlite3;

namespace ioconfig {

class HostRow {
public:
  static HostRow Read(sqlite3* user, int systemId, const std::string& busType);

  bool Exists() const { return exists_; }
  // The column's text; nullopt for NULL and for a column the row lacks.
  std::optional<std::string> Column(const std::string& name) const;

  // The stored text, else the bus default ("" when the bus has no row).
  std::string Text(const std::string& param, const BusRange& range) const;
  // The stored number, else the bus default, else -1. A stored -1, and a
  // stored text that is no whole number, count as missing.
  int Int(const std::string& param, const BusRange& range) const;

private:
  bool exists_ = false;
  std::map<std::string, std::optional<std::string>> values_;
};

// The columns of a table of the connection, in their order (pragma table_info).
std::vector<std::string> TableColumns(sqlite3* db, const std::string& table);
// A whole decimal number (an optional sign, digits only); nullopt otherwise.
std::optional<int> ParseWholeNumber(const std::string& text);

}  // namespace ioconfig
