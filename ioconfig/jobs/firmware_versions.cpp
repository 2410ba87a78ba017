#include "ioconfig/jobs/firmware_versions.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {

int FillMissingFirmwareVersions(sqlite3* db, int systemId) {
  return configdb::SqlExec(
      db,
      "UPDATE TempBaseUnit SET FirmwareVersion = (SELECT Version FROM SysDB.Firmwares WHERE Name = "
      "TempBaseUnit.FirmwareName ORDER BY ReleaseDate DESC, Version DESC LIMIT 1) WHERE SystemID = " +
          configdb::IntToStr(systemId) +
          " AND (FirmwareVersion IS NULL OR TRIM(FirmwareVersion) IN ('', '0.1')) AND EXISTS (SELECT 1 FROM "
          "SysDB.Firmwares WHERE Name = TempBaseUnit.FirmwareName)",
      91300);
}

}  // namespace ioconfig
