#pragma once
// The memory a unit's I/O parameters occupy in the unit, which the commands
// that add cards, serial arrays or parameters hold below the unit's limit.
struct sqlite3;

namespace ioconfig {

// A unit holds at most this many bytes of I/O parameters.
constexpr int kUnitMemoryLimit = 448;

// The bytes the unit's parameters (in the working copy of `db`) need: bit
// parameters packed eight to a byte per data type, access and storage group
// (one byte more per non-empty group), the bit total rounded up to an even
// number; 4 bytes for each 32-bit parameter, nothing for "VAR", 2 for every
// other type; plus each declared 'size' rounded up to an even number.
int GetUnitMemoryUse(sqlite3* db, int unitId);

}  // namespace ioconfig
