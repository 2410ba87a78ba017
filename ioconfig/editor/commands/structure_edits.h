#pragma once
// The working-copy changes of the structural commands for systems and
// units: a new system with its route cycle, host and base unit; a new unit
// with card 0 and its platform; a partly defined unit; deleting a unit with
// its cards, I/Os and settings; renaming a unit and changing its two-wire
// id. Each runs as one change that commits whole or rolls back whole and
// answers its error count (0 done). Plain functions over the current user
// connection `db` (catalogue attached as SysDB) and the catalogue; every
// text from a dialog or a label is bound.
#include <cstddef>
#include <functional>

#include "platform/cstring.h"

struct sqlite3;

namespace configdb {
class NestedTransaction;
}

namespace ioconfig {

class RouteUnits;

constexpr const char* kNoChangesCommitted = "Errors occurred, no changes commited to database. ";

// Ends a change: committed when no statement failed, else rolled back and
// reported. The error count, a failed commit included.
int FinishChange(configdb::NestedTransaction& change, int errors);
// Marks the unit's system changed; 1 when the statement failed.
int TouchUnitSystem(sqlite3* db, int unitId);
// Ends a change to one unit's rows: its system is marked changed when every
// statement worked, then the change ends as FinishChange says.
int FinishUnitChange(configdb::NestedTransaction& change, sqlite3* db, int unitId, int errors);

// A menu of catalogue choices (card types, platforms, I/O types) offers at
// most this many entries.
constexpr std::size_t kMaxMenuChoices = 20;

struct NewSystemSpec {
  CString name;
  CString busType;
  CString systemType;      // the catalogue's description, "Tavix System"
  CString baseType;        // the base unit's (or RTU's) unit type
  CString esn;
  CString platformChoice;  // "764 (Radio base gateway)"
  CString firmwareChoice;  // "TavixBase v1.25 Released 10-06-2012"
  int aliasMode = 0;
};
struct NewSystemResult {
  int errors = 0;
  int systemId = 0;
};
// Under the savepoint "newsystem"; a failure rolls back to it and releases
// it, so the connection is left without an open transaction.
NewSystemResult CreateSystem(sqlite3* db, sqlite3* catalogue, const NewSystemSpec& spec,
                             const std::function<void(int systemId, int aliasMode)>& mapFixedBlockParams);

struct NewUnitSpec {
  int systemId = 0;
  CString name;
  CString unitType;
  CString esn;
  CString platformChoice;  // "" none
  CString firmwareChoice;
  int w2sId = -1;          // -1: none (NULL)
};
struct NewUnitResult {
  int errors = 0;
  int unitId = 0;
};
// A unit with card 0 and its physical I/Os; its platform when the system has
// a base and a platform was chosen, or when it is the base ("Base") of a
// system that has none. `hadBase`: the system had a base before.
NewUnitResult AddUnitRows(sqlite3* db, sqlite3* catalogue, const NewUnitSpec& spec, bool hadBase, RouteUnits& route);

// A unit known only by type, ESN and name: no firmware, an empty platform slot.
NewUnitResult AddPartlyDefinedUnitRows(sqlite3* db, sqlite3* catalogue, const NewUnitSpec& spec, RouteUnits& route);

// The unit goes with its cards, I/Os, parameters and unit settings; its
// route children move to its own parent.
int DeleteUnitRows(sqlite3* db, sqlite3* catalogue, int systemId, int unitId, int parentId);

// 0 when the name (or id) was written, 1 when the statement failed.
int RenameUnitRow(sqlite3* db, int unitId, const CString& name);
int ChangeUnitW2sId(sqlite3* db, int unitId, int w2sId);

}  // namespace ioconfig
