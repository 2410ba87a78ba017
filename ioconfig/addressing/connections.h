#pragma once
// The three connections the bus address rules run on, as the editor holds
// them: the catalogue file, the current user database (catalogue attached
// as SysDB) and the in-memory scratch database (user database attached as
// UserDB, catalogue as SysDB) where the mapping pages' list tables live.
// The handles stay the caller's; nothing here closes them.
struct sqlite3;

namespace ioconfig {

struct Connections {
  sqlite3* catalogue = nullptr;
  sqlite3* user = nullptr;
  sqlite3* scratch = nullptr;
};

}  // namespace ioconfig
