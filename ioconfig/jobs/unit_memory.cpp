/*
 * Estimates the bytes a unit's I/O parameters occupy. It groups them by data type, access and
 * storage, weights each group by its type, and then adds the declared values of 'size' parameters,
 * each rounded to an even number.
 */
#include "ioconfig/jobs/unit_memory.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {

int GetUnitMemoryUse(sqlite3* db, int unitId) {
  const CString unitParams =
      "FROM TempIOParams WHERE IOID IN (SELECT IOID FROM TempIOs WHERE UnitID = " + configdb::IntToStr(unitId) + ")";
  int bytes = 0;
  int bitBytes = 0;
  configdb::SqlRows groups(db, ("SELECT COUNT(*), DataType, Access, Storage " + unitParams +
                                " GROUP BY DataType, Access, Storage"),
                           91211);
  while (groups.Next()) {
    const int count = groups.Int(0);
    const CString type = groups.Text(1);
    if (type.EqualsNoCase("bit")) {
      // Example: 10 bits in one group give 10 / 8 + 1 = 2 bytes, and 16 bits give 3.
      if (count > 0) bitBytes += count / 8 + 1;
    } else if (type.EqualsNoCase("u32") || type.EqualsNoCase("s32") || type.EqualsNoCase("union32") ||
               type.EqualsNoCase("f32")) {
      bytes += 4 * count;
    } else if (!type.EqualsNoCase("VAR")) {
      bytes += 2 * count;
    }
  }
  // Declared sizes, each rounded up to an even number of bytes.
  bytes += configdb::SqlQueryInt(db, ("SELECT SUM(ROUND((Value + 1) / 2) * 2) " + unitParams +
                                      " AND ParamName = 'size'"),
                                 91212);
  // Example: bitBytes of 3 becomes (3 + 1) / 2 * 2 = 4, while 4 stays 4.
  return bytes + (bitBytes + 1) / 2 * 2;
}

}  // namespace ioconfig
