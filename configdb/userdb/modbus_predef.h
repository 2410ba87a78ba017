#pragma once
// The catalogue's predefined MODBUS address-alias modes, kept in memory for
// the whole process, and the repairs that keep every MODBUS host on one of
// them. An entry is "mode:a0:a1:a2:a3:a4:a5" (NULL read as 0).
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

// The mode every host falls back to: "Bytes in Bits".
constexpr int kDefaultPredefMode = 2;

// A copy of the process-wide list (guarded; dialogs on several threads read it).
std::vector<CString> ModbusPredefModes();
// Appends one entry per catalogue row, in the catalogue's order.
void LoadModbusPredefModes(sqlite3* catalogue);
// Fills the list from the catalogue only when it is still empty.
void EnsureModbusPredefModes(sqlite3* catalogue);
// For tests: empties the list.
void ResetModbusPredefModes();
// Replaces the list (tests that need entries the catalogue does not have).
void SetModbusPredefModes(const std::vector<CString>& entries);

// The mode of the first entry equal to the key; -1 when none is.
int FindPredefMode(const CString& key);
// Writes the mode and its aliases into every TempHost and Host row of the
// system. A mode without entry changes nothing.
void ApplyModbusPredefMode(sqlite3* db, int systemId, int mode);
void ApplyDefaultPredefMode(sqlite3* db, int systemId);
// Every host of a MODBUS system whose mode and aliases together are not one
// predefined entry gets the default mode. 0; 1 when the systems cannot be read.
int NormalisePredefModes(sqlite3* db);

}  // namespace configdb
