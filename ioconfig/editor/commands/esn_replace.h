#pragma once
// The rules of Replace ESN: how the cards of a unit compare with the card
// table a connected unit reported, the instructions for a replacement the
// editor cannot make, the name proposed when a unit's name carries its ESN,
// and the working-copy change itself. Plain code over the current user
// connection `db`; the new ESN, type and name are bound.
#include <array>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Slot 0 is the radio (card 0), slot 1 the platform, 2..7 expansion cards;
// each holds a card model, 0 for an empty slot.
using CardModels = std::array<int, 8>;
// The first three characters of a card type or card-table entry as a
// decimal number; 0 when they are not one.
int CardModel(const CString& text);
// The unit's cards in slots 0..7.
CardModels ReadCardModels(sqlite3* db, int unitId);

// "" when every slot matches; otherwise the note naming the connected
// unit's ESN and the old ESN, then either the one incompatible radio or
// platform line, or a line for every expansion card that is missing, extra,
// of another model or in another slot.
CString CardComparisonNote(const CardModels& oldCards, const CardModels& newCards, const CString& newEsn,
                           const CString& oldEsn);

// What to do by hand when the connected unit cannot replace the unit in
// place, its steps numbered on (with a playback step when playback is on).
CString ManualReplacementText(const CString& newEsn, const CString& unitLabel, bool playback);

// The name with the trailing characters it shares with the old ESN taken
// from the new ESN (one more when the new ESN's character before them is
// above "0"); "" when they share fewer than four.
CString ProposedUnitName(const CString& name, const CString& oldEsn, const CString& newEsn);

struct EsnReplacement {
  int unitId = 0;
  CString unitType;  // the type and newest version the unit gets
  CString version;
  CString esn;
  CString name;
};
// The unit and its card 0 get the new type, version, ESN and name. The
// error count (0 done; reported otherwise).
int ReplaceEsnRows(sqlite3* db, const EsnReplacement& replacement);

}  // namespace ioconfig
