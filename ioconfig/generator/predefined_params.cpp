#include "ioconfig/generator/predefined_params.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/direct_link_lines.h"
#include "ioconfig/generator/io_block.h"
#include "sysdef/writer/config_lines.h"
#include "sysdef/writer/file_head.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 81225;

using configdb::IntToStr;
using sysdef::LineSafe;
using sysdef::WriteLine;

// The mappings of every mapped parameter: IOParamID, the address, the shown
// parameter name (NULL when not function-mapped), the tag, the end, the
// comment and the order among the parameter's mappings.
CString MappingSource(const WriterContext& context) {
  if (context.IsElgal()) {
    return "SELECT e.IOParamID, CASE WHEN f.AddrStart IS NULL THEN e.OSRAddr ELSE f.AddrStart + (e.OSRAddr % 10000) "
           "END AS Addr, f.ParamName AS Shown, CASE WHEN f.AddrStart IS NULL THEN NULL ELSE 'HSTCON' END AS Tag, "
           "f.AddrEnd AS AddrEnd, f.Comment AS Comment, ifnull(f.MapOrder, 0) AS MapOrder FROM main.ElgalList AS e "
           "LEFT JOIN SysDB.ElgalMap AS f ON f.IOType = 'DI' AND upper(e.CardType) = 'CRTU' AND "
           "upper(e.ELGALIOType) = 'DI' AND upper(e.IOType) = 'DI'";
  }
  const CString table = context.MapTable();
  if (table.IsEmpty()) {
    return "SELECT NULL AS IOParamID, NULL AS Addr, NULL AS Shown, NULL AS Tag, NULL AS AddrEnd, NULL AS Comment, 0 AS "
           "MapOrder WHERE 0";
  }
  if (context.IsIvc()) {
    // Each IVCMap row of the parameter's I/O type, shifted by the offset of
    // the map address from the type's first row.
    return "SELECT m.IOParamID, f.AddrStart + (m.Addr - s.AddrStart) AS Addr, f.ParamName AS Shown, CASE WHEN "
           "f.IOType = 'DI' AND f.ParamName = 'count' THEN 'HSTCON' ELSE '' END AS Tag, f.AddrEnd AS AddrEnd, "
           "f.Comment AS Comment, f.MapOrder AS MapOrder FROM UserDB." +
           table +
           " AS m JOIN UserDB.TempIOParams AS p ON p.IOParamID = m.IOParamID JOIN UserDB.TempIOs AS i ON i.IOID = "
           "p.IOID JOIN SysDB.IVCMap_View AS f ON f.BusType = ? AND f.IOType = i.IOType JOIN SysDB.IVCMap_View AS s ON "
           "s.BusType = f.BusType AND s.IOType = f.IOType AND s.MapOrder = 1";
  }
  return "SELECT IOParamID, Addr, NULL AS Shown, NULL AS Tag, NULL AS AddrEnd, NULL AS Comment, 0 AS MapOrder FROM "
         "UserDB." +
         table;
}

}  // namespace

void WritePredefinedCardParams(const WriterContext& context, std::FILE* file, int cardId, int unitId, bool dcpUnit) {
  const StatementKeywords& kw = context.kw;
  if (context.IsElgal()) BuildElgalList(context, true);
  configdb::SqlParams params;
  if (context.IsIvc() && !context.MapTable().IsEmpty()) params.push_back(context.busType);
  params.push_back(IntToStr(unitId));
  CString cardFilter;
  if (cardId != 0) {
    cardFilter = " AND i.CardID = ?";
    params.push_back(IntToStr(cardId));
  }
  const CString sql =
      "SELECT i.IONumber, i.CardID, p.ParamName, p.Value, p.Description, m.Addr, m.Shown, m.Tag, m.Comment, "
      "m.IOParamID IS NOT NULL, (SELECT b.Addr FROM UserDB.TempPlayback AS b WHERE b.IOID = i.IOID LIMIT 1) "
      "FROM UserDB.TempIOs AS i JOIN UserDB.TempIOParams AS p ON p.IOID = i.IOID "
      "JOIN main.ParamList AS l ON l.IOParamID = p.IOParamID AND l.Available = 'Yes' LEFT JOIN (" +
      MappingSource(context) +
      ") AS m ON m.IOParamID = p.IOParamID AND (m.AddrEnd IS NULL OR m.Addr < m.AddrEnd) "
      "WHERE i.UnitID = ?" +
      cardFilter + " ORDER BY i.IONumber, p.IOParamID, m.MapOrder";
  {
    configdb::SqlRows rows(context.db.scratch, sql, kTrace + 1, params);
    if (!rows.Prepared()) {
      context.ReportStatement(sql, sqlite3_errmsg(context.db.scratch));
    } else {
      CString lastValue;
      bool firstRow = true;
      int lastNumber = 0;
      while (rows.Next()) {
        const int ioNumber = rows.Int(0);
        const CString index = IntToStr(ioNumber - 1);
        const CString paramName = LineSafe(rows.Text(2));
        const CString value = LineSafe(rows.Text(3));
        const CString description = LineSafe(rows.Text(4));
        const bool functionMapped = !rows.IsNull(6);
        if (rows.Int(9) != 0 && !rows.IsNull(5)) {
          CString line = kw.ioParamMap + "( " + index + ", " + (functionMapped ? LineSafe(rows.Text(6)) : paramName) +
                         ", " + sysdef::PadAddress(rows.Int64(5)) + ")";
          line += (paramName == "value" && !rows.IsNull(10)) ? "\tPB(" + LineSafe(rows.Text(10)) + ")" : CString("\t");
          if (functionMapped) {
            line += "\t" + (dcpUnit ? CString() : LineSafe(rows.Text(7)));
            if (!rows.Text(8).IsEmpty()) line += "\t// " + LineSafe(rows.Text(8));
          } else if (!description.IsEmpty()) {
            line += "\t\t// " + description;
          }
          WriteLine(file, line);
        }
        if (!value.IsEmpty()) {
          CString line = kw.ioParamValue + "( " + index + ", " + paramName + ", " + value + " )";
          if (!description.IsEmpty()) line += "\t\t// " + description;
          if (line != lastValue) WriteLine(file, line);
          lastValue = line;
        }
        if (firstRow || ioNumber != lastNumber) {
          const DirectLinkLines links =
              WriteDirectLinkLines(context.db.scratch, file, rows.Int(1), unitId, ioNumber);
          if (links.failed) context.ReportStatement(links.statement, links.error);
        }
        firstRow = false;
        lastNumber = ioNumber;
      }
    }
  }
  DropElgalList(context);
}

}  // namespace ioconfig
