#pragma once
// The working-copy side of "Change Firmware": the firmwares a unit may take
// and bringing the unit's cards in line with the chosen one. A card the new
// firmware does not support moves to a version of the same hardware that it
// does (a serial comms card between its serial-I/O and MODBUS variants, its
// serial arrays keeping the nearest allowed baud rate), or goes with its
// I/Os, mappings and the script targets that pointed at it. `db` is the
// current user connection (catalogue attached as SysDB), `catalogue` the
// catalogue connection; names, versions and types are bound.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// "TavixRemote v2.80 Released 15-08-2015", newest release first, at most
// 40. Units of radio systems are offered what their platform card runs;
// `invalidPlatform` when such a unit has no complete platform card (nothing
// offered then). Other units are offered what their unit type runs.
struct FirmwareOffer {
  std::vector<CString> choices;
  bool invalidPlatform = false;
};
FirmwareOffer FirmwareChangeChoices(sqlite3* db, sqlite3* catalogue, int unitId);

// Whether the firmware can store and forward (be a route parent).
bool FirmwareCanForward(sqlite3* catalogue, const CString& name, const CString& version);

struct FirmwareChange {
  int unitId = 0;
  CString name;
  CString version;
  int newParentOfChildren = 0;  // above 0: the unit's route children move there
};
// One transaction: the unit's firmware and CanBeSAF, its children moved when
// asked, and every unsupported card moved or deleted. The error count (0
// done; otherwise rolled back and reported).
int ChangeFirmwareRows(sqlite3* db, sqlite3* catalogue, const FirmwareChange& change);

// The allowed value of a serial array's baud parameter nearest to `old`
// (by the leading number; the first of equals), "" when none is listed.
CString NearestBaud(const std::vector<CString>& allowed, const CString& old);

}  // namespace ioconfig
