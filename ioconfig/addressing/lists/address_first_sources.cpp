// The source tables of the address-first arrangement: every mapped
// parameter of the system (LIST3) and every mappable one (LIST4).
#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/lists/address_first_lists.h"
#include "ioconfig/addressing/buses/elgal_osr_address.h"
#include "ioconfig/addressing/lists/list_build.h"
#include "ioconfig/addressing/lists/list_tables.h"
#include "ioconfig/addressing/lists/mapping_rules.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/lists/occupancy.h"
#include "ioconfig/addressing/reorder_table.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Base trace code of this file's statements; the LIST4 build uses kTrace + 20 and the range insert
// kTrace + 40.
constexpr unsigned kTrace = 61430;

using configdb::IntToStr;

// Scalar subquery over the row alias v; it gives NULL when the row's DataType is not in
// SysDB.DataTypes.
constexpr const char* kBitsOfView = "(SELECT Bits FROM SysDB.DataTypes WHERE DataType = v.DataType)";

// Elgal mappings with the native address of their point, worked out in the
// scratch database from the point itself, so that reading the list never
// writes the working copy; each mapping row keeps its own point.
void FillElgalMappings(ListBuild& build, const CString& system) {
  // OSRADDR is created empty and is not filled by the insert that follows.
  build.Exec("CREATE TABLE main.LIST3_POINTS (ESN CHAR(16), UnitName CHAR(30), CARD CHAR(5), IO CHAR(5), Param CHAR(10), "
             "ParamID INTEGER, ADDR INTEGER, Occupied CHAR(20), Bits INTEGER, CardType CHAR(10), Slot INTEGER, Unit "
             "INTEGER, ELGALIOType CHAR(5), OSRADDR INTEGER)");
  build.Exec(CString("INSERT INTO main.LIST3_POINTS (ESN, UnitName, CARD, IO, Param, ParamID, ADDR, Occupied, Bits, "
                     "CardType, Slot, Unit, ELGALIOType) SELECT v.ESN, v.UnitName, v.CardNumber, v.IONumber, "
                     "v.ParamName, v.IOParamID, v.ADDR, v.Occupied, ") +
             kBitsOfView + ", v.ELGALCardType, v.Slot, v.Unit, v.ELGALIOType FROM UserDB.ELGALMappedIO_View AS v "
                           "WHERE v.SystemID = " + system);
  // OSRADDR is worked out on the staging table before its rows are copied, so LIST3 receives
  // finished addresses.
  build.Step(ComputeElgalOsrAddress(build.Db(), "main.LIST3_POINTS"));
  // CardType, Slot and Unit are used only to work out OSRADDR and do not reach LIST3. DISTINCT
  // drops rows left identical once those columns are gone.
  build.Exec("INSERT INTO LIST3 (ESN, UNIT, CARD, IO, Param, ParamID, IOType, ADDR, Occupied, OSRADDR, Bits) SELECT "
             "DISTINCT ESN, UnitName, CARD, IO, Param, ParamID, ELGALIOType, ADDR, Occupied, OSRADDR, Bits FROM "
             "main.LIST3_POINTS");
  // CREATE TABLE fails if the table already exists, so the table must be dropped before the next
  // build can create it again.
  build.Exec("DROP TABLE main.LIST3_POINTS");
  // Whatever block size the view gives, an avail_units mapping always occupies 32 in the list.
  build.Exec("UPDATE LIST3 SET Occupied = 32 WHERE Param = 'avail_units'");
}

}  // namespace

// The bus stem chooses the view and the columns copied. An empty stem inserts nothing, but the
// table is still reordered and finished.
BuiltList BuildAddressParamList(const MappingListContext& ctx) {
  const MappingPageState& state = ctx.state;
  const CString stem = BusStem(state.busType);
  const CString system = IntToStr(state.systemId);
  ctx.view.SetRedraw(MappingList::kMiddle, false);
  ListBuild build(ctx.db.scratch, "LIST3", kMappedParamColumns, kTrace);
  // Every branch except ELGAL reads UserDB.<stem>MappedIO_View, limited to this system.
  const CString from = " FROM UserDB." + stem + "MappedIO_View AS v WHERE v.SystemID = " + system;
  // Only IVC_MUX copies Channel.
  if (stem == "IVC_MUX") {
    build.Exec(CString("INSERT INTO LIST3 (ESN, UNIT, CARD, IO, Param, ParamID, IOType, ADDR, Channel, Access, Bits) "
                       "SELECT ESN, UnitName, CardNumber, IONumber, ParamName, IOParamID, IOType, ADDR, Channel, "
                       "Access, ") +
               kBitsOfView + from);
  } else if (stem == "MODBUS") {
    // The v1-compatible layout gives no block sizes of its own: only the
    // block parameters below take one.
    const bool v1 = IsV1CompatMode(ctx.db.user, state.systemId, state.v1CompatMode);
    // With Occupied NULL, a mapping occupies only its own address when the address lists are cut.
    build.Exec(CString("INSERT INTO LIST3 (ESN, UNIT, CARD, IO, Param, ParamID, IOType, ADDR, Occupied, Bits) SELECT "
                       "DISTINCT ESN, UnitName, CardNumber, IONumber, ParamName, IOParamID, IOType, ADDR, ") +
               (v1 ? "NULL, " : "Occupied, ") + kBitsOfView + from);
    // Each block parameter's fixed size overrides the view. A block with bytes 4 gets Occupied = 4
    // in both layouts.
    for (const BlockParam& block : kBlockParams) {
      build.Exec("UPDATE LIST3 SET Occupied = " + IntToStr(block.bytes) + " WHERE Param = '" + block.name + "'");
    }
  } else if (stem == "ELGAL") {
    FillElgalMappings(build, system);
  } else if (!stem.IsEmpty()) {
    // Other buses copy Access but neither Occupied nor Channel.
    build.Exec(CString("INSERT INTO LIST3 (ESN, UNIT, CARD, IO, Param, ParamID, IOType, ADDR, Access, Bits) SELECT ESN, "
                       "UnitName, CardNumber, IONumber, ParamName, IOParamID, IOType, ADDR, Access, ") +
               kBitsOfView + from);
  }
  // LIST3 always ends in ESN order, whatever the page's display setting.
  build.Step(ReorderTable(ctx.db.scratch, "LIST3", kOrderByEsn));
  return build.Finish();
}

