// The lists of the "Direct IO" range of the Mapping Edit page, where a digital
// input's 'value' (the source) is linked to digital outputs' 'desired' (the
// targets) without the field bus (direct_link_lists.h).
#include "ioconfig/addressing/direct/direct_link_lists.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/lists/list_build.h"
#include "ioconfig/addressing/lists/list_tables.h"
#include "ioconfig/addressing/lists/map_state_marks.h"
#include "ioconfig/addressing/reorder_table.h"
#include "ioconfig/addressing/lists/supported_params.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Each builder below passes its own offset (kTrace + 1 to + 6), so a failing statement can be told
// apart.
constexpr unsigned kTrace = 61600;

using configdb::IntToStr;

// The columns of DIRECTLIST3. Each row keeps both ends of a link: FromParamID is the source input
// and ToParamID the target output. BuildLinkedParams filters on FromParamID.
constexpr const char* kLinkTargetColumns =
    "(ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, UNIT CHAR(20), CARD CHAR(5), IO CHAR(5), Param CHAR(10), "
    "ESN CHAR(16), FromParamID INTEGER, ToParamID INTEGER, IOType CHAR(10), Bits INTEGER)";

// ESN order when the page shows ESNs, otherwise unit order.
const char* Order(const MappingListContext& ctx) { return ctx.state.displayEsn ? kOrderByEsn : kOrderByUnit; }

// The parameters of the system's I/Os of one type and name, as unit,
// card, I/O, name, ESN, ParamID, I/O type and Bits, with their WHERE
// clause open for further conditions.
CString SystemParams(const MappingListContext& ctx, const char* access, const char* name, const char* ioType) {
  // access, name and ioType are pasted into the SQL as quoted literals; every caller here passes
  // fixed strings. The query ends inside its WHERE clause, after kMappableParamsOnly, so callers
  // append further " AND ..." conditions.
  return CString("SELECT DISTINCT u.Description, c.CardNumber, i.IONumber, p.ParamName, u.ESN, p.IOParamID, "
                 "i.IOType, ") +
         kBitsOfParam + kSystemParamsFrom + " WHERE p.Access = '" + access + "' AND p.ParamName = '" + name +
         "' AND i.IOType = '" + ioType + "' AND u.SystemID = " + IntToStr(ctx.state.systemId) + kMappableParamsOnly;
}

// The outputs a script writes to.
constexpr const char* kScriptTargets =
    "SELECT iv.IOParamID FROM UserDB.IOParams_View AS iv JOIN UserDB.TempIOParams AS t ON iv.IOID = t.TargetIOID AND "
    "iv.ParamName = t.TargetIOParam";

// The inputs that may drive a link: a bus-mapped one only with "Show All
// Inputs", or when it drives one already.
CString Inputs(const MappingListContext& ctx) {
  // Drops inputs found in the bus map table, except those that also appear as FromIOParamID of a
  // link. For example, a bus-mapped input that drives no link is dropped, while a bus-mapped input
  // that drives a link stays.
  CString sql = SystemParams(ctx, "R", "value", "DI");
  const CString map = MapTable(ctx.state.busType);
  // A bus type with no map table (empty name) adds no condition, so every input is kept.
  if (!ctx.state.showAllInputs && !map.IsEmpty()) {
    sql += " AND p.IOParamID NOT IN (SELECT IOParamID FROM UserDB." + map +
           " WHERE IOParamID NOT IN (SELECT FromIOParamID FROM UserDB.TempDirectMapping))";
  }
  return sql;
}

// Returns an empty string when the bus has no map table, so callers can append the result
// unconditionally. `column` names the parameter-ID column of the caller's outer query.
CString NotBusMapped(const MappingListContext& ctx, const char* column) {
  const CString map = MapTable(ctx.state.busType);
  return map.IsEmpty() ? CString() : CString(" AND ") + column + " NOT IN (SELECT IOParamID FROM UserDB." + map + ")";
}

