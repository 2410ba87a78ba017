// Which unit, I/O and parameter a parameter row of the page's lists shows,
// found again from the texts the row shows (unit name or ESN, card number, I/O
// number, parameter name) within the chosen system (row_identity.h).
#include "ioconfig/mapping/page/row_identity.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/mapping/page/list_rows.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 71130;

// The condition naming the row's unit, card and I/O in the system, with
// the unit's text as its one value; false when the card or I/O is no number.
bool IoOfRow(const PageContext& page, const ListCells& cells, CString& condition, configdb::SqlParams& params) {
  int card = 0;
  int io = 0;
  if (cells.size() < 3 || !configdb::ParseIntStrict(cells[1], card) || !configdb::ParseIntStrict(cells[2], io)) {
    return false;
  }
  condition = CString(" WHERE TempBaseUnit.") + (page.State().displayEsn ? "ESN" : "Description") +
              " = ? AND TempCards.CardNumber = " + configdb::IntToStr(card) +
              " AND TempIOs.IONumber = " + configdb::IntToStr(io) +
              " AND TempBaseUnit.SystemID = " + configdb::IntToStr(page.State().systemId);
  params = {cells[0]};
  return true;
}

constexpr const char* kIoJoins =
    " FROM TempIOs INNER JOIN TempCards ON TempIOs.CardID = TempCards.CardID INNER JOIN TempBaseUnit ON "
    "TempIOs.UnitID = TempBaseUnit.UnitID";

int FirstIdOrNone(sqlite3* user, const CString& sql, unsigned trace, const configdb::SqlParams& params) {
  configdb::SqlRows rows(user, sql, trace, params);
  return rows.Next() ? rows.Int(0) : -1;
}

}  // namespace

int FindIoIdOfRow(const PageContext& page, MappingList list, int row) {
  if (row < 0) return -1;
  CString condition;
  configdb::SqlParams params;
  if (!IoOfRow(page, ReadListRow(page, list, row), condition, params)) return -1;
  return FirstIdOrNone(page.Db().user, CString("SELECT IOID") + kIoJoins + condition, kTrace, params);
}

int FindIoParamIdOfRow(const PageContext& page, MappingList list, int row) {
  if (row < 0) return -1;
  const ListCells cells = ReadListRow(page, list, row);
  if (cells.size() < 4) return -1;
  CString param = cells[3];
  if (param.StartsWith("(")) {
    if (list != MappingList::kMiddle) return kUnsupportedParamRow;
    param = param.Mid(1);
    if (param.Right(1) == ")") param = param.Left(param.GetLength() - 1);
  }
  CString condition;
  configdb::SqlParams params;
  if (!IoOfRow(page, cells, condition, params)) return -1;
  params.push_back(param);
  return FirstIdOrNone(page.Db().user,
                       CString("SELECT IOParamID FROM TempIOParams INNER JOIN TempIOs ON TempIOParams.IOID = TempIOs.IOID "
                               "INNER JOIN TempCards ON TempIOs.CardID = TempCards.CardID INNER JOIN TempBaseUnit ON "
                               "TempIOs.UnitID = TempBaseUnit.UnitID") +
                           condition + " AND TempIOParams.ParamName = ?",
                       kTrace + 1, params);
}

}  // namespace ioconfig
