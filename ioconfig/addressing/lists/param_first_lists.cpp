// The middle and right lists of the parameter-first arrangement ("Reverse
// view" checked) (param_first_lists.h).
#include "ioconfig/addressing/lists/param_first_lists.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/bus_address_rules.h"
#include "ioconfig/addressing/buses/elgal_osr_address.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "ioconfig/addressing/lists/list_build.h"
#include "ioconfig/addressing/lists/list_tables.h"
#include "ioconfig/addressing/lists/mapping_rules.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/buses/modbus_compat_mode.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/lists/occupancy.h"
#include "ioconfig/addressing/reorder_table.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Base of this file's trace numbers; each query adds its own offset.
constexpr unsigned kTrace = 61400;

using configdb::IntToStr;

// True only for a MODBUS system whose user database puts it in the v1-compatible layout.
bool IsV1(const MappingListContext& ctx) {
  return IsModbusSystem(ctx.state.busType) &&
         IsV1CompatMode(ctx.db.user, ctx.state.systemId, ctx.state.v1CompatMode);
}

// The bus's own numbers of the rows: IVC names, parallel point texts,
// MODBUS addresses (v1 labels in the v1-compatible layout).
void NumberRows(const MappingListContext& ctx, ListBuild& build, const char* table) {
  // The bus stem picks the numbering. IVC rows without a Name take it from the AddrList row with
  // the same Access and Address. Parallel rows get 'In' || ADDR on write ranges, or 'Out' || (ADDR
  // % 10000) otherwise, so ADDR 10005 reads Out5.
  const CString stem = BusStem(ctx.state.busType);
  const CString t = table;
  if (stem.Find("IVC") >= 0) {
    build.Exec("UPDATE " + t + " SET Name = (SELECT Name FROM UserDB." + stem + "AddrList WHERE Access = " + t +
               ".Access AND Address = " + t + ".ADDR) WHERE Name IS NULL");
  }
  if (stem == "Parallel_Controller") {
    build.Exec(GetRangeWidthAccess(ctx.state).access == "W" ? "UPDATE " + t + " SET Parallel = 'In' || ADDR"
                                                            : "UPDATE " + t + " SET Parallel = 'Out' || (ADDR % 10000)");
  }
  if (stem == "MODBUS") {
    if (IsV1(ctx)) {
      build.Step(ComputeCompatModbus(ctx.db, ctx.state, t));
      build.Step(SetV1AddressLabels(ctx.db.scratch, t));
    } else {
      build.Step(ComputeNativeModbus(ctx.db.scratch, ctx.state, t));
    }
  }
}

// The conditions naming the parameter of a left-list row in a mapped-IO
// view, with their values; false when its card or I/O is not a number (no
// parameter can match).
bool ParamOfRow(const MappingListContext& ctx, const ParamRowTexts& row, CString& conditions,
                configdb::SqlParams& params) {
  int card = 0;
  int io = 0;
  // Card and I/O are parsed strictly and put into the SQL as numbers. Unit and parameter name go
  // in as bound values, in that order.
  if (!configdb::ParseIntStrict(row.card, card) || !configdb::ParseIntStrict(row.io, io)) return false;
  conditions = CString(ctx.state.displayEsn ? "ESN" : "UnitName") + " = ? AND CardNumber = " + IntToStr(card) +
               " AND IONumber = " + IntToStr(io) + " AND SystemID = " + IntToStr(ctx.state.systemId) +
               " AND Addr IS NOT NULL AND ParamName = ?";
  params = {row.unit, row.param};
  return true;
}

