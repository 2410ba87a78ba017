#pragma once
// "Clear Map" of the tree's and the systems list's menus: every bus
// mapping, direct link (both directions) and playback link of a system, unit,
// card or I/O removed, as one change of the working copy.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

enum class ClearMapLevel { kSystem = 1, kUnit = 2, kCard = 3, kIo = 4 };

struct ClearMapNode {
  int systemId = 0;
  ClearMapLevel level = ClearMapLevel::kSystem;
  int id = 0;  // the SystemID, UnitID, CardID or IOID of the level
};

// "Clear all mapped address for this card, are you sure?" and its kin.
CString ClearMapQuestion(ClearMapLevel level);

// The rows removed (0: nothing was mapped or linked), or -1 when the change
// failed; then nothing was removed and the failure was reported.
int ClearMapping(sqlite3* user, const ClearMapNode& node);

}  // namespace ioconfig
