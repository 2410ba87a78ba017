#pragma once
// Model identifiers of the working copy. A new system, unit, card, I/O,
// parameter or host row takes the highest id of its Temp table plus one; the
// ID row-number column is never used for this.
struct sqlite3;

namespace configdb {

// Each gives 0 for an empty table or a failed query.
int MaxCardId(sqlite3* db);
int MaxUnitId(sqlite3* db);
int MaxIOId(sqlite3* db);
int MaxIOParamId(sqlite3* db);
int MaxElgalCardId(sqlite3* db);
int MaxHostId(sqlite3* db);

}  // namespace configdb
