#pragma once
// Catalogue lookups that the structural edits and the new-system dialog
// share: versions of cards, platforms and unit types, the platform version a
// firmware runs on, the ESN prefix of a unit type, and a unit's firmware in
// the working copy. `catalogue` is the catalogue connection, `db` the
// current user connection. Every text is bound, never pasted: types come
// from labels and dialogs. A failed statement gives the "absent" answer.
#include "platform/cstring.h"

struct sqlite3;

namespace configdb {

// The newest version of a card type, else of a platform type, else of a
// unit type; "" when the catalogue has none.
CString GetLatestCatalogueVersion(sqlite3* catalogue, const CString& type);

// The platform version the firmware runs on; "" when the catalogue does not
// pair them.
CString GetPlatformVersionForFirmware(sqlite3* catalogue, const CString& firmwareName,
                                      const CString& firmwareVersion, const CString& platformType);

// True when the type is a platform (its newest catalogue row has a factory id
// above 0).
bool GetLatestPlatformFactoryId(sqlite3* catalogue, const CString& cardType);

// The Version of the working copy's card; "" when there is no such card.
CString GetCardVersion(sqlite3* db, int cardId);

// The unit's firmware from the working copy; false (texts untouched) when
// the unit has no row.
bool GetUnitFirmware(sqlite3* db, int unitId, CString& name, CString& version);

// The ESN prefix of a unit type; "" when absent.
CString GetEsnPrefixForUnitType(sqlite3* catalogue, const CString& unitType);

}  // namespace configdb
