#pragma once
// Firmware versions judged against the catalogue's releases: the bound of a
// firmware's versions (the merge judges a subsidiary unit's firmware by its
// highest), and units saved without a real version, which get the lowest.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// The highest (or lowest) version of the named firmware in `table` on `db`
// ("Firmwares" on the catalogue connection, "SysDB.Firmwares" on the user
// connection), ordered by platform::CompareVersions, so "10.00" is above
// "9.99". "" when the catalogue has no release of that name.
CString FirmwareVersionBound(sqlite3* db, const CString& firmwareName, bool highest,
                             const char* table = "Firmwares");

// For the system's ordinary units with a platform card whose version is
// empty or a placeholder below "0.1" (compared byte by byte: the test is
// for placeholder texts such as "0.00" or "0.05", which a version compare
// would put above "0.1"): the lowest catalogue version of their firmware.
// A firmware the catalogue does not know is left alone. 0, or 1 when the
// unit query failed.
int FillMissingFirmwareVersions(sqlite3* db, int systemId);

}  // namespace ioconfig
