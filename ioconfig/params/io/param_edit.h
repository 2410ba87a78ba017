#pragma once
// Editing one row of the IO Configuration dialog's parameter list: who the
// parameter belongs to (the IO Parameter dialog's labels), the catalogue
// values it may take on its card, and how an accepted edit is written back
// into the row. Nothing here writes the database.
#include <vector>

#include "ioconfig/params/io/param_rows.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

struct ParamIdentity {
  int unitId = 0;
  int cardNumber = 0;
  CString cardType;  // the unit's type for its own I/Os
  CString systemName, unitDescription, busType;
};
ParamIdentity LoadParamIdentity(sqlite3* user, int unitId, int cardId);

// "Description" followed by its unit for each catalogue value of the
// parameter whose condition holds and which the card may take, in list order.
std::vector<CString> ValueListTexts(sqlite3* user, sqlite3* catalogue, int ioId, int headIoId, const CString& paramName,
                                    int cardNumber);

// A value chosen with its unit ("24V" where the unit is "V") without the
// unit and trailing blanks; other texts unchanged.
CString WithoutUnit(const CString& text, const CString& unit);

struct AcceptedEdit {
  CString value;  // the chosen or typed value; "" for a target
  CString description;
  CString mapAddress;
  CString target;
};
// Writes an accepted edit into the row as the list shows it; true when the
// row changed (or was rewritten) so that OK is to be offered.
bool ApplyAcceptedEdit(ParamRow& row, const AcceptedEdit& edit, const CString& ioTypeDescription,
                       const CString& portConfig);

// Parameters on which other rows' decorations, conditions and real values
// depend: editing one saves and reloads the I/O at once.
bool EditReloadsList(const CString& paramName, const CString& ioTypeDescription);

}  // namespace ioconfig