// Finishes the table first, then sets the list's item count from the finished row count and turns
// redraw back on. Builders that turned redraw off must end here.
BuiltList Finish(const MappingListContext& ctx, ListBuild& build, MappingList list) {
  const BuiltList built = build.Finish();
  ctx.view.SetItemCount(list, built.rows, true);
  ctx.view.SetRedraw(list, true);
  return built;
}

// Matches, in order, the eight columns SystemParams selects.
constexpr const char* kParamColumns = "(UNIT, CARD, IO, Param, ESN, ParamID, IOType, Bits)";

}  // namespace

// A negative row (no selection) or a name IsTableName rejects gives 0 before any SQL is built.
int ParamIdOfRow(sqlite3* scratch, const char* table, int row) {
  if (row < 0 || !IsTableName(table)) return 0;
  return configdb::SqlQueryInt(scratch, CString("SELECT ParamID FROM ") + table + " WHERE ID = " + IntToStr(row + 1),
                               kTrace);
}

// Filtering runs before reordering, so the reorder is the last step and sees only the rows that
// remain. Map states are marked for read access ('R').
BuiltList BuildDirectInputList(const MappingListContext& ctx) {
  ctx.view.SetRedraw(MappingList::kLeft, false);
  ListBuild build(ctx.db.scratch, "LIST2", kParamListColumns, kTrace + 1);
  build.Exec(CString("INSERT INTO LIST2 ") + kParamColumns + " " + Inputs(ctx));
  build.Step(MarkParamListStatus(ctx.db.scratch, ctx.state.busType, 'R'));
  build.Step(ApplySupportedParamFilter(ctx.db.scratch, ctx.state, "LIST2", ctx.state.systemId));
  build.Step(ReorderTable(ctx.db.scratch, "LIST2", Order(ctx)));
  return Finish(ctx, build, MappingList::kLeft);
}

// Excludes outputs that are bus-mapped or written by a script. Map states are marked for write
// access ('W').
BuiltList BuildDirectOutputList(const MappingListContext& ctx) {
  ctx.view.SetRedraw(MappingList::kLeft, false);
  ListBuild build(ctx.db.scratch, "LIST2", kParamListColumns, kTrace + 2);
  build.Exec(CString("INSERT INTO LIST2 ") + kParamColumns + " " + SystemParams(ctx, "W", "desired", "DO") +
             NotBusMapped(ctx, "p.IOParamID") + " AND p.IOParamID NOT IN (" + kScriptTargets + ")");
  build.Step(MarkParamListStatus(ctx.db.scratch, ctx.state.busType, 'W'));
  build.Step(ApplySupportedParamFilter(ctx.db.scratch, ctx.state, "LIST2", ctx.state.systemId));
  build.Step(ReorderTable(ctx.db.scratch, "LIST2", Order(ctx)));
  return Finish(ctx, build, MappingList::kLeft);
}

// Feeds other lists only, so it touches no view. It always uses ESN order, whatever the page's
// display setting.
BuiltList BuildDirectLinkList(const MappingListContext& ctx) {
  ListBuild build(ctx.db.scratch, "DIRECTLIST3", kLinkTargetColumns, kTrace + 3);
  build.Exec(CString("INSERT INTO DIRECTLIST3 (UNIT, CARD, IO, Param, ESN, FromParamID, ToParamID, IOType, Bits) "
                     "SELECT DISTINCT u.Description, c.CardNumber, i.IONumber, p.ParamName, u.ESN, m.FromIOParamID, "
                     "p.IOParamID, i.IOType, ") +
             kBitsOfParam + kSystemParamsFrom +
             " JOIN UserDB.TempDirectMapping AS m ON m.ToIOParamID = p.IOParamID WHERE u.SystemID = " +
             IntToStr(ctx.state.systemId));
  build.Step(ReorderTable(ctx.db.scratch, "DIRECTLIST3", kOrderByEsn));
  return build.Finish();
}

