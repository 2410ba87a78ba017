#pragma once
// Builds user databases of any size through the program's own functions:
// systems of each bus family (radio or two-wire), each with its host unit
// and host record, a base unit (radio) or RTU0 (two-wire), ordinary units,
// their cards and I/Os with their default parameters. For tests and
// benchmarks of the editor and everything after it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace testsupport::userdb {

struct SystemShape {
  std::string name;
  std::string busType = "MODBUS";
  int systemTypeId = 1;   // 1 radio system, 2 two-wire system
  int units = 2;          // ordinary units, besides the base (or RTU0) and the host
  // Cards of every unit, card 0 (the unit itself) and the platform (radio
  // units) included: 6 gives cards 0 to 5.
  int cardsPerUnit = 2;
  // 0: the catalogue's physical I/Os only; otherwise each card is topped up
  // with totaliser I/Os to this many.
  int iosPerCard = 0;
  int aliasMode = 2;      // PreDef of a MODBUS host
};

// Adds the system to the working copy of `user` (catalogue attached as
// SysDB) in one transaction; its SystemID, 0 when a statement failed (the
// message in *error).
int AddSystem(sqlite3* user, sqlite3* catalogue, const SystemShape& shape, std::string* error = nullptr);

// Route structures of a radio system, for the route planner's tests.
// A radio unit (742 on a 753 platform, its physical I/Os) routed through
// `parentId` (the base's UnitID for one routed to the base, 0 for none); an
// empty ESN takes one made from its UnitID; its UnitID, 0 on failure.
int AddRoutedUnit(sqlite3* user, int systemId, int parentId, const std::string& esn = std::string(),
                  bool canBeSaf = true, std::string* error = nullptr);
// A partly defined unit, as the editor adds one: no firmware, card 1 without a type.
int AddPartlyDefinedUnit(sqlite3* user, int systemId, int parentId, const std::string& esn = std::string(),
                         std::string* error = nullptr);
// The system's one TempRouteCycles row with these values (none: NULL).
bool SetRouteCycle(sqlite3* user, int systemId, std::optional<int> cycle, std::optional<int> optimisation,
                   std::string* error = nullptr);
bool RemoveRouteCycle(sqlite3* user, int systemId, std::string* error = nullptr);
// A stored route group (none: NULL).
bool SetRouteGroup(sqlite3* user, int unitId, std::optional<int> group, std::string* error = nullptr);
// The UnitID of the system's base; 0 when none.
int BaseUnitOf(sqlite3* user, int systemId);

// `perBus` systems of each bus family of the catalogue, named "<bus> <n>",
// each shaped like `shape`; their SystemIDs.
std::vector<int> AddSystemsOfEachBus(sqlite3* user, sqlite3* catalogue, int perBus, const SystemShape& shape,
                                     std::string* error = nullptr);

// Makes <folder>/TavixIOUser.TVX, prepared by the configuration database's
// own preparation on the catalogue written beside it, lets `fill` add to its
// working copy and saves it. The program folder is `folder` meanwhile.
// False with the reason in *error when something failed.
bool BuildUserDbFile(const std::string& folder, const std::function<bool(sqlite3* user, sqlite3* catalogue)>& fill,
                     std::string* error = nullptr);

}  // namespace testsupport::userdb
