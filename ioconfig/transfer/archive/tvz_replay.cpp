// The replay of an archive's text. An archive is outside input: its text
// runs only in the shapes the writer makes, each line prepared as exactly
// one statement that the authorizer lets create or fill one of the system's
// tables and nothing else.
#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "ioconfig/transfer/archive/tvz_format.h"
#include "platform/files.h"

namespace ioconfig {
namespace {

bool EqualsNoCase(const char* a, const std::string& b) {
  if (std::strlen(a) != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

bool IsArchiveTable(const char* name) {
  if (name == nullptr) return false;
  for (const char* table : kTvzTables) {
    if (EqualsNoCase(table, name)) return true;
  }
  return false;
}

// AUTOINCREMENT keeps its counter in sqlite_sequence; a new table is
// recorded in the schema table.
bool IsSchemaTable(const char* name) {
  return name != nullptr && (std::strcmp(name, "sqlite_master") == 0 || std::strcmp(name, "sqlite_sequence") == 0);
}

int Authorize(void* /*user*/, int action, const char* a, const char* b, const char* database, const char* /*view*/) {
  if (database != nullptr && std::strcmp(database, "main") != 0) return SQLITE_DENY;
  switch (action) {
    case SQLITE_TRANSACTION:
      return SQLITE_OK;
    case SQLITE_PRAGMA:
      return a != nullptr && std::strcmp(a, "foreign_keys") == 0 && b != nullptr ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_CREATE_TABLE:
      return IsArchiveTable(a) || IsSchemaTable(a) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_READ:
      return IsArchiveTable(a) || IsSchemaTable(a) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
      return b != nullptr && std::strcmp(b, "char") == 0 ? SQLITE_OK : SQLITE_DENY;
    default:
      return SQLITE_DENY;
  }
}

bool StartsWithNoCase(const std::string& line, const std::string& head) {
  return line.size() >= head.size() && EqualsNoCase(head.c_str(), line.substr(0, head.size()));
}

// CREATE TABLE <name> or "<name>", then a blank or "(".
bool IsCreateLine(const std::string& line) {
  const std::string head = "CREATE TABLE ";
  if (!StartsWithNoCase(line, head)) return false;
  std::size_t at = head.size();
  const bool quoted = at < line.size() && line[at] == '"';
  if (quoted) ++at;
  for (const char* table : kTvzTables) {
    const std::size_t length = std::strlen(table);
    if (line.size() < at + length || !EqualsNoCase(table, line.substr(at, length))) continue;
    std::size_t end = at + length;
    if (quoted) {
      if (end >= line.size() || line[end] != '"') continue;
      ++end;
    }
    if (end < line.size() && (line[end] == ' ' || line[end] == '(')) return true;
  }
  return false;
}

bool IsInsertLine(const std::string& line) {
  for (const char* table : kTvzTables) {
    if (StartsWithNoCase(line, std::string("INSERT INTO ") + table + " VALUES(")) return true;
  }
  return false;
}

// The lines of the text without their trailing ";", CR and LF; a last line
// left empty by the final line break is dropped.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == ';' || line.back() == '\r' || line.back() == '\n')) line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool ShapesAreTheWriters(const std::vector<std::string>& lines) {
  if (lines.size() < 4) return false;
  if (lines[1] != "PRAGMA foreign_keys=OFF" || lines[2] != "BEGIN TRANSACTION" || lines.back() != "COMMIT") return false;
  for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
    if (!IsCreateLine(lines[i]) && !IsInsertLine(lines[i])) return false;
  }
  return true;
}

// One statement, all of it used, run to its end.
bool RunOne(sqlite3* db, const std::string& line) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, line.c_str(), static_cast<int>(line.size()), &stmt, &tail) != SQLITE_OK || stmt == nullptr) {
    sqlite3_finalize(stmt);
    return false;
  }
  bool whole = true;
  for (const char* p = tail; p != nullptr && p < line.c_str() + line.size(); ++p) {
    if (*p != ' ' && *p != '\t') whole = false;
  }
  const int step = whole ? sqlite3_step(stmt) : SQLITE_MISUSE;
  sqlite3_finalize(stmt);
  return whole && step == SQLITE_DONE;
}

}  // namespace

int ReplayTvzText(const std::string& text, const std::string& dbPath) {
  const std::vector<std::string> lines = Lines(text);
  if (!ShapesAreTheWriters(lines)) return kTvzBadData;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return kTvzRecoverDb;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_set_authorizer(db, Authorize, nullptr);
  bool ok = true;
  for (std::size_t i = 1; ok && i < lines.size(); ++i) ok = RunOne(db, lines[i]);
  sqlite3_set_authorizer(db, nullptr, nullptr);
  if (!ok && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (!ok) {
    platform::DeleteFileQuiet(dbPath);
    return kTvzBadData;
  }
  return kTvzOk;
}

}  // namespace ioconfig
