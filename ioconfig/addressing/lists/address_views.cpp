// The lists cut for the address selected in the address-first arrangement:
// its occupants (LIST3_FILTER) and its candidates (LIST4_FILTER).
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/lists/address_first_lists.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "ioconfig/addressing/lists/io_type_filter.h"
#include "ioconfig/addressing/lists/list_build.h"
#include "ioconfig/addressing/lists/list_tables.h"
#include "ioconfig/addressing/lists/map_state_marks.h"
#include "ioconfig/addressing/lists/mapping_rules.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/buses/modbus_compat_mode.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/reorder_table.h"
#include "ioconfig/addressing/lists/supported_params.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Base trace code; offsets +10 to +21 tag this file's individual queries.
constexpr unsigned kTrace = 61510;

using configdb::IntToStr;

// Prefix only: each caller appends the WHERE condition that selects occupants from LIST3.
constexpr const char* kCopyOccupants =
    "INSERT INTO LIST3_FILTER (ESN, UNIT, CARD, IO, Param, ParamID, Bits) SELECT DISTINCT ESN, UNIT, CARD, IO, Param, "
    "ParamID, Bits FROM LIST3 WHERE ";

// The addresses of the chosen range a mapped block spans, as an expression
// over LIST3's Occupied (its size in bytes).
CString SpanExpression(const CString& width) {
  // Occupied 3 bytes spans 24 bit addresses, (3 + 1) / 2 = 2 word addresses (integer division) or
  // 3 byte addresses.
  if (width == "BIT") return "Occupied * 8";
  if (width == "WORD") return "(Occupied + 1) / 2";
  return "Occupied";
}

// Rows whose own address is `at`, or whose block covers it.
CString CoversAddress(const char* column, int at, const CString& width) {
  // CoversAddress("ADDR", 40005, "WORD") matches a row at 40004 with Occupied 4, because 40004 + 2
  // - 1 >= 40005. A row with NULL Occupied matches only at exactly 40005.
  const CString a = IntToStr(at);
  const CString c = column;
  return c + " <= " + a + " AND ((Occupied IS NOT NULL AND " + c + " + " + SpanExpression(width) + " - 1 >= " + a +
         ") OR (Occupied IS NULL AND " + c + " = " + a + "))";
}

// The kinds are tested in a fixed order and the first selected one wins; none selected gives "".
const char* KindName(const MappingPageState& state) {
  if (state.IsSelected(RangeKind::kBitW)) return "BITW";
  if (state.IsSelected(RangeKind::kBitR)) return "BITR";
  if (state.IsSelected(RangeKind::kByteW)) return "BYTEW";
  if (state.IsSelected(RangeKind::kByteR)) return "BYTER";
  if (state.IsSelected(RangeKind::kWordW)) return "WORDW";
  if (state.IsSelected(RangeKind::kWordR)) return "WORDR";
  return "";
}

// Outside the v1 layout a bit and the byte that holds it occupy each other.
CString FoldedOccupants(const MappingPageState& state, int s) {
  // Matches a mapping at the byte address itself without a block, or a block whose byte span
  // includes it.
  auto byteOfBit = [](int byteAddress) {
    const CString b = IntToStr(byteAddress);
    return "(ADDR = " + b + " AND Occupied IS NULL) OR (ADDR <= " + b + " AND " + b +
           " <= ADDR + Occupied - 1 AND Occupied IS NOT NULL)";
  };
  // Matches the eight bit addresses of byte s, or a bit-addressed block whose byte span, counted
  // from the byte that holds its first bit, includes s.
  auto bitsOfByte = [s](int byteBase, int bitBase) {
    const CString firstBit = IntToStr((s - byteBase) * 8 + bitBase);
    const CString lastBit = IntToStr((s - byteBase) * 8 + bitBase + 7);
    const CString byteOf = "(ADDR - " + IntToStr(bitBase) + ") / 8 + " + IntToStr(byteBase);
    const CString a = IntToStr(s);
    return "(Occupied IS NULL AND ADDR BETWEEN " + firstBit + " AND " + lastBit + ") OR (Occupied IS NOT NULL AND " + a +
           " BETWEEN " + byteOf + " AND " + byteOf + " + Occupied - 1)";
  };
  // Bit 10017 on a BITR range gives (10017 - 10001) / 8 + 30001 = 30003; bit 1 on a BITW range
  // gives 20001.
  if (state.IsSelected(RangeKind::kBitR)) return byteOfBit((s - 10001) / 8 + 30001);
  if (state.IsSelected(RangeKind::kBitW)) return byteOfBit((s - 1) / 8 + 20001);
  // For byte 30003 the bits checked are (30003 - 30001) * 8 + 10001 = 10017 through 10024. Word
  // kinds get no fold.
  if (state.IsSelected(RangeKind::kByteR)) return bitsOfByte(30001, 10001);
  if (state.IsSelected(RangeKind::kByteW)) return bitsOfByte(20001, 1);
  return CString();
}