void FillBusAddressesOfParam(const MappingListContext& ctx, const ParamRowTexts& row, ListBuild& build) {
  const CString stem = BusStem(ctx.state.busType);
  // The status flags add pseudo rows: T for a script target, DIO for a direct-IO mapping. Their
  // text fills the ADDR column as well.
  if (row.status.Find("T") >= 0) {
    build.Exec("INSERT INTO LIST3 (ADDR, Name, Modbus) VALUES ('Target of script','Target of script','Target of "
               "script')");
  }
  if (row.status.Find("DIO") >= 0) {
    build.Exec("INSERT INTO LIST3 (ADDR, Name, Modbus) VALUES ('Direct IO mapping', 'Direct IO mapping','Direct IO "
               "mapping')");
  }
  CString conditions;
  configdb::SqlParams params;
  // Mapped addresses are listed only for a known bus whose row parses. Otherwise only the pseudo
  // rows remain.
  if (!stem.IsEmpty() && ParamOfRow(ctx, row, conditions, params)) {
    build.Exec("INSERT INTO LIST3 (ADDR, Access) SELECT Addr, Access FROM UserDB." + stem + "MappedIO_View WHERE " +
                   conditions,
               params);
  }
  NumberRows(ctx, build, "LIST3");
  // Numbers sort before texts: the addresses ascending, then the pseudo rows.
  build.Step(ReorderTable(ctx.db.scratch, "LIST3", "ADDR"));
}

void FillElgalPointsOfParam(const MappingListContext& ctx, const ParamRowTexts& row, ListBuild& build) {
  const MappingPageState& state = ctx.state;
  // The script-target pseudo row uses ADDR -1 and CardType XX.
  if (row.status.Find("T") >= 0) {
    build.Exec("INSERT INTO LIST3 (CardType, ADDR, OSRADDR) VALUES ('XX', -1, 'Target of script')");
  }
  if (row.status.Find("DIO") >= 0) {
    build.Exec("INSERT INTO LIST3 (CardType, ADDR, OSRADDR) VALUES('Direct IO mapping', 'Direct IO mapping','Direct IO "
               "mapping')");
  }
  // Access is W only when the bit-write kind is selected; every other kind reads as R. Together
  // with the range width it fills the fits condition in both halves of the query.
  const CString access = state.IsSelected(RangeKind::kBitW) ? "W" : "R";
  const CString width = GetRangeWidthAccess(state).width;
  CString conditions;
  configdb::SqlParams params;
  int card = 0;
  int io = 0;
  // The eight bound values follow the placeholders in order: unit, param, width, access for the
  // mapped half, then the same four for the unmapped half.
  if (configdb::ParseIntStrict(row.card, card) && configdb::ParseIntStrict(row.io, io)) {
    const CString fits = "upper(p.DataType) IN (SELECT upper(DataType) FROM SysDB.DataTypes WHERE [ELGAL] = ?) AND "
                         "p.Access = ?";
    // The points it is mapped to, then its "Do not map" rows, which have no
    // card: they are taken from the map table itself and shown without one.
    build.Exec(CString("INSERT INTO LIST3 (CardType, Slot, Unit, ADDR, ELGALIOType) SELECT DISTINCT p.ELGALCardType, "
                       "p.Slot, p.Unit, p.ADDR, p.Access || p.DataType FROM UserDB.ELGALMappedIO_View AS p WHERE p.") +
                   (state.displayEsn ? "ESN" : "UnitName") + " = ? AND p.CardNumber = " + IntToStr(card) +
                   " AND p.IONumber = " + IntToStr(io) + " AND p.SystemID = " + IntToStr(state.systemId) +
                   " AND p.Addr IS NOT NULL AND p.Addr <> 0 AND p.ParamName = ? AND " + fits +
                   " UNION ALL SELECT DISTINCT NULL, 0, 0, 0, p.Access || p.DataType FROM UserDB.TempELGALMap AS m "
                   "JOIN UserDB.TempIOParams AS p USING (IOParamID) JOIN UserDB.TempIOs AS i ON i.IOID = p.IOID JOIN "
                   "UserDB.TempCards AS c ON (c.CardID = i.CardID AND c.UnitID = i.UnitID) JOIN UserDB.TempBaseUnit "
                   "AS u ON u.UnitID = i.UnitID WHERE m.ADDR = 0 AND u." +
                   (state.displayEsn ? "ESN" : "Description") + " = ? AND c.CardNumber = " + IntToStr(card) +
                   " AND i.IONumber = " + IntToStr(io) + " AND u.SystemID = " + IntToStr(state.systemId) +
                   " AND p.ParamName = ? AND " + fits,
               {row.unit, row.param, width, access, row.unit, row.param, width, access});
  }
  // ELGALIOType was built as Access || DataType: Rbit becomes DI, Wbit becomes DO, and any other
  // non-NULL type becomes AI. These three updates must keep this order.
  build.Exec("UPDATE LIST3 SET ELGALIOType = 'DI' WHERE ELGALIOType = 'Rbit'");
  build.Exec("UPDATE LIST3 SET ELGALIOType = 'DO' WHERE ELGALIOType = 'Wbit'");
  build.Exec("UPDATE LIST3 SET ELGALIOType = 'AI' WHERE ELGALIOType <> 'DI' AND ELGALIOType <> 'DO'");
  // Rows at address 0 come from the unmapped half and show no card, slot or unit.
  build.Exec("UPDATE LIST3 SET CardType = NULL, Slot = 0, Unit = 0 WHERE ADDR = 0");
  // OSR addresses are computed first, because the list is then ordered by them.
  build.Step(ComputeElgalOsrAddress(ctx.db.scratch, "LIST3"));
  build.Step(ReorderTable(ctx.db.scratch, "LIST3", "OSRADDR"));
}

