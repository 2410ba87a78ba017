#pragma once
// Builds user databases of any size through the program's own functions:
// systems of each bus family (radio or two-wire), each with its host unit
// and host record, a base unit (radio) or RTU0 (two-wire), ordinary units,
// their cards and I/Os with their default parameters. For tests and
// benchmarks of the editor and everything after it.
#include <functional>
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
