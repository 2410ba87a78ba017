// Editing one row of the parameter list: labels, the values it may take, the accepted edit (param_edit.h).
#include "ioconfig/params/io/param_edit.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/params/io/param_display.h"
#include "ioconfig/params/io/param_info.h"
#include "ioconfig/params/io/param_lookups.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 52500;

using configdb::IntToStr;

}  // namespace

ParamIdentity LoadParamIdentity(sqlite3* user, int unitId, int cardId) {
  ParamIdentity id;
  id.unitId = unitId;
  // A card ID above 0 takes the unit and card number from the card row, overriding the unitId
  // passed in. A unit's own I/O keeps card number 0.
  if (cardId > 0) {
    configdb::SqlRows card(user, "SELECT CardType, UnitID, CardNumber FROM TempCards WHERE CardID = ?", kTrace,
                           {IntToStr(cardId)});
    if (card.Next()) {
      id.cardType = card.Text(0);
      id.unitId = card.Int(1);
      id.cardNumber = card.Int(2);
    }
  }
  if (id.unitId != 0) {
    configdb::SqlRows unit(user, "SELECT SystemName, Description, BusType, UnitType FROM UnitList WHERE UnitID = ?",
                           kTrace + 1, {IntToStr(id.unitId)});
    if (unit.Next()) {
      id.systemName = unit.Text(0);
      id.unitDescription = unit.Text(1);
      id.busType = unit.Text(2);
      // Only when no card was read does the unit's type stand in as the card type.
      if (id.cardType.IsEmpty()) id.cardType = unit.Text(3);
    }
  }
  return id;
}

std::vector<CString> ValueListTexts(sqlite3* user, sqlite3* catalogue, int ioId, int headIoId, const CString& paramName,
                                    int cardNumber) {
  std::vector<CString> texts;
  CString type, version;
  {
    configdb::SqlRows io(user, "SELECT IOType, Version FROM TempIOs WHERE IOID = ?", kTrace + 2, {IntToStr(ioId)});
    if (io.Next()) {
      type = io.Text(0);
      version = io.Text(1);
    }
  }
  // An I/O missing from TempIOs gives an empty list, which the dialog takes as free entry.
  if (type.IsEmpty()) return texts;
  configdb::SqlRows values(catalogue,
                           "SELECT Description, Unit, Condition FROM IOValuesView WHERE IOType = ? AND Version = ? AND "
                           "ParamName = ? ORDER BY ListOrder",
                           kTrace + 3, {type, version, paramName});
  while (values.Next()) {
    if (!ConditionHolds(user, values.Text(2), ioId, headIoId)) continue;
    if (!ValueOfferedOnCard(paramName, values.Text(0), cardNumber)) continue;
    // Description and unit are joined with no space, so "24" and "V" give "24V". WithoutUnit
    // undoes this.
    texts.push_back(values.Text(0) + values.Text(1));
  }
  return texts;
}

CString WithoutUnit(const CString& text, const CString& unit) {
  CString result = text;
  // The unit is cut only when the text is longer than it, so a text equal to the unit stays.
  // Trailing blanks always go: "24 V" with unit "V" gives "24".
  if (!unit.IsEmpty() && result.GetLength() > unit.GetLength() && result.Right(unit.GetLength()) == unit) {
    result = result.Left(result.GetLength() - unit.GetLength());
  }
  result.TrimRight(" ");
  return result;
}

bool ApplyAcceptedEdit(ParamRow& row, const AcceptedEdit& edit, const CString& ioTypeDescription,
                       const CString& portConfig) {
  // The row is marked edited even when nothing changes, so SaveIo writes a pointer's target
  // instead of keeping the stored one.
  row.edited = true;
  // All four fields empty clears the row. The result is true only when there was text to lose.
  if (edit.value.IsEmpty() && edit.description.IsEmpty() && edit.mapAddress.IsEmpty() && edit.target.IsEmpty()) {
    const bool hadText = !row.value.IsEmpty() || !row.mapAddress.IsEmpty() || !row.description.IsEmpty();
    row.value.Empty();
    row.mapAddress.Empty();
    row.description.Empty();
    return hadText;
  }
  row.description = edit.description;
  row.mapAddress = edit.mapAddress == "Unmapped" ? CString() : edit.mapAddress;
  if (!edit.value.IsEmpty()) {
    // A typed value gets its real-value suffix recomputed: "2048" on a raw parameter of an analog
    // input at "15V max" becomes "2048 (7.500V)". Without a value, the target text is shown, and
    // kUntarget becomes empty.
    const CString value = WithoutUnit(edit.value, row.unit);
    row.value = value + RealValueSuffix(ioTypeDescription, row.name, value, portConfig);
  } else {
    row.value = edit.target == kUntarget ? CString() : edit.target;
  }
  return true;
}

bool EditReloadsList(const CString& paramName, const CString& ioTypeDescription) {
  // Names compare ignoring case. port_cfg reloads only on an analog input, where it sets the full
  // scale of the real values.
  if (paramName.EqualsNoCase("function") || paramName.EqualsNoCase("control") || paramName.EqualsNoCase("addr")) {
    return true;
  }
  return ioTypeDescription.Find("Analog Input") >= 0 && paramName.Find("port_cfg") >= 0;
}

}  // namespace ioconfig
