// The highest ids of the working copy's Temp tables, from which new rows are
// numbered (model_ids.h).
#include "configdb/workingcopy/model_ids.h"

#include "configdb/sql_helpers.h"

namespace configdb {

int MaxCardId(sqlite3* db) { return SqlQueryInt(db, "SELECT MAX(CardID) AS ID FROM TempCards", 41091); }
int MaxUnitId(sqlite3* db) { return SqlQueryInt(db, "SELECT MAX(UnitID) AS MAXID FROM TempBaseUnit", 41092); }
int MaxIOId(sqlite3* db) { return SqlQueryInt(db, "SELECT MAX(IOID) AS MAXID FROM TempIOs", 41093); }
int MaxIOParamId(sqlite3* db) { return SqlQueryInt(db, "SELECT MAX(IOParamID) AS MAXID FROM TempIOParams", 41094); }
int MaxElgalCardId(sqlite3* db) { return SqlQueryInt(db, "SELECT MAX(CardID) AS ID FROM TempELGALCards", 41095); }
int MaxHostId(sqlite3* db) { return SqlQueryInt(db, "SELECT MAX(HostID) FROM TempHost", 41096); }

}  // namespace configdb