// Unlike LIST3, this build turns the right list's redrawing back on and sets its count itself.
BuiltList BuildUnmappedParamList(const MappingListContext& ctx) {
  const MappingPageState& state = ctx.state;
  const CString system = IntToStr(state.systemId);
  ctx.view.SetRedraw(MappingList::kRight, false);
  ListBuild build(ctx.db.scratch, "LIST4", kMappableParamColumns, kTrace + 20);
  build.Exec(CString("INSERT INTO LIST4 (UNIT, CARD, IO, Param, ESN, IOType, ParamID, DataType, Access, Bits) SELECT "
                     "DISTINCT u.Description, c.CardNumber, i.IONumber, p.ParamName, u.ESN, i.IOType, p.IOParamID, "
                     "p.DataType, p.Access, ") +
             kBitsOfParam + kSystemParamsFrom + " WHERE u.SystemID = " + system + kMappableParamsOnly);
  // The NOT IN on LIST4 keeps any_error from being inserted twice when the first insert already
  // holds it.
  if (IsModbusSystem(state.busType) && GetRangeWidthAccess(state).width == "BIT") {
    // any_error is offered on every bit address while it is mapped nowhere.
    build.Exec(CString("INSERT INTO LIST4 (UNIT, CARD, IO, Param, ESN, IOType, ParamID, Bits) SELECT DISTINCT "
                       "u.Description, c.CardNumber, i.IONumber, p.ParamName, u.ESN, i.IOType, p.IOParamID, ") +
               kBitsOfParam + kSystemParamsFrom + " WHERE p.ParamName = 'any_error' AND u.SystemID = " + system +
               " AND p.IOParamID NOT IN (SELECT ParamID FROM LIST4 UNION SELECT IOParamID FROM UserDB.TempMODBUSMap)");
  }
  // Counts the rows removed by the two deletes; sqlite3_changes reads only the most recent
  // statement, so it is read right after each one.
  int deleted = 0;
  // bitmap_sizes is offered only on MODBUS systems.
  if (!IsModbusSystem(state.busType) && build.Exec("DELETE FROM LIST4 WHERE Param = 'bitmap_sizes'")) {
    deleted += sqlite3_changes(ctx.db.scratch);
  }
  // avail_units leaves the list once the system has it mapped.
  if (HasAvailUnitsMapped(ctx.db.user, state.busType, state.systemId) &&
      build.Exec("DELETE FROM LIST4 WHERE Param = 'avail_units'")) {
    deleted += sqlite3_changes(ctx.db.scratch);
  }
  // Only a deletion leaves gaps in the row numbers.
  if (deleted > 0) build.Step(ReorderTable(ctx.db.scratch, "LIST4", "ID"));
  const BuiltList built = build.Finish();
  // The count is the finished row count.
  ctx.view.SetItemCount(MappingList::kRight, built.rows, true);
  ctx.view.SetRedraw(MappingList::kRight, true);
  return built;
}

// One address is matched with equality and a span with BETWEEN: first 40001 and count 3 give ADDR
// BETWEEN 40001 AND 40003.
int AddOccupantsInRange(sqlite3* scratch, int systemId, int first, int count) {
  std::vector<CString> statements;
  if (count >= 1) {
    const CString where = count == 1 ? " AND ADDR = " + IntToStr(first)
                                     : " AND ADDR BETWEEN " + IntToStr(first) + " AND " + IntToStr(first + count - 1);
    statements.push_back("INSERT INTO LIST3_FILTER (ESN, UNIT, CARD, IO, Param, ParamID) SELECT DISTINCT ESN, UnitName, "
                         "CardNumber, IONumber, ParamName, IOParamID FROM UserDB.MODBUSMappedIO_View WHERE SystemID = " +
                         IntToStr(systemId) + where);
  }
  // This update runs even when the count adds no rows, and it rewrites Bits for every LIST3_FILTER
  // row, not only the new ones.
  statements.push_back("UPDATE LIST3_FILTER SET Bits = (SELECT Bits FROM SysDB.DataTypes WHERE DataType = (SELECT "
                       "DataType FROM UserDB.IOParams_View WHERE IOParamID = LIST3_FILTER.ParamID))");
  return RunAsOneChange(scratch, statements, kTrace + 40);
}

}  // namespace ioconfig
