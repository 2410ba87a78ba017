// What the IO Parameter dialog may edit of a parameter, its targets and value limits (param_info.h).
#include "ioconfig/params/io/param_info.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/table_names.h"
#include "ioconfig/params/io/param_display.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 52400;

using configdb::IntToStr;

}  // namespace

ParamInfo LoadParamInfo(sqlite3* user, sqlite3* catalogue, int ioId, const CString& paramName, const CString& busType) {
  ParamInfo info;
  CString ioType, version;
  {
    // The I/O's type and version pick its catalogue definition. A missing I/O leaves both empty,
    // so that query finds nothing.
    configdb::SqlRows io(user, "SELECT IOType, Version FROM TempIOs WHERE IOID = ?", kTrace, {IntToStr(ioId)});
    if (io.Next()) {
      ioType = io.Text(0);
      version = io.Text(1);
    }
  }
  info.ioParamId = configdb::SqlQueryInt(user, "SELECT IOParamID FROM IOParams_View WHERE IOID = ? AND ParamName = ?",
                                         kTrace + 1, {IntToStr(ioId), paramName});
  // True when some pointer in TempIOParams names this I/O and parameter as its target.
  info.targeted = configdb::SqlQueryInt(user,
                                        "SELECT COUNT(*) FROM IOParams_View INNER JOIN TempIOParams ON "
                                        "IOParams_View.IOID = TempIOParams.TargetIOID AND IOParams_View.ParamName = "
                                        "TempIOParams.TargetIOParam WHERE IOParams_View.IOParamID = ?",
                                        kTrace + 2, {IntToStr(info.ioParamId)}) > 0;
  // The bus picks a DataTypes column by name. No column skips the query, so the data type stays
  // empty and the parameter is no pointer.
  const CString column = BusColumn(busType);
  if (!column.IsEmpty()) {
    configdb::SqlRows row(catalogue,
                          "SELECT IOParameters_View.Storage, DataTypes.DataType, IOParameters_View.TargetIO, "
                          "IOParameters_View.TargetIOParam, IOParameters_View.ScriptAccess, DataTypes." +
                              column +
                              " FROM IOParameters_View INNER JOIN DataTypes ON IOParameters_View.DataType = "
                              "DataTypes.DataType WHERE IOParameters_View.IOType = ? AND IOParameters_View.IOVersion = "
                              "? AND IOParameters_View.ParamName = ?",
                          kTrace + 3, {ioType, version, paramName});
    if (row.Next()) {
      info.storage = row.Text(0);
      info.dataType = row.Text(1);
      info.target.targetIoType = row.Text(2);
      info.target.targetParam = row.Text(3);
      info.target.scriptAccess = row.Text(4);
    }
  }
  CString lower = info.dataType;
  lower.MakeLower();
  // Only these three data types, in any case, make a pointer. Any other parameter returns with no
  // target choices.
  info.pointer = lower == "bptr" || lower == "sptr" || lower == "lptr";
  if (!info.pointer) return info;
  CString targetType = info.target.targetIoType;
  // The upper-cased type is kept in the rule that TargetChoices and the constant lookup use.
  targetType.MakeUpper();
  info.target.targetIoType = targetType;
  info.target.restrict = configdb::SqlQueryText(catalogue, "SELECT TargetRestrict FROM IOTypes_View WHERE IOType = ?",
                                                kTrace + 4, {targetType});
  // A "Reject" restriction leaves the target list empty.
  if (info.target.restrict.EqualsNoCase("Reject")) return info;
  info.targets = TargetChoices(user, catalogue, ioId, info.ioParamId, info.target, busType);
  return info;
}