struct SelectedParam {
  CString dataType;
  CString ioType;
  CString name;
};

// LIST2 IDs start at 1 while leftRow starts at 0. A missing row leaves every field empty.
SelectedParam ReadSelectedParam(sqlite3* scratch, int leftRow) {
  SelectedParam param;
  const int id = configdb::SqlQueryInt(scratch, "SELECT ParamID FROM LIST2 WHERE ID = " + IntToStr(leftRow + 1),
                                       kTrace + 10);
  configdb::SqlRows rows(scratch,
                         "SELECT DataType, IOType, ParamName FROM UserDB.IOParams_View WHERE IOParamID = " +
                             IntToStr(id),
                         kTrace + 11);
  if (rows.Next()) param = {rows.Text(0), rows.Text(1), rows.Text(2)};
  return param;
}

void FillFreeBusAddresses(const MappingListContext& ctx, const SelectedParam& param, ListBuild& build) {
  const MappingPageState& state = ctx.state;
  const CString stem = BusStem(state.busType);
  const WidthAccess range = GetRangeWidthAccess(state);
  const CString table = RangeTableName(state.busType, range.width, range.access);
  // An existing LIST3 means the middle list was built; its addresses are the parameter's own and
  // are taken out below.
  const bool ownAddresses = configdb::TableExists(ctx.db.scratch, "LIST3");
  // LIST4 is indexed on ADDR before the copy, for the many ADDR IN deletes that follow.
  build.Exec("CREATE INDEX main.LIST4_Index ON LIST4 (ADDR)");
  if (!table.IsEmpty()) {
    CString copy = "INSERT INTO LIST4 (ADDR, Access, Name) SELECT ADDR, Access, Name FROM main." + table;
    CString condition;
    // Only MODBUS adds a filter, built for the parameter's I/O type and name and the range's width
    // and access.
    if (stem == "MODBUS" &&
        CompatAddressFilter(ctx.db.catalogue, IsV1(ctx), condition, range.width, range.access, param.ioType, param.name)) {
      copy += condition;
    }
    build.Exec(copy);
  }
  if (range.access == "R") {
    // An input is offered only addresses nothing occupies.
    if (ownAddresses) build.Exec("DELETE FROM LIST4 WHERE ADDR IN (SELECT ADDR FROM LIST3)");
    // LIST4A collects every address the system has mapped; on a Parallel bus only read mappings
    // are collected. It is removed once the occupied rows are gone.
    build.Exec("CREATE TABLE main.LIST4A (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR INTEGER)");
    if (!stem.IsEmpty()) {
      build.Exec("INSERT INTO LIST4A (ADDR) SELECT ADDR FROM UserDB." + stem + "MappedIO_VIEW WHERE SystemID=" +
                 IntToStr(state.systemId) + (stem.Find("Para") >= 0 ? " AND Access = 'R'" : ""));
    }
    // Inputs drop every row MarkOccupancy marks, including spans of blocks, and then every address
    // any mapping uses.
    build.Step(MarkOccupancy(ctx.db, state, "LIST4"));
    build.Exec("DELETE FROM LIST4 WHERE Occupied IS NOT NULL");
    build.Exec("DELETE FROM LIST4 WHERE ADDR IN (SELECT ADDR FROM LIST4A)");
    build.Exec("DROP TABLE main.LIST4A");
  } else {
    // Outputs stay on offer where other parameters use them.
    build.Step(MarkOccupancy(ctx.db, state, "LIST4"));
    // Marking happens before the parameter's own addresses are removed.
    if (ownAddresses) build.Exec("DELETE FROM LIST4 WHERE ADDR IN (SELECT ADDR FROM LIST3)");
  }
  // Only addresses where (ADDR - 1) is a multiple of 8 stay, so 1, 9 and 17 are kept and 2 is
  // dropped.
  if (param.dataType.EqualsNoCase("var") && range.width.EqualsNoCase("BIT")) {
    // A variable block on bits takes whole bytes.
    build.Exec("DELETE FROM LIST4 WHERE ((ADDR - 1) & 7 ) <> 0");
  }
  // The address-0 row is added after every filter, so none of the deletes above removes it.
  build.Exec("INSERT INTO LIST4 (ADDR) VALUES (0)");
  NumberRows(ctx, build, "LIST4");
  // In the v1 layout, rows that numbering left without a V1 type are dropped.
  if (stem == "MODBUS" && IsV1(ctx)) build.Exec("DELETE FROM LIST4 WHERE V1_Type IS NULL OR V1_Type = ''");
  build.Step(ReorderTable(ctx.db.scratch, "LIST4", "ADDR"));
}

