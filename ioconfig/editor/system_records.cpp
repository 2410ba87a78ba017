/*
 * Maintains system rows in the working copy: it undoes automatic renames, marks one system active,
 * deletes systems with every row tied to them, and removes leftover files from a folder. Deletion
 * runs inside one nested transaction. Each named system's rows are deleted first, then the rows
 * those deletes orphaned, and any nonzero SQL error count rolls the whole batch back. Each
 * statement passes its own trace number, kTrace plus a fixed offset.
 */
#include "ioconfig/editor/system_records.h"

#include <vector>

#include "configdb/nested_transaction.h"
#include "configdb/physical_ios.h"
#include "configdb/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/user_repairs.h"
#include "ioconfig/editor/systems_list.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 11100;

using configdb::IntToStr;

}  // namespace

// Works on "TempSystems" or "Systems" depending on inTemp. Every parked name is collected and the
// query is closed before any rename, so the updates never run under an open select on the same
// table.
void RestoreAutoRenamedSystems(sqlite3* db, bool inTemp, const DeleteSystemFn& deleteSystem) {
  const CString table = CString(inTemp ? "Temp" : "") + "Systems";
  struct Parked {
    CString name;
    int systemId;
  };
  std::vector<Parked> parked;
  {
    configdb::SqlRows rows(db, "SELECT SystemName, SystemID FROM " + table + " WHERE SystemName LIKE ?", kTrace + 1,
                           {CString("%") + kAutoRenamedSuffix});
    if (!rows.Prepared()) return;
    while (rows.Next()) parked.push_back({rows.Text(0), rows.Int(1)});
  }
  for (const Parked& row : parked) {
    // In the temporary table, a name that already carries the delete marker is handed to the
    // callback and never renamed. A null callback leaves the row as it is.
    if (inTemp && row.name.Find(kDeleteThisSuffix) >= 0) {
      if (deleteSystem) deleteSystem(row.name);
      continue;
    }
    CString original = row.name;
    original.Replace(kAutoRenamedSuffix, "");
    // If the unsuffixed name is already taken, a temporary row is handed over for deletion. A
    // permanent row is renamed to the original name plus kDeleteThisSuffix, for example "A"+auto
    // suffix becomes "A"+delete suffix when "A" exists.
    if (configdb::SqlQueryInt(db, "SELECT SystemID FROM " + table + " WHERE SystemName = ?", kTrace + 2, {original}) > 0) {
      if (inTemp) {
        if (deleteSystem) deleteSystem(row.name);
        continue;
      }
      original += kDeleteThisSuffix;
    }
    configdb::SqlExec(db, "UPDATE " + table + " SET SystemName = ? WHERE SystemID = " + IntToStr(row.systemId),
                      kTrace + 3, {original});
  }
}

// Clears Description on every system, then sets 'Active' on the rows with this name, so no other
// system stays marked.
void MarkActiveSystem(sqlite3* db, const CString& name) {
  configdb::SqlExec(db, "UPDATE Systems SET Description = NULL", kTrace + 4);
  configdb::SqlExec(db, "UPDATE Systems SET Description = 'Active' WHERE SystemName = ?", kTrace + 5, {name});
}

// An empty name, or one with no matching row, leaves the current marks untouched.
void ActivateRequestedSystem(sqlite3* db, const CString& name) {
  if (name.IsEmpty()) return;
  if (configdb::SqlQueryInt(db, "SELECT COUNT(*) FROM Systems WHERE SystemName = ?", kTrace + 6, {name}) != 0) {
    MarkActiveSystem(db, name);
  }
}

int DeleteSystemByName(sqlite3* db, sqlite3* catalogue, const CString& name) {
  return DeleteSystemsByName(db, catalogue, {name});
}

// Returns 1 when the transaction cannot begin, the error count after a rollback, or else Commit's
// result. A name with no system id is skipped without counting as an error.
int DeleteSystemsByName(sqlite3* db, sqlite3* catalogue, const std::vector<CString>& names) {
  configdb::NestedTransaction change(db, {kTrace + 7, kTrace + 8, kTrace + 9, kTrace + 10});
  if (!change.Began()) return 1;
  int errors = 0;
  for (const CString& name : names) {
    const int systemId = configdb::GetSystemId(db, name);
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
    // Stops at the first system whose deletes failed, so the rollback below undoes the systems
    // already deleted too.
    if (errors != 0) break;
  }
  // The orphan sweeps run once for the whole batch, after every system's own rows are gone. They
  // rely on TempSystems, TempTemplates and TempBaseUnit having been trimmed above.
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

void DeleteTempDbFiles(const CString& folder) {
  for (const char* pattern : {"*.TVX}", "{Fake*}.expv3"}) {
    std::vector<platform::FolderEntry> entries;
    // A pattern whose listing fails moves on to the next pattern.
    if (!platform::ListFolder(folder.str(), pattern, entries)) continue;
    for (const platform::FolderEntry& entry : entries) {
      if (entry.isFolder) continue;
      platform::DeleteFileQuiet(platform::JoinPath(folder.str(), entry.name));
      break;
    }
  }
}

}  // namespace ioconfig
