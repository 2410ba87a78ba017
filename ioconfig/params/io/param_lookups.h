#pragma once
// The working-copy and catalogue lookups behind a parameter's shown value:
// the catalogue's value conditions, a stored value's description and back,
// a pointer's target text and the I/O it names. Values are bound; only a
// condition, which is catalogue text, becomes part of a statement.
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Whether a catalogue value condition (an expression over one parameter row,
// `ParamName = "control" AND Value = "on"`) holds for the parameters of I/O
// `id`; `secondId` -1 tests the template `id` instead, any other non-zero
// `secondId` the I/O it names (a serial array's head). An empty condition
// holds; without a non-empty 'control' parameter none does, nor does a text
// that is no expression.
bool ConditionHolds(sqlite3* user, const CString& condition, int id, int secondId);

// Whether the catalogue lists `value` among the values of parameter `paramName`.
bool CatalogueListsValue(sqlite3* catalogue, const CString& paramName, const CString& value);

// The description of a stored value whose condition holds; "" when none.
CString DescriptionOfValue(sqlite3* user, sqlite3* catalogue, const CString& value, const CString& paramName, int id,
                           int secondId);
// The stored value of a shown description (the first catalogue row of that
// description and parameter); the text itself when there is none.
CString ValueOfDescription(sqlite3* catalogue, const CString& text, const CString& paramName);

// "Card 2, IO 3 (flow)" for a target on a card; the parameter alone for a
// named constant (target I/O 0); "" for a target on the unit's own card 0 or
// an I/O without a row.
CString FormatTargetText(sqlite3* user, int targetIoId, const CString& param);
// The I/O that a card and I/O number of the unit name; 0 when none.
int FindTargetIoId(sqlite3* user, int unitId, int cardNumber, int ioNumber);

// The bus type of the unit that owns an I/O; "" when none.
CString BusTypeOfIo(sqlite3* user, int ioId);

}  // namespace ioconfig