void FillFreeElgalPoints(const MappingListContext& ctx, int leftRow, ListBuild& build) {
  const MappingPageState& state = ctx.state;
  const WidthAccess range = GetRangeWidthAccess(state);
  const CString system = IntToStr(state.systemId);
  // Candidate points are the system's ELGAL points that pass the selected range's point condition.
  build.Exec("INSERT INTO LIST4 (CardType, Slot, Unit, ADDR, ELGALIOType, OSRADDR) SELECT CardType, Slot, Unit, ADDR, "
             "IOType, OSRAddr FROM ELGALAddrList WHERE SystemID = " + system + ElgalPointCondition(state));
  if (range.access == "R") {
    // The parameter's own points, then the points inputs of this width use.
    if (configdb::TableExists(ctx.db.scratch, "LIST3")) {
      // The parameter's own points are matched on slot, unit and address. Rows with no slot or
      // unit, and the -1 script-target row, are skipped.
      build.Exec("DELETE FROM LIST4 WHERE EXISTS (SELECT 1 FROM LIST3 AS l WHERE ifnull(l.Slot, '') <> '' AND "
                 "ifnull(l.Unit, '') <> '' AND l.ADDR <> '-1' AND l.Slot = LIST4.Slot AND l.Unit = LIST4.Unit AND "
                 "l.ADDR = LIST4.ADDR)");
    }
    // Inputs also lose points any read mapping holds, when its data type belongs to the range's
    // ELGAL width or to ALL.
    build.Exec("DELETE FROM LIST4 WHERE EXISTS (SELECT 1 FROM UserDB.ELGALMappedIO_VIEW AS m WHERE m.SystemID = " +
                   system +
                   " AND m.Access = 'R' AND (upper(m.DataType) IN (SELECT upper(DataType) FROM SysDB.DataTypes WHERE "
                   "[ELGAL] = ?) OR upper(m.DataType) IN (SELECT upper(DataType) FROM SysDB.DataTypes WHERE [ELGAL] = "
                   "'ALL')) AND m.Slot = LIST4.Slot AND m.Unit = LIST4.Unit AND m.ADDR = LIST4.ADDR)",
               {range.width});
    build.Step(MarkOccupancy(ctx.db, state, "LIST4"));
  } else {
    build.Step(MarkOccupancy(ctx.db, state, "LIST4"));
    if (configdb::TableExists(ctx.db.scratch, "LIST3")) {
      // Outputs are marked first; only the parameter's own OSR addresses are then taken out.
      build.Exec("DELETE FROM LIST4 WHERE OSRADDR IN (SELECT OSRADDR FROM LIST3)");
    }
  }
  // A zero point is added before the CRTU input rule runs for this left row. The list is then
  // ordered by OSR address.
  build.Exec("INSERT INTO LIST4 (ADDR, OSRADDR) VALUES (0, 0)");
  build.Step(ApplyCrtuInputRule(ctx.db.scratch, true, leftRow));
  build.Step(ReorderTable(ctx.db.scratch, "LIST4", "OSRADDR"));
}

}  // namespace