// Copies the rows that hold or cover address s. It then adds either the aliases of s through the
// other kinds (v1-compatible layout) or the bit/byte folds (otherwise).
void CutModbusOccupants(const MappingListContext& ctx, ListBuild& build, int s, const WidthAccess& range) {
  const MappingPageState& state = ctx.state;
  build.Exec(kCopyOccupants + CoversAddress("ADDR", s, range.width));
  // All six kinds are tried, the selected one included. The fold below is skipped in this layout.
  if (IsV1CompatMode(ctx.db.user, state.systemId, state.v1CompatMode)) {
    // The other kinds reach the same registers through their aliases.
    for (const char* kind : {"BITW", "BITR", "BYTEW", "BYTER", "WORDW", "WORDR"}) {
      int start = 0;
      int count = 0;
      if (FindCompatAliasRange(ctx.db.catalogue, s, start, count, KindName(state), kind)) {
        build.Step(AddOccupantsInRange(ctx.db.scratch, state.systemId, start, count));
      }
    }
    return;
  }
  const CString folded = FoldedOccupants(state, s);
  if (!folded.IsEmpty()) build.Exec(kCopyOccupants + folded);
}

// The order used for both cut lists, as chosen by the "Display ESN" setting.
CString UnitOrder(const MappingPageState& state) { return state.displayEsn ? kOrderByEsn : kOrderByUnit; }

// Conditions on the candidate p for a MODBUS address in the v1 layout: an
// address in an alias range reserved for one I/O type and parameter takes
// only that pair, and that pair is taken nowhere else.
CString ReservedPairConditions(sqlite3* catalogue, int s, const CString& width, configdb::SqlParams& params) {
  // Parameters are appended in the order their ? marks appear, after the width and access the
  // caller already bound. Widths other than BIT and WORD use the ByteRAliasStart test.
  const CString a = IntToStr(s);
  CString where = " WHERE ByteRAliasStart < 0";
  if (width == "BIT") {
    where = " WHERE (BitRAliasStart <= " + a + " AND " + a + " <= BitRAliasEnd) OR (BitWAliasStart <= " + a + " AND " +
            a + " <= BitWAliasEnd)";
  } else if (width == "WORD") {
    where = " WHERE WordRAliasStart <= " + a + " AND " + a + " <= WordRAliasEnd";
  }
  {
    // LIMIT 1 means only the first matching row counts; an empty ReserveParam does not reserve the
    // address.
    configdb::SqlRows rows(catalogue, "SELECT ReserveIO, ReserveParam FROM MODBUS_CompatMode_View" + where + " LIMIT 1",
                           kTrace + 10);
    if (rows.Next() && !rows.Text(1).IsEmpty()) {
      params.push_back(rows.Text(0));
      params.push_back(rows.Text(1));
      return " AND p.IOType = ? AND p.Param = ?";
    }
  }
  CString conditions;
  configdb::SqlRows rows(catalogue,
                         "SELECT ReserveIO, ReserveParam FROM MODBUS_CompatMode_View WHERE ReserveParam IS NOT NULL",
                         kTrace + 11);
  while (rows.Next()) {
    // Each reserved pair adds one clause and two parameters; two reserved pairs add four
    // parameters.
    conditions += " AND (p.IOType <> ? OR p.Param <> ?)";
    params.push_back(rows.Text(0));
    params.push_back(rows.Text(1));
  }
  return conditions;
}

}  // namespace

