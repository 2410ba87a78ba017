// The process-wide list of predefined MODBUS alias modes, and applying and
// normalising them on the MODBUS hosts of a user database (modbus_predef.h).
#include "configdb/userdb/modbus_predef.h"

#include <cstdlib>
#include <mutex>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace configdb {
namespace {

// The base of this file's trace codes.
constexpr unsigned kTrace = 11310;

// Guards gModes, which several threads read and tests replace.
std::mutex gModesMutex;
std::vector<CString> gModes;

CString KeyOfRow(const SqlRows& rows) {
  // The seven columns are joined by ':'; the row 2,0,0,1,1,0,0 gives "2:0:0:1:1:0:0". Entries and
  // host keys share this form, so they are compared as exact text.
  return CString::Printf("%d:%d:%d:%d:%d:%d:%d", rows.Int(0), rows.Int(1), rows.Int(2), rows.Int(3), rows.Int(4),
                         rows.Int(5), rows.Int(6));
}

// The leading number of an entry, read up to its first ":".
int LeadingMode(const CString& entry) { return std::atoi(entry.GetString()); }

}  // namespace

std::vector<CString> ModbusPredefModes() {
  std::lock_guard<std::mutex> lock(gModesMutex);
  // A copy is returned, so the caller iterates without holding the lock.
  return gModes;
}

void LoadModbusPredefModes(sqlite3* catalogue) {
  // The rows are read into a local list first, so the catalogue query runs without the lock. A
  // second call appends every entry again.
  std::vector<CString> loaded;
  {
    SqlRows rows(catalogue, "SELECT Mode, alias0, alias1, alias2, alias3, alias4, alias5 FROM MODBUS_PredefMode",
                 kTrace + 1);
    while (rows.Next()) loaded.push_back(KeyOfRow(rows));
  }
  std::lock_guard<std::mutex> lock(gModesMutex);
  gModes.insert(gModes.end(), loaded.begin(), loaded.end());
}

void EnsureModbusPredefModes(sqlite3* catalogue) {
  {
    // The lock is released before loading, because LoadModbusPredefModes takes the same lock,
    // which is not recursive.
    std::lock_guard<std::mutex> lock(gModesMutex);
    if (!gModes.empty()) return;
  }
  LoadModbusPredefModes(catalogue);
}

void ResetModbusPredefModes() {
  std::lock_guard<std::mutex> lock(gModesMutex);
  gModes.clear();
}

void SetModbusPredefModes(const std::vector<CString>& entries) {
  std::lock_guard<std::mutex> lock(gModesMutex);
  gModes = entries;
}

int FindPredefMode(const CString& key) {
  std::lock_guard<std::mutex> lock(gModesMutex);
  for (const CString& entry : gModes) {
    // A key matches only an entry with the same mode and all six aliases; the value returned is
    // that entry's first field.
    if (entry == key) return LeadingMode(entry);
  }
  return -1;
}

void ApplyModbusPredefMode(sqlite3* db, int systemId, int mode) {
  CString found;
  {
    std::lock_guard<std::mutex> lock(gModesMutex);
    for (const CString& entry : gModes) {
      // The first entry whose leading number equals the mode is used; later entries with that mode
      // are ignored.
      if (LeadingMode(entry) == mode) {
        found = entry;
        break;
      }
    }
  }
  if (found.IsEmpty()) return;
  int values[7] = {0, 0, 0, 0, 0, 0, 0};
  int pos = 0;
  for (int& value : values) {
    const CString part = found.Tokenize(":", pos);
    // The loop stops once Tokenize sets pos below 0, so an entry with fewer than seven fields
    // leaves the rest at 0; values[0] is the mode itself.
    if (pos < 0) break;
    value = std::atoi(part.GetString());
  }
  CString sql = CString::Printf(
      "Update TempHost SET PreDef = %d, alias00000 = %d, alias10000 = %d, alias20000 = %d, alias30000 = %d, "
      "alias40000 = %d, alias50000 = %d WHERE SystemID =%d",
      values[0], values[1], values[2], values[3], values[4], values[5], values[6], systemId);
  SqlExec(db, sql, kTrace + 2);
  // The same update then runs on the saved Host table, whose name appears once in the text.
  sql.Replace("TempHost", "Host");
  SqlExec(db, sql, kTrace + 3);
}

void ApplyDefaultPredefMode(sqlite3* db, int systemId) { ApplyModbusPredefMode(db, systemId, kDefaultPredefMode); }

int NormalisePredefModes(sqlite3* db) {
  std::vector<int> modbusSystems;
  {
    SqlRows rows(db, "SELECT SystemID, BusType FROM Systems ORDER BY SystemID", kTrace + 4);
    if (!rows.Prepared()) return 1;
    while (rows.Next()) {
      // The bus type is compared without regard to case; only these systems are checked.
      if (rows.Text(1).EqualsNoCase("MODBUS")) modbusSystems.push_back(rows.Int(0));
    }
  }
  for (int systemId : modbusSystems) {
    bool reset = false;
    {
      SqlRows hosts(db,
                    "SELECT PreDef, alias00000, alias10000, alias20000, alias30000, alias40000, alias50000 FROM "
                    "TempHost WHERE SystemID=" +
                        IntToStr(systemId),
                    kTrace + 5);
      while (hosts.Next()) {
        // A key that is not found gives -1, and an entry whose mode is 0 counts as not predefined
        // as well. One such host resets every TempHost and Host row of its system to the default
        // mode.
        if (FindPredefMode(KeyOfRow(hosts)) < 1) reset = true;
      }
    }
    if (reset) ApplyDefaultPredefMode(db, systemId);
  }
  // The result is 0 whatever the updates returned.
  return 0;
}

}  // namespace configdb