// The unit column is ESN or UNIT depending on displayEsn. The ID is row + 1, and a missing row
// gives empty texts.
ParamRowTexts ReadParamRow(sqlite3* scratch, const MappingPageState& state, int row) {
  ParamRowTexts texts;
  configdb::SqlRows rows(scratch,
                         CString("SELECT ") + (state.displayEsn ? "ESN" : "UNIT") +
                             ", CARD, IO, Param, Status FROM LIST2 WHERE ID = " + IntToStr(row + 1),
                         kTrace + 12);
  if (rows.Next()) texts = {rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3), rows.Text(4)};
  return texts;
}

BuiltList BuildParamAddressList(const MappingListContext& ctx, const ParamRowTexts& row) {
  const bool elgal = BusStem(ctx.state.busType) == "ELGAL";
  // Redraw is off while the table is rebuilt. The row count from Finish is set before redraw is
  // turned back on.
  ctx.view.SetRedraw(MappingList::kMiddle, false);
  ListBuild build(ctx.db.scratch, "LIST3", elgal ? kElgalParamAddressColumns : kParamAddressColumns, kTrace);
  if (elgal) {
    FillElgalPointsOfParam(ctx, row, build);
  } else {
    FillBusAddressesOfParam(ctx, row, build);
  }
  const BuiltList built = build.Finish();
  ctx.view.SetItemCount(MappingList::kMiddle, built.rows, true);
  ctx.view.SetRedraw(MappingList::kMiddle, true);
  return built;
}

BuiltList BuildFreeAddressList(const MappingListContext& ctx, int leftRow) {
  // With no left row selected, LIST4 is not rebuilt; the table that already exists is reported
  // with its current row count.
  if (leftRow < 0) return {"LIST4", configdb::CountRows(ctx.db.scratch, "LIST4"), true};
  const bool elgal = BusStem(ctx.state.busType) == "ELGAL";
  const SelectedParam param = ReadSelectedParam(ctx.db.scratch, leftRow);
  ctx.view.SetRedraw(MappingList::kRight, false);
  ListBuild build(ctx.db.scratch, "LIST4", elgal ? kElgalPointColumns : kFreeAddressColumns, kTrace + 20);
  if (elgal) {
    FillFreeElgalPoints(ctx, leftRow, build);
  } else {
    FillFreeBusAddresses(ctx, param, build);
  }
  const BuiltList built = build.Finish();
  ctx.view.SetItemCount(MappingList::kRight, built.rows, true);
  ctx.view.SetRedraw(MappingList::kRight, true);
  return built;
}

}  // namespace ioconfig