// List rows are 0-based and LIST2 IDs 1-based: left row 2 reads ID 3, and -1 reads ID 0.
BuiltList BuildOccupantsAtAddress(const MappingListContext& ctx, int leftRow) {
  const MappingPageState& state = ctx.state;
  const CString stem = BusStem(state.busType);
  const WidthAccess range = GetRangeWidthAccess(state);
  const CString row = IntToStr(leftRow < 0 ? 0 : leftRow + 1);
  ctx.view.SetRedraw(MappingList::kMiddle, false);
  ListBuild build(ctx.db.scratch, "LIST3_FILTER", kOccupantColumns, kTrace);
  if (stem == "ELGAL") {
    // ELGAL compares the point's OSRAddr with LIST3's OSRADDR, using the same span rule as
    // addresses.
    const int t = configdb::SqlQueryInt(ctx.db.scratch, "SELECT OSRAddr FROM LIST2 WHERE ID = " + row, kTrace + 12);
    build.Exec(kCopyOccupants + CoversAddress("OSRADDR", t, range.width));
  } else if (stem == "MODBUS") {
    const int s = configdb::SqlQueryInt(ctx.db.scratch, "SELECT ADDR FROM LIST2 WHERE ID = " + row, kTrace + 13);
    CutModbusOccupants(ctx, build, s, range);
  } else if (!stem.IsEmpty()) {
    const int s = configdb::SqlQueryInt(ctx.db.scratch, "SELECT ADDR FROM LIST2 WHERE ID = " + row, kTrace + 14);
    // An IVC MUX list address holds its channel: no channel test is needed.
    build.Exec("INSERT INTO LIST3_FILTER (ESN, UNIT, CARD, IO, Param, ParamID, Bits) SELECT ESN, UNIT, CARD, IO, "
               "Param, ParamID, Bits FROM LIST3 WHERE ADDR = " + IntToStr(s) + " AND Access = ?",
               {range.access});
  }
  // Both the occupants and the candidates use the unit/ESN order from UnitOrder.
  build.Step(ReorderTable(ctx.db.scratch, "LIST3_FILTER", UnitOrder(state)));
  const BuiltList built = build.Finish();
  ctx.view.SetItemCount(MappingList::kMiddle, built.rows, true);
  ctx.view.SetRedraw(MappingList::kMiddle, true);
  return built;
}

