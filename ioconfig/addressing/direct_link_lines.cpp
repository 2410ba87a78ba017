/*
 * Writes the IOPLNK lines of one I/O's linked parameters. The query joins ParamList to
 * TempDirectMapping on either end of a link and keeps only parameters that appear in some link.
 * Rows are ordered by the link's input parameter, so the lines of one link come together, and that
 * input's ID is found or added in the link-number list to give each line's number.
 */
#include "ioconfig/addressing/direct_link_lines.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/value_list.h"
#include "sysdef/writer/config_lines.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 71960;
// The value list the configuration-file writer keeps for link numbers.
constexpr int kLinkNumberList = 2;

}  // namespace

DirectLinkLines WriteDirectLinkLines(sqlite3* scratch, std::FILE* file, int cardId, int unitId, int ioNumber) {
  using configdb::IntToStr;
  DirectLinkLines result;
  // m.FromIOParamID is the link's input whether p is its input or its output. IONumber 3 with
  // parameter value starts the text "IOPLNK( 2, value, ".
  const CString sql =
      "SELECT DISTINCT 'IOPLNK( ' || (IONumber - 1) || ', ' || ParamName || ', ', m.FromIOParamID FROM ParamList AS p "
      "LEFT JOIN TempDirectMapping AS m ON p.IOParamID = m.FromIOParamID OR p.IOParamID = m.ToIOParamID WHERE CardID "
      "= " +
      IntToStr(cardId) + " AND UnitID = " + IntToStr(unitId) + " AND IONumber = " + IntToStr(ioNumber) +
      " AND IOParamID IN (SELECT FromIOParamID FROM TempDirectMapping UNION SELECT ToIOParamID FROM "
      "TempDirectMapping) ORDER BY m.FromIOParamID, 1";
  configdb::SqlRows rows(scratch, sql, kTrace);
  if (!rows.Prepared()) {
    result.failed = true;
    result.statement = sql;
    result.error = sqlite3_errmsg(scratch);
    return result;
  }
  while (rows.Next()) {
    // A NULL ParamName or IONumber makes the concatenated text NULL, and such a row writes
    // nothing.
    if (rows.IsNull(0)) continue;
    const int number = configdb::IntListOp(kLinkNumberList, rows.Int(1), configdb::kValueListFindOrAdd,
                                           configdb::kValueListInts);
    // Only lines that WriteLine reports as written are counted.
    if (sysdef::WriteLine(file, rows.Text(0) + IntToStr(number) + " )")) ++result.written;
  }
  return result;
}

}  // namespace ioconfig