std::vector<CString> TargetChoices(sqlite3* user, sqlite3* catalogue, int ioId, int ioParamId, const TargetRule& rule,
                                   const CString& busType) {
  // kUntarget comes first, then matching parameters on the same unit in card and I/O order, then
  // the catalogue's named constants.
  std::vector<CString> choices{kUntarget};
  // The inner join on TempCards means only I/Os on a card can match. The unit is taken from the
  // pointer's own I/O.
  CString sql =
      "SELECT TempCards.CardNumber, TempIOs.IONumber, TempIOParams.ParamName FROM TempCards INNER JOIN TempIOs ON "
      "TempCards.CardID = TempIOs.CardID AND TempCards.UnitID = TempIOs.UnitID INNER JOIN TempIOParams ON "
      "TempIOParams.IOID = TempIOs.IOID WHERE TempIOs.UnitID = (SELECT UnitID FROM TempIOs WHERE IOID = ?) AND "
      "TempIOs.IOType = ? AND TempIOParams.ParamName = ?";
  configdb::SqlParams params{IntToStr(ioId), rule.targetIoType, rule.targetParam};
  const CString map = MapTable(busType);
  // A target the script writes ("W") is left out while the bus's map table maps it at an address
  // above 0.
  if (rule.scriptAccess == "W" && !map.IsEmpty()) {
    sql += " AND TempIOParams.IOParamID NOT IN (SELECT IOParamID FROM " + map + " WHERE ADDR > 0)";
  }
  // Under "Unique", a parameter that another pointer already targets is left out. The edited
  // pointer's own IOParamID is excluded from that test, so its current target is still offered.
  if (rule.restrict.EqualsNoCase("Unique")) {
    sql +=
        " AND TempIOParams.IOParamID NOT IN (SELECT IOParams_View.IOParamID FROM IOParams_View INNER JOIN TempIOParams "
        "AS Pointer ON IOParams_View.IOID = Pointer.TargetIOID AND IOParams_View.ParamName = Pointer.TargetIOParam "
        "WHERE Pointer.TargetIOID > 0 AND Pointer.IOParamID <> ?)";
    params.push_back(IntToStr(ioParamId));
  }
  {
    configdb::SqlRows rows(user, sql + " ORDER BY TempCards.CardNumber, TempIOs.IONumber", kTrace + 5, params);
    while (rows.Next()) choices.push_back(TargetText(rows.Int(0), rows.Int(1), rows.Text(2)));
  }
  configdb::SqlRows consts(catalogue, "SELECT Const FROM TargetConst WHERE TargetIO = ? AND TargetIOParam = ?",
                           kTrace + 6, {rule.targetIoType, rule.targetParam});
  while (consts.Next()) choices.push_back(consts.Text(0));
  return choices;
}

std::optional<CString> ValueRefusal(sqlite3* user, int ioId, const CString& paramName, const CString& text) {
  // An empty value is always accepted.
  if (text.IsEmpty()) return std::nullopt;
  if (!configdb::IsNumericText(text, false)) return CString("Value should be numeric.");
  // A text that passes the character test but is no plain whole number (an overflow, for one)
  // leaves value empty and is refused below.
  const std::optional<long long> value = ParseWholeNumber(text);
  const CString dataType = configdb::SqlQueryText(
      user, "SELECT DataType FROM TempIOParams WHERE IOID = ? AND ParamName = ?", kTrace + 7, {IntToStr(ioId), paramName});
  long long minimum = 0, maximum = 0;
  {
    configdb::SqlRows limits(user, "SELECT Minimum, Maximum FROM SysDB.DataTypes WHERE DataType = ?", kTrace + 8,
                             {dataType});
    if (limits.Next()) {
      minimum = limits.Int64(0);
      maximum = limits.Int64(1);
    }
  }
  // No DataTypes row, or limits both 0, means no range. Example: limits 0 and 255 refuse 256 with
  // "Value out of range (from 0 to 255).".
  if (minimum == 0 && maximum == 0) {
    // Without limits any whole number is taken, as long as it is one.
    if (!value) return CString("Value should be numeric.");
    return std::nullopt;
  }
  if (!value || *value < minimum || *value > maximum) {
    return "Value out of range (from " + CString(std::to_string(minimum)) + " to " + CString(std::to_string(maximum)) +
           ").";
  }
  return std::nullopt;
}

bool ValueOfferedOnCard(const CString& paramName, const CString& description, int cardNumber) {
  // Card 1 takes every value. On other cards, a port configuration containing "0." and a voltage
  // containing "3" are withheld, so "0.6V max" is not offered on card 2.
  if (cardNumber == 1) return true;
  if (paramName == "port_cfg" && description.Find("0.") >= 0) return false;
  if (paramName == "voltage" && description.Find("3") >= 0) return false;
  return true;
}

}  // namespace ioconfig
