#pragma once
// The working-copy side of the script, serial-array and I/O commands: the
// catalogue's script and serial-array choices for a card (or for the unit
// itself, card 0), adding such an I/O with its default parameters after the
// card's last I/O, and deleting an I/O with the rest of its card renumbered.
// `db` is the current user connection (catalogue attached as SysDB); names,
// types and versions are bound. Each change is one transaction.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// The catalogue type and version an I/O of the unit's card is chosen by: the
// card's, or the unit's own for card 0 (or a card id below 1).
struct IoOwner {
  int unitId = 0;
  int cardId = 0;
  CString type;
  CString version;
};
IoOwner ReadIoOwner(sqlite3* db, int unitId, int cardId);

// "SCRIPT    0": the choice shown, and the type and full version it adds.
struct IoChoice {
  CString shown;
  CString type;
  CString version;
};
std::vector<IoChoice> ScriptChoices(sqlite3* catalogue, const IoOwner& owner);
// Serial-array versions shown without their trailing digits; "SUB_" versions
// only once the card holds a head ("BLOCK_" version).
std::vector<IoChoice> SerialArrayChoices(sqlite3* db, sqlite3* catalogue, const IoOwner& owner);

// The highest I/O number of the unit's card; 0 when it has none.
int MaxIONumber(sqlite3* db, int unitId, int cardId);

struct IoAddResult {
  enum Kind { kAdded, kOverMemory, kFailed } kind = kFailed;
  int ioId = 0;
  int ioNumber = 0;
};
// The I/O after the card's last one, renamable, with the default parameters
// of its version; with `memoryLimit` a unit that would need more than its
// memory is left as it was.
IoAddResult AddIoRow(sqlite3* db, const IoOwner& owner, const IoChoice& choice, const CString& name,
                     bool memoryLimit);

// The I/O and its parameters go; the higher I/Os of its card move down by
// one. The number of rows changed (0: nothing was deleted).
int DeleteIoRow(sqlite3* db, int ioId);

}  // namespace ioconfig
