#pragma once
// The system's AutoMap settings as stored rows (TempAutomap of the working
// copy): per group its name, range, start (0 not taking part, -1 "Follow
// on"), specified size in bits (0 "Minimum") and list order.
#include "ioconfig/mapping/automap/automap_groups.h"

struct sqlite3;

namespace ioconfig {

class WorkingCopyChange;

// Replaces the system's rows with the table's, in one transaction of its
// own or as a part of the caller's, and stamps the system modified. A
// connection that sees the working copy unqualified (the user connection,
// or the scratch one with the user database attached). False when nothing
// was stored; an empty table stores nothing and is no failure.
bool StoreAutoMapSettings(sqlite3* db, int systemId, const AutoMapGroupTable& table);

// The same rows as a part of a change of the caller's; `schema` names the
// working copy's database on the change's connection ("" or "UserDB.").
void StoreAutoMapSettings(WorkingCopyChange& change, const char* schema, int systemId, const AutoMapGroupTable& table);

}  // namespace ioconfig
