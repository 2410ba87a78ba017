/*
 * Deletes systems by name from the working copy within one nested transaction. For each name that
 * is found, the system's unit settings go first, then its rows in each table keyed by system.
 * Afterwards a single sweep removes rows left without a parent from the dependent tables. Any
 * failure stops the loop, rolls the change back and reports the count; otherwise the function
 * returns the result of the commit.
 */
#include "ioconfig/jobs/system_delete.h"

#include "configdb/statements/nested_transaction.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_repairs.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 11170;

using configdb::IntToStr;

}  // namespace

int DeleteSystemByName(sqlite3* db, sqlite3* catalogue, const CString& name) {
  return DeleteSystemsByName(db, catalogue, {name});
}

int DeleteSystemsByName(sqlite3* db, sqlite3* catalogue, const std::vector<CString>& names) {
  configdb::NestedTransaction change(db, {kTrace + 7, kTrace + 8, kTrace + 9, kTrace + 10});
  // A change that could not begin counts as one failure and deletes nothing.
  if (!change.Began()) return 1;
  int errors = 0;
  for (const CString& name : names) {
    const int systemId = configdb::GetSystemId(db, name);
    // An unknown name is skipped without counting an error.
    if (systemId == 0) continue;
    const CString id = IntToStr(systemId);
    // The unit settings first, while the units still name the system.
    errors += configdb::SqlExec(
        db, "DELETE FROM TempUnitSetting WHERE UnitID IN (SELECT UnitID FROM TempBaseUnit WHERE SystemID=" + id + ")",
        kTrace + 15);
    for (const char* table : {"TempSystems", "TempHost", "TempRouteCycles", "TempBaseUnit", "TempRadioSetting",
                              "TempTemplates", "TempW2SHost"}) {
      errors += configdb::SqlExec(db, CString("DELETE FROM ") + table + " WHERE SystemID=" + id, kTrace + 11);
    }
    // Stops at the first system whose delete failed; the remaining names are not tried.
    if (errors != 0) break;
  }
  // The orphan sweep runs once for all names, after the system-keyed deletes, so that cards and
  // template parameters whose units or templates were just removed are found.
  if (errors == 0) {
    errors += configdb::SqlExec(db, "DELETE FROM TempAutomap WHERE SystemID NOT IN (SELECT SystemID FROM TempSystems)",
                                kTrace + 12);
    errors += configdb::SqlExec(
        db, "DELETE FROM TempTemplateParams WHERE TemplateID NOT IN (SELECT TemplateID FROM TempTemplates)", kTrace + 13);
    errors += configdb::SqlExec(db, "DELETE FROM TempCards WHERE UnitID NOT IN (SELECT UnitID FROM TempBaseUnit)",
                                kTrace + 14);
    configdb::DeleteOrphanIOs(db);
    configdb::DeleteOrphanRows(db, catalogue);
  }
  if (errors != 0) {
    change.Rollback();
    configdb::ReportError("Errors occurred, no changes commited to database. ", errors, __FILE__, __LINE__);
    return errors;
  }
  return change.Commit();
}

}  // namespace ioconfig