// Starts from LIST4, so that table must be current; RefreshMappableParamsAtAddress rebuilds it
// first when stale.
BuiltList BuildMappableParamsAtAddress(const MappingListContext& ctx, int leftRow) {
  const MappingPageState& state = ctx.state;
  sqlite3* scratch = ctx.db.scratch;
  const CString stem = BusStem(state.busType);
  const CString column = BusColumn(state.busType);
  const CString map = MapTable(state.busType);
  const WidthAccess range = GetRangeWidthAccess(state);
  const bool input = range.access == "R";
  ctx.view.SetRedraw(MappingList::kRight, false);
  ListBuild build(scratch, "LIST4_FILTER", kCandidateColumns, kTrace + 20);

  // A 'var' data type fits every width. Otherwise the data type must match the width in this bus's
  // column of SysDB.DataTypes, and the access must match.
  CString sql =
      "INSERT INTO LIST4_FILTER (UNIT, CARD, IO, Param, ESN, IOType, ParamID, Bits) SELECT DISTINCT p.UNIT, p.CARD, "
      "p.IO, p.Param, p.ESN, p.IOType, p.ParamID, p.Bits FROM LIST4 AS p WHERE (p.DataType = 'var' COLLATE NOCASE OR "
      "p.DataType IN (SELECT DataType FROM SysDB.DataTypes WHERE " + column + " = ? COLLATE NOCASE) COLLATE NOCASE) AND "
      "p.Access = ? COLLATE NOCASE";
  // The first two ? marks; later conditions append their own parameters after these.
  configdb::SqlParams params = {range.width, range.access};
  if (!input) {
    // An output mapped anywhere (to "Do not map" too), driven by a direct
    // link or targeted by a script is never offered.
    sql += " AND p.ParamID NOT IN (SELECT IOParamID FROM UserDB." + map +
           " WHERE Addr IS NOT NULL) AND p.ParamID NOT IN (SELECT ToIOParamID FROM UserDB.TempDirectMapping) AND "
           "p.ParamID NOT IN (SELECT iv.IOParamID FROM UserDB.IOParams_View AS iv JOIN UserDB.TempIOParams AS t ON "
           "(iv.IOID = t.TargetIOID AND iv.ParamName = t.TargetIOParam))";
  }
  // Without a bus column or map table nothing is inserted, but the filters and reorder below still
  // run on the empty table.
  bool run = !column.IsEmpty() && !map.IsEmpty();
  const CString row = IntToStr(leftRow < 0 ? 0 : leftRow + 1);
  if (stem == "ELGAL") {
    int slot = 0;
    int unit = 0;
    int point = 0;
    // A row that yields any zero of slot, unit or point inserts nothing.
    GetElgalPointOfRow(scratch, "LIST2", leftRow, slot, unit, point);
    run = run && slot != 0 && unit != 0 && point != 0;
    if (input) {
      // An input may take several points: it is left out only where it is.
      sql += " AND p.ParamID NOT IN (SELECT m.IOParamID FROM UserDB.TempELGALMap AS m JOIN UserDB.TempELGALCards AS c ON "
             "m.CardID = c.CardID WHERE c.Slot = " + IntToStr(slot) + " AND m.Unit = " + IntToStr(unit) +
             " AND m.Addr = " + IntToStr(point) + " AND m.Access = 'R')";
    }
    if (run) build.Exec(sql, params);
  } else if (run) {
    // An input stays available elsewhere and is left out only where it is already read at this
    // address.
    const int s = configdb::SqlQueryInt(scratch, "SELECT Addr FROM LIST2 WHERE ID = " + row, kTrace + 21);
    if (input) {
      sql += " AND p.ParamID NOT IN (SELECT IOParamID FROM UserDB." + map + " WHERE Addr = " + IntToStr(s) +
             " AND Access = 'R')";
    }
    if (stem == "MODBUS" && IsV1CompatMode(ctx.db.user, state.systemId, state.v1CompatMode)) {
      sql += ReservedPairConditions(ctx.db.catalogue, s, range.width, params);
    } else if (stem.Find("IVC") >= 0) {
      sql += input ? " AND p.IOType = 'DI' AND p.Param = 'value'" : " AND p.IOType = 'DO' AND p.Param = 'desired'";
    }
    build.Exec(sql, params);
    if (stem == "MODBUS" && range.width == "BIT") {
      // any_error is offered at every bit address while it is mapped nowhere.
      build.Exec("INSERT INTO LIST4_FILTER (UNIT, CARD, IO, Param, ESN, IOType, ParamID, Bits) SELECT DISTINCT UNIT, "
                 "CARD, IO, Param, ESN, IOType, ParamID, Bits FROM LIST4 AS p WHERE p.Param = 'any_error' AND "
                 "p.ParamID NOT IN (SELECT ParamID FROM LIST4_FILTER UNION SELECT IOParamID FROM UserDB.TempMODBUSMap)");
    }
  }
  // The IO-type filter applies only when its box is checked and the page reports a valid filter
  // position.
  const int position = state.FilterPosition();
  if (state.ioFilterChecked && position >= 0) {
    const std::size_t at = static_cast<std::size_t>(position);
    build.Step(ApplyIoTypeFilter(ctx.db, state.ioFilterTypeWord[at], state.ioFilterParamChoice[at], "LIST4_FILTER"));
  }
  if (stem == "ELGAL") build.Step(ApplyCrtuInputRule(scratch, false, leftRow));
  // Only the first character of the access is passed.
  build.Step(MarkMappedFlags(scratch, state.busType, range.access[0]));
  build.Step(ApplySupportedParamFilter(scratch, state, "LIST4_FILTER", state.systemId));
  // When a range parameter is named, every other parameter is dropped first.
  if (state.rangeMapChecked) {
    // Block parameters cannot be range-mapped.
    if (!state.rangeMapParam.IsEmpty()) build.Exec("DELETE FROM LIST4_FILTER WHERE Param != ?", {state.rangeMapParam});
    build.Exec("DELETE FROM LIST4_FILTER WHERE ParamID IN (SELECT IOParamID FROM UserDB.Occupy_View WHERE Occupied > 0)");
  }
  build.Step(ReorderTable(scratch, "LIST4_FILTER", UnitOrder(state)));
  const BuiltList built = build.Finish();
  ctx.view.SetItemCount(MappingList::kRight, built.rows, true);
  ctx.view.SetRedraw(MappingList::kRight, true);
  return built;
}

// LIST4_FILTER is cut from LIST4, so a stale LIST4 is rebuilt first; the flag is cleared only
// after that rebuild.
BuiltList RefreshMappableParamsAtAddress(const MappingListContext& ctx, int leftRow) {
  if (ctx.state.unmappedParamsStale) {
    BuildUnmappedParamList(ctx);
    ctx.state.unmappedParamsStale = false;
  }
  return BuildMappableParamsAtAddress(ctx, leftRow);
}

// Both tables are reordered even if the first fails; the results are OR-ed, so any nonzero result
// shows.
int ReorderOccupantLists(sqlite3* scratch, bool displayEsn) {
  const CString order = displayEsn ? kOrderByEsn : kOrderByUnit;
  const int candidates = ReorderTable(scratch, "LIST4_FILTER", order);
  return ReorderTable(scratch, "LIST3_FILTER", order) | candidates;
}

}  // namespace ioconfig