// When leftRow names no row, id is "0". In reverse view the left row is an output, so its source
// inputs are looked up in TempDirectMapping. Otherwise the targets are read from DIRECTLIST3,
// which must already be built for the current links.
BuiltList BuildLinkedParams(const MappingListContext& ctx, int leftRow) {
  ctx.view.SetRedraw(MappingList::kMiddle, false);
  const CString id = IntToStr(ParamIdOfRow(ctx.db.scratch, "LIST2", leftRow));
  ListBuild build(ctx.db.scratch, "LIST3_FILTER", kOccupantColumns, kTrace + 4);
  if (ctx.state.reverseView) {
    build.Exec(CString("INSERT INTO LIST3_FILTER ") + kParamColumns + " " + SystemParams(ctx, "R", "value", "DI") +
               " AND p.IOParamID IN (SELECT FromIOParamID FROM UserDB.TempDirectMapping WHERE ToIOParamID = " + id +
               ")");
  } else {
    build.Exec("INSERT INTO LIST3_FILTER (UNIT, CARD, IO, Param, ESN, ParamID, IOType, Bits) SELECT DISTINCT UNIT, "
               "CARD, IO, Param, ESN, ToParamID, IOType, Bits FROM DIRECTLIST3 WHERE FromParamID = " +
               id);
  }
  build.Step(ReorderTable(ctx.db.scratch, "LIST3_FILTER", Order(ctx)));
  return Finish(ctx, build, MappingList::kMiddle);
}

// Reads LIST4, so that table must be built first. Any output that is already some link's target is
// excluded, as are bus-mapped outputs and script targets.
BuiltList BuildDirectOutputCandidates(const MappingListContext& ctx) {
  ctx.view.SetRedraw(MappingList::kRight, false);
  ListBuild build(ctx.db.scratch, "LIST4_FILTER", kMappableParamColumns, kTrace + 5);
  build.Exec("INSERT INTO LIST4_FILTER (UNIT, CARD, IO, Param, ESN, IOType, ParamID, Bits, DataType, Access) SELECT "
             "DISTINCT UNIT, CARD, IO, Param, ESN, IOType, ParamID, Bits, DataType, Access FROM LIST4 AS p WHERE "
             "p.Access = 'W' AND p.Param = 'desired' AND p.IOType = 'DO' AND p.ParamID NOT IN (SELECT ToIOParamID "
             "FROM UserDB.TempDirectMapping)" +
             NotBusMapped(ctx, "p.ParamID") + " AND p.ParamID NOT IN (" + kScriptTargets + ")");
  build.Step(ApplySupportedParamFilter(ctx.db.scratch, ctx.state, "LIST4_FILTER", ctx.state.systemId));
  build.Step(ReorderTable(ctx.db.scratch, "LIST4_FILTER", Order(ctx)));
  return Finish(ctx, build, MappingList::kRight);
}

// BuildLinkedParams runs first, rebuilding LIST3_FILTER and the middle list's count, so the query
// below can exclude the input already linked to leftRow.
BuiltList BuildDirectInputCandidates(const MappingListContext& ctx, int leftRow) {
  ctx.view.SetRedraw(MappingList::kRight, false);
  BuildLinkedParams(ctx, leftRow);
  ListBuild build(ctx.db.scratch, "LIST4_FILTER", kMappableParamColumns, kTrace + 6);
  build.Exec(CString("INSERT INTO LIST4_FILTER ") + kParamColumns + " " + Inputs(ctx) +
             " AND p.IOParamID NOT IN (SELECT ParamID FROM LIST3_FILTER)");
  // Marks mapped flags for read access on the candidate table.
  build.Step(MarkMappedFlags(ctx.db.scratch, ctx.state.busType, 'R'));
  build.Step(ApplySupportedParamFilter(ctx.db.scratch, ctx.state, "LIST4_FILTER", ctx.state.systemId));
  build.Step(ReorderTable(ctx.db.scratch, "LIST4_FILTER", Order(ctx)));
  return Finish(ctx, build, MappingList::kRight);
}

}  // namespace ioconfig
