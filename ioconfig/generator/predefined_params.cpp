/*
 * Writes the IOPMAP and IOPVAL lines of a predefined card's parameters. MappingSource picks, per
 * bus kind, the joins, five columns and a tie-break order that turn a parameter's bus mapping into
 * zero or more address rows. WritePredefinedCardParams splices these into one query over the
 * unit's I/Os and available parameters and streams the rows. Each row may write a map line and a
 * value line, and the I/O's link lines follow each new I/O number. On Elgal, ElgalList is built
 * (with I/O types, addressed points only) before the query and dropped afterwards; on IVC the bus
 * type is bound first because the joins' placeholder comes before the WHERE clause.
 */
#include "ioconfig/generator/predefined_params.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/direct/direct_link_lines.h"
#include "ioconfig/generator/io_block.h"
#include "sysdef/writer/config_lines.h"
#include "sysdef/writer/file_head.h"

namespace ioconfig {
namespace {

// Base of the trace numbers passed with each statement.
constexpr unsigned kTrace = 81225;

using configdb::IntToStr;
using sysdef::LineSafe;
using sysdef::WriteLine;

// How a parameter's bus mappings join the parameter rows: the joins, then
// the columns present, address, shown name, tag, comment and order.
struct MappingJoin {
  // Join text placed before WHERE; each variant ends in a space or is empty.
  CString joins;
  // Always five columns: present flag, address, shown name, tag, comment.
  CString columns;
  // Tie-break after I/O number and parameter id, so a parameter's mapping rows come out in map or
  // address order.
  CString order;
};

// Joined directly rather than through a subquery, which a LEFT JOIN would
// materialise for every card.
MappingJoin MappingSource(const WriterContext& context) {
  if (context.IsElgal()) {
    // A CRTU point whose Elgal and I/O types are both DI.
    const CString crtuInput = "(upper(e.CardType) = 'CRTU' AND upper(e.ELGALIOType) = 'DI' AND upper(e.IOType) = 'DI')";
    // Such a point joins every ElgalMap DI row whose range holds AddrStart + OSRAddr % 10000:
    // OSRAddr 30012 with a row 100..200 gives address 112 and tag HSTCON. Other points keep
    // OSRAddr and have no shown name or tag. A CRTU input that finds no row counts as not present.
    return {"LEFT JOIN main.ElgalList AS e ON e.IOParamID = p.IOParamID LEFT JOIN SysDB.ElgalMap AS f ON " + crtuInput +
                " AND f.IOType = 'DI' AND f.AddrStart + (e.OSRAddr % 10000) < f.AddrEnd ",
            "e.IOParamID IS NOT NULL AND (f.ID IS NOT NULL OR NOT " + crtuInput +
                "), CASE WHEN f.ID IS NULL THEN e.OSRAddr ELSE f.AddrStart + (e.OSRAddr % 10000) END, f.ParamName, CASE "
                "WHEN f.ID IS NULL THEN NULL ELSE 'HSTCON' END, f.Comment",
            "f.MapOrder"};
  }
  const CString table = context.MapTable();
  // Without a map table the present flag is 0, so only value lines are written.
  if (table.IsEmpty()) return {"", "0, NULL, NULL, NULL, NULL", "p.IOParamID"};
  // s is the type's first IVCMap row. Every row f whose range fits the same offset gives an
  // address: map address 1005 with s starting at 1000 is offset 5, so rows starting at 1000 and
  // 2000 (ends 1010, 2010) give 1005 and 2005. No fitting row means no map line.
  if (context.IsIvc()) {
    // Each IVCMap row of the parameter's I/O type, shifted by the offset of
    // the map address from the type's first row.
    return {"LEFT JOIN UserDB." + table +
                " AS mm ON mm.IOParamID = p.IOParamID LEFT JOIN SysDB.IVCMap_View AS s ON mm.IOParamID IS NOT NULL AND "
                "s.BusType = ? AND s.IOType = i.IOType AND s.MapOrder = 1 LEFT JOIN SysDB.IVCMap_View AS f ON f.BusType "
                "= s.BusType AND f.IOType = s.IOType AND f.AddrStart + (mm.Addr - s.AddrStart) < f.AddrEnd ",
            "f.AddrStart IS NOT NULL, f.AddrStart + (mm.Addr - s.AddrStart), f.ParamName, CASE WHEN f.IOType = 'DI' AND "
            "f.ParamName = 'count' THEN 'HSTCON' ELSE '' END, f.Comment",
            "f.MapOrder"};
  }
  // Any other bus: one row per mapped address, shown under the parameter's own name, ordered by
  // address.
  return {"LEFT JOIN UserDB." + table + " AS mm ON mm.IOParamID = p.IOParamID ",
          "mm.IOParamID IS NOT NULL, mm.Addr, NULL, NULL, NULL", "mm.Addr"};
}

}  // namespace

void WritePredefinedCardParams(const WriterContext& context, std::FILE* file, int cardId, int unitId, bool dcpUnit) {
  const StatementKeywords& kw = context.kw;
  // withIoType is needed because the CRTU test reads e.IOType.
  if (context.IsElgal()) BuildElgalList(context, true);
  configdb::SqlParams params;
  // Bound first to match the "s.BusType = ?" placeholder in the IVC joins.
  if (context.IsIvc() && !context.MapTable().IsEmpty()) params.push_back(context.busType);
  params.push_back(IntToStr(unitId));
  CString cardFilter;
  // Card id 0 leaves the filter out, covering all the unit's cards.
  if (cardId != 0) {
    cardFilter = " AND i.CardID = ?";
    params.push_back(IntToStr(cardId));
  }
  const MappingJoin mapping = MappingSource(context);
  // Columns: I/O number, card, name, value, description, mapped, address,
  // shown name, tag, comment, playback.
  const CString sql = "SELECT i.IONumber, i.CardID, p.ParamName, p.Value, p.Description, " + mapping.columns +
                      ", (SELECT b.Addr FROM UserDB.TempPlayback AS b WHERE b.IOID = i.IOID LIMIT 1) "
                      "FROM UserDB.TempIOs AS i JOIN UserDB.TempIOParams AS p ON p.IOID = i.IOID "
                      "JOIN main.ParamList AS l ON l.IOParamID = p.IOParamID AND l.Available = 'Yes' " +
                      mapping.joins + "WHERE i.UnitID = ?" + cardFilter + " ORDER BY i.IONumber, p.IOParamID, " +
                      mapping.order;
  {
    WriterRows rows(*context.scratchStatements, sql, kTrace + 1, params);
    if (!rows.Prepared()) {
      context.ReportStatement(sql, sqlite3_errmsg(context.db.scratch));
    } else {
      CString lastValue;
      bool firstRow = true;
      int lastNumber = 0;
      while (rows.Next()) {
        const int ioNumber = rows.Int(0);
        // IOP lines index I/Os from zero: I/O number 1 gives "0".
        const CString index = IntToStr(ioNumber - 1);
        const CString paramName = LineSafe(rows.Text(2));
        const CString value = LineSafe(rows.Text(3));
        const CString description = LineSafe(rows.Text(4));
        const bool functionMapped = !rows.IsNull(7);
        // A map line needs the present flag and a non-NULL address.
        if (rows.Int(5) != 0 && !rows.IsNull(6)) {
          CString line = kw.ioParamMap + "( " + index + ", " + (functionMapped ? LineSafe(rows.Text(7)) : paramName) +
                         ", " + sysdef::PadAddress(rows.Int64(6)) + ")";
          line += (paramName == "value" && !rows.IsNull(10)) ? "\tPB(" + LineSafe(rows.Text(10)) + ")" : CString("\t");
          if (functionMapped) {
            // A function-mapped line carries the map's tag, blanked on a DCP unit, and the map's
            // comment in place of the description.
            line += "\t" + (dcpUnit ? CString() : LineSafe(rows.Text(8)));
            if (!rows.Text(9).IsEmpty()) line += "\t// " + LineSafe(rows.Text(9));
          } else if (!description.IsEmpty()) {
            line += "\t\t// " + description;
          }
          WriteLine(file, line);
        }
        if (!value.IsEmpty()) {
          CString line = kw.ioParamValue + "( " + index + ", " + paramName + ", " + value + " )";
          if (!description.IsEmpty()) line += "\t\t// " + description;
          // Every mapping row of a parameter repeats its value, so a line equal to the one just
          // before is skipped: an IVC parameter with two function rows gives one IOPVAL line.
          if (line != lastValue) WriteLine(file, line);
          lastValue = line;
        }
        if (firstRow || ioNumber != lastNumber) {
          // Links use the row's own card id, since card id 0 spans several cards.
          context.WriteLinkLines(file, rows.Int(1), unitId, ioNumber);
        }
        firstRow = false;
        lastNumber = ioNumber;
      }
    }
  }
  DropElgalList(context);
}

}  // namespace ioconfig
