#pragma once
// The Elgal point list ELGALAddrList: every point of every Elgal card of the
// working copy (system, card type, slot, unit, kind DO/DI/AI, number), in
// slot order, then unit, kind and number. It lives in the scratch database
// and as a copy in the user database; OSRAddr is filled later
// (EnsureElgalOsrAddr).
#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Rebuilds the scratch list from TempELGALCards and the catalogue's card
// kinds (a card type the catalogue lacks gives no points) and replaces the
// user database's copy, all as one change. 0, or 1 when both lists were
// left as they were.
int BuildElgalAddrList(const Connections& db);

// The condition (" AND IOType = 'DI'" ...) that keeps the points of the kind
// the chosen range shows: DI on bit inputs, DO on bit outputs, AI of CRTU
// cards on byte inputs, AI of Analog cards on word inputs; "" for any other.
CString ElgalPointCondition(const MappingPageState& state);

// Slot, unit and point number of list row `row` (counted from 0) of a
// scratch table; false, the outputs untouched, when there is no such row.
bool GetElgalPointOfRow(sqlite3* scratch, const CString& table, int row, int& slot, int& unit, int& address);

// The CardID in the system's slot; 0 when the slot is empty.
int GetElgalCardIdBySlot(sqlite3* user, int systemId, int slot);
// The card type of a card; "" when there is no such card.
CString GetElgalCardType(sqlite3* user, int cardId);

}  // namespace ioconfig
