#include "ioconfig/jobs/unit_names.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 91215;

}  // namespace

int CountSystemUnits(sqlite3* db, int systemId) {
  return configdb::SqlQueryInt(db,
                               "SELECT COUNT(*) FROM TempBaseUnit WHERE SystemID=" + configdb::IntToStr(systemId) +
                                   " AND IsBase=0 AND IsHost=0 AND IsTemplate=0",
                               kTrace + 1);
}

bool FindUnitIdByName(sqlite3* db, const CString& name, int systemId) {
  // Both sides go through the same upper(), so the comparison agrees with
  // itself whatever letters the name holds.
  configdb::SqlRows rows(db,
                         "SELECT UnitID FROM TempBaseUnit WHERE upper(Description) = upper(?) AND SystemID = " +
                             configdb::IntToStr(systemId),
                         kTrace + 2, {name});
  return rows.Next();
}

}  // namespace ioconfig
