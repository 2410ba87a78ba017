// The CREATE statement of a user table with the columns it had when first made
// (schema_creation.h).
#include "configdb/userdb/schema_creation.h"

#include <string>

#include "configdb/userdb/user_schema.h"

namespace configdb {
namespace {

// The first column that a later step added, per table; the columns from it
// on are added by those steps.
struct FirstAddedColumn {
  const char* table;
  const char* column;
};
constexpr FirstAddedColumn kFirstAdded[] = {
    {"Systems", "LastModifyTime"}, {"Host", "PreDef"},           {"BaseUnit", "ParentID"},
    {"IOs", "TemplateID"},         {"RouteCycles", "Optimisation"}, {"DBHistory", "CorvaneVersion"},
};

}  // namespace

CString CreateUserTableAtCreationSql(const char* name) {
  for (const UserTableDef& table : UserTables()) {
    if (CString(table.name) != name) continue;
    std::string columns = table.columns;
    for (const FirstAddedColumn& added : kFirstAdded) {
      if (CString(added.table) != name) continue;
      const std::size_t at = columns.find(std::string(", ") + added.column + " ");
      if (at != std::string::npos) columns.resize(at);
    }
    return CString("CREATE TABLE IF NOT EXISTS ") + table.name + " (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, " +
           columns.c_str() + ")";
  }
  return CString();
}

}  // namespace configdb
