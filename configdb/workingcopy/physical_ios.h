#pragma once
// Physical I/Os and their default parameters in the working copy: when a
// card, a platform or a unit enters a system, the I/Os the catalogue lists
// for it appear in TempIOs and the parameters of their types in
// TempIOParams; when a card or unit goes, its I/Os and parameters follow.
// `db` is the current user connection with the catalogue attached as SysDB.
// Nothing here counts or reports failures: the callers own the transaction.
#include <set>

struct sqlite3;

namespace configdb {

// Adds the card's missing physical I/Os (card 0: the unit's own I/Os, which
// only data-acquisition units, host units and units of two-wire systems
// have), each with its default parameters of any catalogue version.
void AddPhysicalIOs(sqlite3* db, int cardId, int unitId);

// The units for which AddPhysicalIOs(db, 0, unit) can add anything, found in
// one query instead of one per unit.
std::set<int> UnitsWithOwnIOs(sqlite3* db);

// Adds the I/O's missing default parameters. With anyVersion the parameters
// of every version of the I/O type are offered and the first of each name
// in catalogue order is kept; otherwise only those of the I/O's version.
// New rows continue the parameter ids after the highest one, in row order.
void AddDefaultIOParams(sqlite3* db, int ioId, bool anyVersion);

// Indexes that the calls above need to stay quick on a large working copy
// (the duplicate check and the parameter ids of TempIOParams, the I/Os of a
// card in TempIOs). Preparation drops them before it ends; the editor keeps
// them between fills of its tree, like the other indexes of a working copy,
// until a save or an export drops them. So a saved or exported file keeps
// the schema of a user database. Making them again when they exist is a
// no-op that writes nothing.
void AddIoLookupIndexes(sqlite3* db);
void DropIoLookupIndexes(sqlite3* db);
// The route tab's lookups on the working copy: a unit's children, a unit by
// ESN within its system, a unit's card 1. Like the I/O ones they are left on
// the working copy, and the save drops them.
void AddRouteLookupIndexes(sqlite3* db);

// Deletes I/Os whose card or unit is gone, unit-level I/Os of units that no
// longer qualify for them, and parameters whose I/O is gone.
void DeleteOrphanIOs(sqlite3* db);

}  // namespace configdb
