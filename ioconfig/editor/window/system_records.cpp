// Working-copy and saved-system chores of the editor (system_records.h).
#include "ioconfig/editor/window/system_records.h"

#include <vector>

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/window/systems_list.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 11100;

using configdb::IntToStr;

}  // namespace

void RestoreAutoRenamedSystems(sqlite3* db, bool inTemp, const DeleteSystemFn& deleteSystem) {
  // The working copy uses TempSystems and the saved systems use Systems, so one routine serves
  // both.
  const CString table = CString(inTemp ? "Temp" : "") + "Systems";
  struct Parked {
    CString name;
    int systemId;
  };
  // All parked rows are read and the statement closed before any rename or delete changes the same
  // table.
  std::vector<Parked> parked;
  {
    configdb::SqlRows rows(db, "SELECT SystemName, SystemID FROM " + table + " WHERE SystemName LIKE ?", kTrace + 1,
                           {CString("%") + kAutoRenamedSuffix});
    if (!rows.Prepared()) return;
    while (rows.Next()) parked.push_back({rows.Text(0), rows.Int(1)});
  }
  for (const Parked& row : parked) {
    // Only in the working copy is a row already marked kDeleteThisSuffix deleted rather than
    // renamed. With an empty callback it is left as it is.
    if (inTemp && row.name.Find(kDeleteThisSuffix) >= 0) {
      if (deleteSystem) deleteSystem(row.name);
      continue;
    }
    CString original = row.name;
    // Replace removes every occurrence of the suffix. Example: "Plant" plus kAutoRenamedSuffix
    // becomes "Plant".
    original.Replace(kAutoRenamedSuffix, "");
    // The plain name is taken again. In the working copy the parked row is deleted. In the saved
    // table it becomes the plain name plus kDeleteThisSuffix.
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

void MarkActiveSystem(sqlite3* db, const CString& name) {
  // Every Description is cleared first, so only rows with the given name keep 'Active'. With no
  // match, none is marked.
  configdb::SqlExec(db, "UPDATE Systems SET Description = NULL", kTrace + 4);
  configdb::SqlExec(db, "UPDATE Systems SET Description = 'Active' WHERE SystemName = ?", kTrace + 5, {name});
}

void ActivateRequestedSystem(sqlite3* db, const CString& name) {
  // An empty name leaves the current mark untouched.
  if (name.IsEmpty()) return;
  if (configdb::SqlQueryInt(db, "SELECT COUNT(*) FROM Systems WHERE SystemName = ?", kTrace + 6, {name}) != 0) {
    MarkActiveSystem(db, name);
  }
}

void DeleteTempDbFiles(const CString& folder) {
  // Because of the break, only the first non-folder match of each pattern is deleted. A listing
  // failure skips that pattern.
  for (const char* pattern : {"*.TVX}", "{Fake*}.expv3"}) {
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder.str(), pattern, entries)) continue;
    for (const platform::FolderEntry& entry : entries) {
      if (entry.isFolder) continue;
      platform::DeleteFileQuiet(platform::JoinPath(folder.str(), entry.name));
      break;
    }
  }
}

}  // namespace ioconfig
