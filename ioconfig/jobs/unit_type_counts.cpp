#include "ioconfig/jobs/unit_type_counts.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {

CString UnitTypeCountsText(sqlite3* db, int systemId) {
  // A platform slot without a type may hold NULL, "" or blanks: all of them
  // are one "Part def" group, not one group each.
  configdb::SqlRows rows(db,
                         "SELECT TRIM(IFNULL(CardType, '')) AS PlatformType, COUNT(*) FROM (SELECT TempBaseUnit.UnitID, "
                         "TempBaseUnit.UnitType, CardNumber, CardType FROM TempBaseUnit INNER JOIN TempCards ON "
                         "TempBaseUnit.UnitID=TempCards.UnitID WHERE SystemID=" + configdb::IntToStr(systemId) +
                             " AND CardNumber = 1 AND IsBase = 0 AND IsTemplate = 0) GROUP BY PlatformType ORDER BY "
                             "PlatformType",
                         91210);
  CString text;
  while (rows.Next()) {
    const CString type = rows.Text(0);
    if (!text.IsEmpty()) text += ", ";
    text += (type.IsEmpty() ? CString("Part def") : type) + "=" + configdb::IntToStr(rows.Int(1));
  }
  return text;
}

}  // namespace ioconfig
