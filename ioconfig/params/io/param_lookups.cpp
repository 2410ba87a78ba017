// The working-copy and catalogue lookups behind a parameter's shown value (param_lookups.h).
#include "ioconfig/params/io/param_lookups.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"

namespace ioconfig {
namespace {

// Base of the numbers passed with each statement of this file; every query adds its own offset,
// kTrace + 1 to kTrace + 7.
constexpr unsigned kTrace = 52100;

using configdb::IntToStr;

// The catalogue's conditions that are no expression are not errors of the
// program, so they are tested without a line in the SQL log.
bool CountIsPositive(sqlite3* db, const CString& sql, const configdb::SqlParams& params) {
  sqlite3_stmt* stmt = nullptr;
  // A statement that does not prepare counts as a condition that does not hold; a handle that was
  // still made is finalized before returning.
  if (configdb::SqlPrepare(db, sql, -1, kTrace, &stmt, nullptr, configdb::kKindSilent) != SQLITE_OK || !stmt) {
    if (stmt) sqlite3_finalize(stmt);
    return false;
  }
  bool positive = false;
  // COUNT(*) yields one row, so positive means at least one parameter row satisfied the
  // expression; a failed bind or step leaves false.
  if (configdb::SqlBindAll(stmt, params) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    positive = sqlite3_column_int64(stmt, 0) > 0;
  }
  sqlite3_finalize(stmt);
  return positive;
}

}  // namespace

bool ConditionHolds(sqlite3* user, const CString& condition, int id, int secondId) {
  if (condition.IsEmpty()) return true;
  // One expression: nothing may end the statement or open a comment.
  if (condition.FindOneOf(";") >= 0 || condition.Find("--") >= 0 || condition.Find("/*") >= 0) return false;
  // rowsOf picks whose rows are read: secondId -1 reads template id, 0 reads I/O id, and any other
  // value, e.g. 7, reads I/O 7 instead of id.
  const bool onTemplate = secondId == -1;
  const int rowsOf = (secondId != 0 && !onTemplate) ? secondId : id;
  // A FROM tail ending in one bound placeholder, shared by both queries so that the 'control'
  // lookup and the count read the same rows.
  const CString rows = onTemplate ? "TempTemplateParams WHERE TemplateID = ?" : "TempIOParams WHERE IOID = ?";
  const CString control = configdb::SqlQueryText(
      user, "SELECT Value FROM " + rows + " AND ParamName = 'control'", kTrace + 1, {IntToStr(rowsOf)});
  // A missing 'control' row and one with an empty value both stop here, before the catalogue text
  // is run.
  if (control.IsEmpty()) return false;
  CString expression = condition;
  // Double quotes become single ones so that `Value = "on"` compares with the string 'on' in
  // SQLite instead of being taken as an identifier.
  expression.Replace('"', '\'');
  // The parentheses keep an OR inside the condition within the ID filter, so only the chosen rows
  // are counted.
  return CountIsPositive(user, "SELECT COUNT(*) FROM " + rows + " AND (" + expression + ")", {IntToStr(rowsOf)});
}

bool CatalogueListsValue(sqlite3* catalogue, const CString& paramName, const CString& value) {
  return configdb::SqlQueryInt(catalogue, "SELECT COUNT(*) FROM IOValues WHERE ParamName = ? AND Value = ?", kTrace + 7,
                               {paramName, value}) > 0;
}

CString DescriptionOfValue(sqlite3* user, sqlite3* catalogue, const CString& value, const CString& paramName, int id,
                           int secondId) {
  // Catalogue rows of one value are tried in the order returned; the first whose condition holds
  // gives the description, so one value can read differently under different 'control' settings.
  configdb::SqlRows rows(catalogue, "SELECT Description, Condition FROM IOValues WHERE Value = ? AND ParamName = ?",
                         kTrace + 2, {value, paramName});
  while (rows.Next()) {
    if (ConditionHolds(user, rows.Text(1), id, secondId)) return rows.Text(0);
  }
  return CString();
}

CString ValueOfDescription(sqlite3* catalogue, const CString& text, const CString& paramName) {
  const CString value = configdb::SqlQueryText(
      catalogue, "SELECT Value FROM IOValues WHERE Description = ? AND ParamName = ?", kTrace + 3, {text, paramName});
  // A text that is no catalogue description, e.g. a typed "12", comes back unchanged as "12".
  return value.IsEmpty() ? text : value;
}

CString FormatTargetText(sqlite3* user, int targetIoId, const CString& param) {
  // Target I/O 0 marks a named constant: its name is the whole text.
  if (targetIoId == 0) return param;
  configdb::SqlRows rows(user,
                         "SELECT TempCards.CardNumber, TempIOs.IONumber FROM TempCards INNER JOIN TempIOs ON "
                         "TempCards.CardID = TempIOs.CardID WHERE TempIOs.IOID = ?",
                         kTrace + 4, {IntToStr(targetIoId)});
  // No row, or a card or I/O number of 0 or below, gives "".
  if (!rows.Next() || rows.Int(0) <= 0 || rows.Int(1) <= 0) return CString();
  // Card 2, I/O 3 and parameter "flow" give "Card 2, IO 3 (flow)".
  return "Card " + IntToStr(rows.Int(0)) + ", IO " + IntToStr(rows.Int(1)) + " (" + param + ")";
}

int FindTargetIoId(sqlite3* user, int unitId, int cardNumber, int ioNumber) {
  return configdb::SqlQueryInt(user,
                               "SELECT TempIOs.IOID FROM TempIOs INNER JOIN TempCards ON TempCards.CardID = "
                               "TempIOs.CardID WHERE TempIOs.UnitID = ? AND TempCards.CardNumber = ? AND "
                               "TempIOs.IONumber = ?",
                               kTrace + 5, {IntToStr(unitId), IntToStr(cardNumber), IntToStr(ioNumber)});
}

CString BusTypeOfIo(sqlite3* user, int ioId) {
  // The I/O reaches its unit's bus type through the UnitID they share.
  return configdb::SqlQueryText(
      user, "SELECT UnitList.BusType FROM UnitList INNER JOIN TempIOs ON UnitList.UnitID = TempIOs.UnitID WHERE "
            "TempIOs.IOID = ?",
      kTrace + 6, {IntToStr(ioId)});
}

}  // namespace ioconfig
