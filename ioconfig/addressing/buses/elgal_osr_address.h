#pragma once
// Native addresses of Elgal points. An Elgal point is known by its card
// slot, unit, kind (DO, DI, AI) and number; its native address depends on
// the card type: CRTU cards pack their units' points, other cards number
// them per slot.
#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ioconfig {

// Fills OSRADDR of an Elgal point table from its kind, card type, slot,
// unit and ADDR (LIST1 names the first three ELGALCard, ELGALSlot and
// ELGALUnit, every other table CardType, Slot and Unit). Rows of another
// kind, and AI points of a card other than Analog or CRTU, keep their value.
// 0, or 1 when the table was left unchanged.
int ComputeElgalOsrAddress(sqlite3* db, const CString& table);

// Gives TempELGALMap and ELGALAddrList of the user database an OSRAddr
// column, and recomputes it for every row of a table that has a NULL one.
void EnsureElgalOsrAddr(const Connections& db);

// The text of an Elgal point in the address lists, from the current row of
// a statement whose columns are CardType, Slot, Unit, ADDR, ELGALIOType,
// OSRADDR, Occupied. Kind 0: "Card 2, CRTU 3, DI 5" while the lists show bus
// addresses and the row has a slot and a unit, else the native address;
// kind 1: the occupancy; any other kind: "".
CString ElgalAddressText(sqlite3_stmt* row, int kind, const MappingPageState& state);

}  // namespace ioconfig
