#pragma once
// Host records of the working copy: every system has one host unit in
// TempBaseUnit (IsHost = 1, with its card 0 and unit-level I/Os) and one
// TempHost settings row per bus type it has used. `db` is the current user
// connection with the catalogue attached as SysDB; `catalogue` is the
// catalogue connection. SQL failures are not reported here: a missing record
// is made again at the next attempt.
#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

// The UnitID of the system's host unit, made (with its card 0 and I/Os) from
// the catalogue's host unit of the system's type when the system has none.
int AddHostUnit(sqlite3* db, int systemId);

// Sets one column of one TempHost row to the catalogue default for the row's
// bus; NULL when the catalogue offers the parameter not for that bus.
void SetHostDefaults(sqlite3* db, int hostId, const CString& paramName);

// Gives the TempHost row the value of a global parameter from the system's
// host rows of other buses, when it has any.
void CopyGlobalHostParam(sqlite3* db, int hostId, const CString& paramName);

// Fills the alias columns of a TempHost row from the catalogue mode in its
// PreDef, then copies the whole TempHost into Host in a transaction of its
// own (a part of the caller's when one is open). 0 or 1.
int ApplyPredefAliases(sqlite3* db, int hostId);

// Makes sure TempHost holds the row of the system and bus; a new row gets its
// defaults and, for a saved system and keepHost 0, is written to Host too.
void CreateHostRecord(sqlite3* db, sqlite3* catalogue, int systemId, const CString& busType, int preDef,
                      int keepHost, const CString& esn);

// CreateHostRecord (PreDef 0, a saved system's row also in Host) for the
// named system and bus when the system has no row for it; an empty bus is the
// system's own. The editor calls it with the name of a tree item's system.
void EnsureSystemHost(sqlite3* db, sqlite3* catalogue, const CString& systemName, const CString& busType);

// True when a tree label names a host: it begins with "Host" (letter case counts).
bool IsHostTreeItem(const CString& label);

// One host setting as text; "" when the row or column is missing.
CString GetHostParam(sqlite3* db, int systemId, const CString& busType, const CString& paramName);

// The setting as option bits (BitValue shifted by Shift); -1 when the
// catalogue knows no such option.
int GetHostOptionBits(sqlite3* db, sqlite3* catalogue, int systemId, const CString& busType,
                      const CString& paramName);

// True when `name` can stand as a column name in a statement: letters, digits
// and "_" only. Host parameter names come from the catalogue's HostParams.
bool IsPlainColumnName(const CString& name);

}  // namespace configdb
