// Working-copy tables: copying to and from Temp tables and renaming them.
#include "configdb/workingcopy/temp_tables.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"

namespace configdb {

std::atomic<unsigned> CopyStepMarker{0};

namespace {

struct ColumnList {
  std::string definitions;  // "name type, ..." with the ID key clause
  std::string names;        // every column but ID, ", "-separated
};

// Reads the columns of `table` from a statement that is prepared only to
// learn them. False when the statement cannot be prepared.
bool ReadColumns(sqlite3* db, const char* table, unsigned trace, ColumnList& out) {
  const std::string sql = std::string("SELECT * FROM ") + table;
  sqlite3_stmt* stmt = nullptr;
  if (SqlPrepare(db, sql.c_str(), -1, trace, &stmt, nullptr, kKindRowPrepare) != SQLITE_OK || !stmt) {
    sqlite3_finalize(stmt);
    return false;
  }
  const int count = sqlite3_column_count(stmt);
  for (int i = 0; i < count; ++i) {
    const std::string name = sqlite3_column_name(stmt, i) ? sqlite3_column_name(stmt, i) : "";
    const char* declared = sqlite3_column_decltype(stmt, i);
    if (!out.definitions.empty()) out.definitions += ", ";
    out.definitions += name + " " + (declared ? declared : "");
    if (name == "ID") {
      out.definitions += " PRIMARY KEY AUTOINCREMENT NOT NULL";
    } else {
      if (!out.names.empty()) out.names += ", ";
      out.names += name;
    }
  }
  sqlite3_finalize(stmt);
  return true;
}

// An identifier read from the file itself, quoted for SQL.
std::string QuotedName(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Drops the indexes made on `table`; those SQLite makes for a constraint
// have no SQL, cannot be dropped and belong to the table's own schema.
int DropIndexesOn(sqlite3* db, const std::string& table) {
  std::vector<std::string> indexes;
  {
    SqlRows rows(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = ?", 10321,
                 {CString(table)});
    while (rows.Next()) indexes.push_back(rows.Text(0).str());
  }
  int failures = 0;
  for (const std::string& index : indexes) failures += SqlExec(db, ("DROP INDEX " + QuotedName(index)).c_str(), 10322);
  return failures;
}

}  // namespace

int CopyTableToTemp(sqlite3* source, sqlite3* destination, const char* table, bool copyRows) {
  const std::string name = table ? table : "";
  // Inside a caller's transaction the copy is a savepoint of it: a failure
  // still undoes this table alone, and the caller writes once for many.
  NestedTransaction transaction(destination, {10300, 10305, 10306, 10307});

  unsigned failedStep = 0;
  ColumnList columns;
  if (!ReadColumns(source, name.c_str(), kTraceCopyColumns, columns)) {
    failedStep = kTraceCopyColumns;
  } else {
    const std::string create = "CREATE TABLE IF NOT EXISTS Temp" + name + " (" + columns.definitions + ")";
    if (SqlExec(destination, create.c_str(), kTraceCopyCreate) != 0) {
      failedStep = kTraceCopyCreate;
    } else if (SqlExec(destination, ("DELETE FROM Temp" + name).c_str(), kTraceCopyDelete) != 0) {
      failedStep = kTraceCopyDelete;
    } else if (copyRows) {
      const std::string insert = "INSERT INTO Temp" + name + "(" + columns.names + ") SELECT " + columns.names +
                                 " FROM " + name;
      if (SqlExec(destination, insert.c_str(), kTraceCopyInsert) != 0) failedStep = kTraceCopyInsert;
    }
  }

  int result = 0;
  if (failedStep != 0) {
    transaction.Rollback();
    char message[512];
    std::snprintf(message, sizeof message, "Errors occurred [%s:%u], no changes commited to database.", name.c_str(),
                  CopyStepMarker.load());
    ReportError(message, static_cast<int>(failedStep), __FILE__, __LINE__);
    result = 1;
  } else {
    // A commit that fails is undone: nothing half-copied stays and the
    // connection stays usable.
    result = transaction.Commit();
  }
  CopyStepMarker += 10;
  return result;
}

int CopyTempToTable(sqlite3* db, const char* table) {
  const std::string name = table ? table : "";
  ColumnList columns;
  if (!ReadColumns(db, name.c_str(), 10310, columns)) return 1;
  int result = SqlExec(db, ("DELETE FROM " + name).c_str(), 10311);
  if (result == 0) {
    const std::string insert =
        "INSERT INTO " + name + "(" + columns.names + ") SELECT " + columns.names + " FROM Temp" + name;
    result = SqlExec(db, insert.c_str(), 10312);
  }
  return result;
}

int RenameTempTables(sqlite3* db) {
  static const char* const kRenames[][2] = {
      {"TempSystems", "Systems"},
      {"TempBaseUnit", "Baseunit"},
      {"TempCards", "Cards"},
      {"TempIOs", "IOs"},
      {"TempIOParams", "IOParams"},
      {"TempHost", "Host"},
      {"TempRadioSetting", "RadioSetting"},
      {"TempUnitSetting", "UnitSetting"},
      {"TempDBHistory", "DBHistory"},
      {"TempELGALCards", "ELGALCards"},
      {"TempELGALMap", "ELGALMap"},
      {"TempMODBUSMap", "MODBUSMap"},
      {"TempIVC_64Map", "IVC_64Map"},
      {"TempIVC_MUXMap", "IVC_MUXMap"},
      {"TempIVC_PROMap", "IVC_PROMap"},
      {"TempParallel_ControllerMap", "Parallel_ControllerMap"},
      {"TempPlayback", "Playback"},
      {"TempRouteCycles", "RouteCycles"},
      {"TempW2SHost", "W2SHost"},
      {"TempAutomap", "Automap"},
      {"TempMODBUSDirectMap", "MODBUSDirectMap"},
      {"TempELGALDirectMap", "ELGALDirectMap"},
      {"TempIVC_64DirectMap", "IVC_64DirectMap"},
      {"TempIVC_MUXDirectMap", "IVC_MUXDirectMap"},
      {"TempIVC_PRODirectMap", "IVC_PRODirectMap"},
      {"TempParallel_ControllerDirectMap", "Parallel_ControllerDirectMap"},
      {"TempDirectMapping", "DirectMapping"},
      {"TempTemplates", "Templates"},
      {"TempTemplateParams", "TemplateParams"},
  };
  int failures = 0;
  for (const auto& rename : kRenames) {
    // An index made on a working copy would follow its table to the
    // permanent name: the exported file keeps the schema of a user database,
    // so those go first.
    failures += DropIndexesOn(db, rename[0]);
    const std::string sql = std::string("ALTER TABLE ") + rename[0] + " RENAME TO " + rename[1];
    failures += SqlExec(db, sql.c_str(), 10320);
  }
  return failures;
}

int DropWorkingCopyIndexes(sqlite3* db) {
  // A working copy is named "Temp" + the name of a table of the file; a
  // permanent table whose own name begins so (Templates) is not one.
  std::vector<std::string> tables;
  {
    SqlRows rows(db,
                 "SELECT w.name FROM sqlite_master AS w WHERE w.type = 'table' AND EXISTS (SELECT 1 FROM "
                 "sqlite_master AS t WHERE t.type = 'table' AND 'Temp' || t.name = w.name)",
                 10323);
    while (rows.Next()) tables.push_back(rows.Text(0).str());
  }
  int failures = 0;
  for (const std::string& table : tables) failures += DropIndexesOn(db, table);
  return failures;
}

int CopyExtraTablesToTemp(sqlite3* db) {
  CopyStepMarker = 4;
  int failures = 0;
  for (const char* table : {"RadioSetting", "DBHistory", "ELGALCards", "ELGALMap", "MODBUSMap", "IVC_64Map",
                            "IVC_PROMap", "IVC_MUXMap", "Parallel_ControllerMap"}) {
    failures += CopyTableToTemp(db, db, table, true);
  }
  return failures;
}

}  // namespace configdb
