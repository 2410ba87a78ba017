#pragma once
// Repairs run when a user database is prepared: every system gets its host
// unit, old direct-link tables are folded into DirectMapping, and two unit
// queries that preparation and file generation use. `db` is the current user
// connection (catalogue attached as SysDB), `catalogue` the catalogue one.
#include <cstdint>
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

// Gives every system of the working copy whose saved units include no host a
// host unit, and saves the new units at once in one transaction (a failure
// rolls back, is reported and clears `childSystem`). -1 something was added;
// 0 nothing to do; 1 the systems cannot be read. Having added a unit, it
// leaves the I/O lookup indexes (AddIoLookupIndexes) for the caller to drop
// inside its transaction.
int EnsureHostUnits(sqlite3* db, CString& childSystem);

// Stored CRCs of the catalogue tables IOParameters, CardIO and IOTypesTot.
struct CatalogueCrcTriple {
  uint32_t ioParameters;
  uint32_t cardIo;
  uint32_t ioTypesTot;
  bool operator==(const CatalogueCrcTriple&) const = default;
};

// Catalogues older than ours whose per-bus direct-map tables are to be merged
// into DirectMapping. Our catalogue never wrote per-bus direct maps apart
// from DirectMapping, so the list is empty: links made since are never
// replaced by a merge.
const std::vector<CatalogueCrcTriple>& KnownDirectMapCatalogues();

// Folds the old single DirectMap table, or (for a known older catalogue) the
// per-bus tables, into DirectMapping; always drops DirectMap. Statement
// results are not used.
void MigrateDirectMaps(sqlite3* db, sqlite3* catalogue,
                       const std::vector<CatalogueCrcTriple>& known = KnownDirectMapCatalogues());

// The CRC stored for a catalogue table; 0 when there is no row.
uint32_t GetStoredSysDbCrc(sqlite3* db, const CString& table);

// The first unit of the system whose platform is neither a DCP nor a base
// platform; 0 when none.
int GetFirstRemoteUnit(sqlite3* db, int systemId);

// A routable unit with a platform but without any I/O parameter; 0 when none.
int FindUnitWithoutParams(sqlite3* db);

}  // namespace configdb
