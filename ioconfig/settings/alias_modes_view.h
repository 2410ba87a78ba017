#pragma once
// What the MODBUS Aliases dialog shows: the catalogue's alias modes in
// their order, which one a system's mode preselects, and at which MODBUS
// address each of the six native blocks (00001 ... 50001) begins under a
// mode's aliases.
#include <array>
#include <string>
#include <vector>

struct sqlite3;

namespace ioconfig {

struct AliasModeRow {
  int mode = 0;
  std::string description;
  std::array<int, 6> aliases{};  // NULL as 0
};

// MODBUS_PredefMode ordered by Mode.
std::vector<AliasModeRow> ReadAliasModes(sqlite3* catalogue);

// The position the dialog opens on: the mode's own row, or "Bytes in Bits"
// (the default mode) when no mode is chosen yet (below 1); -1 when the
// catalogue has no such row.
int InitialAliasPosition(const std::vector<AliasModeRow>& modes, int mode);

// The six addresses as five digits: an alias from 1 to 60,000 is where the
// block begins, less 20,000 above 50,000; any other leaves the block at its
// own start (which for 50001 also shows as 30001).
std::array<std::string, 6> ShowAliases(const std::array<int, 6>& aliases);

}  // namespace ioconfig
