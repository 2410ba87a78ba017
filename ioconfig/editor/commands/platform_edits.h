#pragma once
// The working-copy side of the platform commands: the platforms that suit a
// unit, their newest version and firmware, adding a platform to a unit
// without one, deleting a unit's platform with its expansion cards, and
// changing it for another. `db` is the current user connection (catalogue
// attached as SysDB), `catalogue` the catalogue connection; every text from
// a label or a choice is bound. Each change runs as one transaction and
// answers its error count (0 done; reported otherwise).
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// The catalogue's factory id of a unit type and version (the platforms'
// SuitBaseunit key); 0 when none.
int BaseUnitFactoryId(sqlite3* catalogue, const CString& unitType, const CString& version);
// "776 (Data acquisition)" for every platform that suits the unit, base
// platforms left out when the system has a base; at most 20. `oncePerType`:
// one choice a type, else one a version.
std::vector<CString> PlatformChoices(sqlite3* db, sqlite3* catalogue, int unitId, bool oncePerType);
// The newest catalogue version of a platform type; "" when none.
CString NewestPlatformVersion(sqlite3* catalogue, const CString& type);
bool IsBasePlatform(sqlite3* catalogue, const CString& type, const CString& version);

// The most recently released firmware for a platform version.
struct PlatformFirmware {
  CString name;
  CString version;
  int saf = 0;
};
PlatformFirmware NewestPlatformFirmware(sqlite3* catalogue, const CString& type, const CString& version);

struct PlatformSpec {
  int unitId = 0;
  CString type;
  CString description;
  CString version;
  bool makeBase = false;  // the unit becomes the system's base, named "Base"
};
// Card 1 with its physical I/Os, the unit-level I/Os it brings, and the
// unit's firmware set to the platform's newest.
int AddPlatformRows(sqlite3* db, sqlite3* catalogue, const PlatformSpec& spec);
// Every card of the unit but card 0, with what hung from them; the unit-level
// I/Os go when the unit no longer qualifies for them, and so do the
// mappings of their parameters.
int DeletePlatformRows(sqlite3* db, sqlite3* catalogue, int unitId);
// Card 1 becomes the new platform with its own physical I/Os and firmware;
// the expansion cards and the old platform's I/Os go. `newParentOfChildren`
// above 0: the unit's route children move there.
int ChangePlatformRows(sqlite3* db, sqlite3* catalogue, const PlatformSpec& spec, int newParentOfChildren);

}  // namespace ioconfig
