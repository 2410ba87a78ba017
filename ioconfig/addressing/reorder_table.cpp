#include "ioconfig/addressing/reorder_table.h"

#include <sqlite3.h>

#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 61100;

CString QuoteIdentifier(const char* name) {
  CString quoted = name;
  quoted.Replace("\"", "\"\"");
  return "\"" + quoted + "\"";
}

struct TableShape {
  CString create;    // the columns of the new table
  CString copyList;  // every column but ID
};

// The columns of the table as a statement over it shows them; false when it
// cannot be prepared (the table does not exist).
bool ReadShape(sqlite3* db, const CString& table, TableShape& shape) {
  sqlite3_stmt* stmt = nullptr;
  if (configdb::SqlPrepare(db, "SELECT * FROM " + table, -1, kTrace + 1, &stmt, nullptr, configdb::kKindRowPrepare) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  const int columns = sqlite3_column_count(stmt);
  for (int i = 0; i < columns; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    const char* type = sqlite3_column_decltype(stmt, i);
    if (i > 0) shape.create += ", ";
    shape.create += QuoteIdentifier(name) + " " + (type ? type : "");
    if (CString(name) == "ID") {
      shape.create += " PRIMARY KEY AUTOINCREMENT NOT NULL";
    } else {
      if (!shape.copyList.IsEmpty()) shape.copyList += ", ";
      shape.copyList += QuoteIdentifier(name);
    }
  }
  sqlite3_finalize(stmt);
  return !shape.copyList.IsEmpty();
}

}  // namespace

int ReorderTable(sqlite3* db, const CString& table, const CString& order) {
  if (!IsTableName(table)) return 1;
  TableShape shape;
  if (!ReadShape(db, table, shape)) return 1;
  // The new table is made beside the old one, in the same database: an
  // unqualified name could otherwise reach a table of an attached one.
  const int dot = table.Find('.');
  const CString schema = dot < 0 ? CString("main") : table.Left(dot);
  const CString name = dot < 0 ? table : table.Mid(dot + 1);
  const CString fresh = schema + ".Temp" + name;

  configdb::NestedTransaction change(db, {kTrace + 2, kTrace + 3, kTrace + 4, kTrace + 5});
  if (!change.Began()) return 1;
  const CString statements[] = {
      "DROP TABLE IF EXISTS " + fresh,
      "CREATE TABLE " + fresh + " (" + shape.create + ")",
      "INSERT INTO " + fresh + " (" + shape.copyList + ") SELECT " + shape.copyList + " FROM " + schema + "." + name +
          " ORDER BY " + order,
      "DROP TABLE " + schema + "." + name,
      "ALTER TABLE " + fresh + " RENAME TO " + name,
  };
  for (const CString& sql : statements) {
    if (configdb::SqlExec(db, sql, kTrace + 6) != 0) {
      change.Rollback();
      return 1;
    }
  }
  return change.Commit();
}

}  // namespace ioconfig
