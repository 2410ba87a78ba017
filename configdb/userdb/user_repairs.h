#pragma once
// Single-purpose repairs of a user database that preparation, the editor and
// the merge and copy jobs run. `db` is the current user connection with the
// catalogue attached as SysDB; `catalogue` is the catalogue connection.
// `table` arguments are BaseUnit or TempBaseUnit (the program's own names).
#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

// The five base-unit flags, each from the catalogue; 0 ok, 1 failed.
// IsBase: the catalogue's Base flag of the unit's platform (card 1); units
// without one are not bases unless their Description is "Base".
int NormaliseIsBase(sqlite3* db, const CString& table);
// CanBeSAF and ScriptSupport: from the unit's firmware release (NULL when the
// catalogue does not list it).
int NormaliseCanBeSaf(sqlite3* db, const CString& table);
int NormaliseScriptSupport(sqlite3* db, const CString& table);
// CreatedBy 32768 where it is NULL.
int NormaliseCreatedBy(sqlite3* db, const CString& table);
int NormaliseIsTemplate(sqlite3* db, const CString& table);

// Drops map, direct-link, Elgal-card and playback rows of the working copy
// that point at parameters, systems or I/Os that are gone.
void DeleteOrphanRows(sqlite3* db, sqlite3* catalogue);

// Adds every catalogue default parameter an I/O of the system lacks (matched
// by I/O type; a parameter name the I/O has is never added twice). When none
// is missing it only reads. Quick on a large system only with the I/O
// lookup indexes (AddIoLookupIndexes).
void AddMissingIoParams(sqlite3* db, int systemId);

// Adds the last-programmed columns to Systems when missing (dropping the
// working copy of Systems, so that the next copy takes them).
void AddLastProgColumns(sqlite3* db);

// Compares the CRC of a catalogue table's content with the one stored in
// SysDBCRC and stores the new one; true when it differed.
bool SysDbTableChanged(sqlite3* db, sqlite3* catalogue, const CString& table);

// Re-points script parameters whose target lies in another unit at the I/O
// with the same card number and I/O number in their own unit (NULL when it
// has none).
void RemapScriptTargets(sqlite3* db);

}  // namespace configdb
