/*
 * Writes the I/O blocks of a unit's file. One joined query per card gives every I/O, each of its
 * available parameters and the bus address of each parameter, sorted by I/O number, parameter and
 * address. The rows are streamed in that order: an I/O's declaration and data-size lines come
 * once, then each row adds map, target and value lines, and link lines follow each new I/O number.
 * On an Elgal bus the addresses come from the scratch table ElgalList. The writer builds that
 * table before the query and drops it afterwards, and BusAddressSource names it as the address
 * source.
 */
#include "ioconfig/generator/io_block.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/direct/direct_link_lines.h"
#include "ioconfig/addressing/buses/elgal_osr_address.h"
#include "sysdef/writer/config_lines.h"
#include "sysdef/writer/file_head.h"

namespace ioconfig {
namespace {

// Base of the trace numbers passed with each statement; each statement adds its own offset.
constexpr unsigned kTrace = 81220;

using configdb::IntToStr;
using sysdef::LineSafe;
using sysdef::WriteLine;

// A text column made safe for a line; NULL gives "".
CString Field(const WriterRows& rows, int column) { return LineSafe(rows.Text(column)); }

}  // namespace

// On Elgal this reads ElgalList, so BuildElgalList must have run first. A bus without a table gets
// a select that yields no rows but has the same two columns: a LEFT JOIN on it gives NULL
// addresses, and an inner JOIN on it drops every row.
CString BusAddressSource(const WriterContext& context) {
  if (context.IsElgal()) return "SELECT IOParamID, OSRAddr AS Addr FROM main.ElgalList";
  const CString table = context.MapTable();
  if (table.IsEmpty()) return "SELECT NULL AS IOParamID, NULL AS Addr WHERE 0";
  return "SELECT IOParamID, Addr FROM UserDB." + table;
}

// Drops any earlier table first, so each call rebuilds it from the current view. OSRAddr starts
// NULL and is filled by ComputeElgalOsrAddress only when the create statement returned 0.
// withIoType adds the IOType column and keeps only rows with a nonzero Addr.
void BuildElgalList(const WriterContext& context, bool withIoType) {
  sqlite3* scratch = context.db.scratch;
  configdb::SqlExec(scratch, "DROP TABLE IF EXISTS main.ElgalList", kTrace + 1);
  const CString sql = CString("CREATE TABLE main.ElgalList AS SELECT ELGALCardType AS CardType, Slot, Unit, Addr, "
                              "ELGALIOType, CAST(NULL AS INTEGER) AS OSRAddr, IOParamID") +
                      (withIoType ? ", IOType FROM UserDB.ELGALMappedIO_View WHERE Addr <> 0 AND SystemID = "
                                  : " FROM UserDB.ELGALMappedIO_View WHERE SystemID = ") +
                      IntToStr(context.systemId);
  if (configdb::SqlExec(scratch, sql, kTrace + 2) == 0) ComputeElgalOsrAddress(scratch, "ElgalList");
}

void DropElgalList(const WriterContext& context) {
  configdb::SqlExec(context.db.scratch, "DROP TABLE IF EXISTS main.ElgalList", kTrace + 3);
}

void WriteIoDeclarations(const WriterContext& context, std::FILE* file, int cardId, int unitId,
                         const std::vector<CString>& excludedTypes) {
  const StatementKeywords& kw = context.kw;
  // The list is rebuilt for every card this is called for, and dropped again at the end.
  if (context.IsElgal()) BuildElgalList(context, false);
  CString exclusion;
  configdb::SqlParams params = {IntToStr(unitId), IntToStr(cardId)};
  // One placeholder per excluded type, bound after unit and card: {"AI", "DO"} gives "NOT IN (?,
  // ?)" with params {unit, card, "AI", "DO"}. ifnull keeps I/Os whose type is NULL, since a NULL
  // on the left of NOT IN would drop the row.
  if (!excludedTypes.empty()) {
    exclusion = " AND ifnull(i.IOType, '') NOT IN (";
    for (std::size_t n = 0; n < excludedTypes.size(); ++n) {
      exclusion += n == 0 ? "?" : ", ?";
      params.push_back(excludedTypes[n]);
    }
    exclusion += ")";
  }
  // Columns: 0 I/O id, 1 number, 2 type, 3 version, 4 name, 5–7 parameter name, value and
  // description, 8 bus address, 9 playback address, 10 data-size value, 11 target card number, 12
  // target I/O number, 13 target parameter, 14 constant. A parameter with several addresses gives
  // one row per address. With excluded types the address join is inner, so parameters without an
  // address vanish.
  const CString sql =
      "SELECT i.IOID, i.IONumber, i.IOType, i.Version, i.IOName, p.ParamName, p.Value, p.Description, m.Addr, "
      "(SELECT b.Addr FROM UserDB.TempPlayback AS b WHERE b.IOID = i.IOID LIMIT 1), "
      "(SELECT q.Value FROM UserDB.TempIOParams AS q WHERE q.IOID = i.IOID AND q.ParamName = (SELECT t.DecSize FROM "
      "main.WriterDecSize AS t WHERE t.IOType = i.IOType AND t.Version = i.Version LIMIT 1) LIMIT 1), "
      "tc.CardNumber, ti.IONumber, p.TargetIOParam, "
      "(SELECT c.Const FROM SysDB.TargetConst AS c WHERE c.Const = p.TargetIOParam AND c.TargetIOParam = (SELECT "
      "v.TargetIOParam FROM main.WriterTargetParam AS v WHERE v.IOType = i.IOType AND v.IOVersion = i.Version AND "
      "v.ParamName = p.ParamName LIMIT 1) LIMIT 1) "
      "FROM UserDB.TempIOs AS i JOIN UserDB.TempIOParams AS p ON p.IOID = i.IOID "
      "JOIN main.ParamList AS l ON l.IOParamID = p.IOParamID AND l.Available = 'Yes' " +
      CString(excludedTypes.empty() ? "LEFT JOIN (" : "JOIN (") + BusAddressSource(context) +
      ") AS m ON m.IOParamID = p.IOParamID "
      "LEFT JOIN UserDB.TempIOs AS ti ON ti.IOID = p.TargetIOID AND ti.UnitID = i.UnitID "
      "LEFT JOIN UserDB.TempCards AS tc ON tc.CardID = ti.CardID AND tc.UnitID = ti.UnitID "
      "WHERE i.UnitID = ? AND i.CardID = ?" +
      exclusion + " ORDER BY i.IONumber, p.IOParamID, m.Addr";
  {
    // A statement that fails to prepare is reported and writes nothing; ElgalList is still dropped
    // below.
    WriterRows rows(*context.scratchStatements, sql, kTrace + 4, params);
    if (!rows.Prepared()) {
      context.ReportStatement(sql, sqlite3_errmsg(context.db.scratch));
    } else {
      long long lastIo = -1;
      bool firstRow = true;
      int lastNumber = 0;
      while (rows.Next()) {
        const long long ioId = rows.Int64(0);
        const int ioNumber = rows.Int(1);
        const CString paramName = Field(rows, 5);
        const CString value = Field(rows, 6);
        const CString description = Field(rows, 7);
        // A NULL or zero address counts as unmapped and writes no map line.
        const bool mapped = !rows.IsNull(8) && rows.Int64(8) != 0;
        // A new I/O is declared even when its declaration reads as the one
        // before (two I/Os of one type, version and name).
        if (ioId != lastIo) {
          // The declaration is written only when type, version and name are all present; the
          // data-size line only when its value is non-empty.
          if (!rows.IsNull(2) && !rows.IsNull(3) && !rows.IsNull(4)) {
            WriteLine(file, kw.ioDec + "( " + Field(rows, 2) + ", " + Field(rows, 3) + " )\t\t// " + Field(rows, 4));
          }
          if (!rows.IsNull(10) && !rows.Text(10).IsEmpty()) WriteLine(file, kw.decSize + "( " + Field(rows, 10) + " )");
        }
        if (mapped) {
          CString line = kw.virtMap + "( " + paramName + ", " + sysdef::PadAddress(rows.Int64(8)) + ")";
          // The playback tag goes only on the "value" parameter; other map lines get a bare tab.
          line += (paramName == "value" && !rows.IsNull(9)) ? "\tPB(" + Field(rows, 9) + ")" : CString("\t");
          if (!description.IsEmpty()) line += "\t// " + description;
          WriteLine(file, line);
        }
        // A target needs both a nonzero card number and I/O number, and the I/O number is written
        // zero-based (I/O 3 gives 2). Otherwise a matching constant, when found, is written as the
        // value.
        if (!rows.IsNull(11) && !rows.IsNull(12) && rows.Int(11) != 0 && rows.Int(12) != 0) {
          WriteLine(file, kw.virtValue + "( " + paramName + ", " + kw.targetIo + "(" + IntToStr(rows.Int(11)) + "," +
                              IntToStr(rows.Int(12) - 1) + "," + Field(rows, 13) + ") )");
        } else if (!rows.IsNull(14)) {
          WriteLine(file, kw.virtValue + "( " + paramName + ", " + Field(rows, 14) + " )");
        }
        if (!value.IsEmpty()) {
          CString line = kw.virtValue + "( " + paramName + ", " + value + " )";
          // The description goes on the value line only when no map line of this row already
          // carried it.
          if (!mapped && !description.IsEmpty()) line += "\t\t// " + description;
          WriteLine(file, line);
        }
        // Rows of one I/O number are adjacent by the ORDER BY, so links are written once per
        // number, after that I/O's first row.
        if (firstRow || ioNumber != lastNumber) context.WriteLinkLines(file, cardId, unitId, ioNumber);
        firstRow = false;
        lastNumber = ioNumber;
        lastIo = ioId;
      }
    }
  }
  // Runs on both paths; off Elgal the IF EXISTS makes it a no-op.
  DropElgalList(context);
}

void WriteIoTypeDeclarations(const WriterContext& context, std::FILE* file, int cardId, int unitId,
                             const CString& ioType) {
  configdb::SqlParams params = {IntToStr(unitId), IntToStr(cardId)};
  // Reads TempIOs through the user-database statements, not the scratch ones used above.
  CString sql = "SELECT IOType, Version, IOName FROM TempIOs WHERE UnitID = ? AND CardID = ?";
  if (!ioType.IsEmpty()) {
    sql += " AND IOType = ?";
    params.push_back(ioType);
  }
  sql += " ORDER BY IONumber";
  WriterRows rows(*context.userStatements, sql, kTrace + 5, params);
  while (rows.Next()) {
    // Rows missing type, version or name are skipped, not written half-empty.
    if (rows.IsNull(0) || rows.IsNull(1) || rows.IsNull(2)) continue;
    WriteLine(file, context.kw.ioDec + "( " + Field(rows, 0) + ", " + Field(rows, 1) + " )\t\t// " + Field(rows, 2));
  }
}

}  // namespace ioconfig
