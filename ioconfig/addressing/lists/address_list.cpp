// LIST2 as the addresses of the chosen range (address-first arrangement).
#include <cstdlib>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/lists/list_build.h"
#include "ioconfig/addressing/lists/list_tables.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/buses/modbus_compat_mode.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/lists/occupancy.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Base trace code for this file's statements.
constexpr unsigned kTrace = 61390;

using configdb::IntToStr;

// Fills LIST2 with the ELGAL points of the system, optionally limited to the chosen slot, then
// marks which points are occupied.
void FillElgalPoints(const MappingListContext& ctx, ListBuild& build) {
  const MappingPageState& state = ctx.state;
  // The slot filter's entries read " Slot n  <card type> ", or in
  // parentheses when the slot has no point of the range's kind.
  const CString slot = state.lastChannelSlotSelection > 0 ? state.channelSlotText : CString();
  // That entry yields a single row carrying a message in OSRADDR, and no occupancy marking.
  if (slot.StartsWith("(")) {
    build.Exec("INSERT INTO LIST2 (OSRADDR) SELECT 'Not valid for this slot'");
    return;
  }
  CString sql = "INSERT INTO LIST2 (CardType, Slot, Unit, ADDR, ELGALIOType) SELECT CardType, Slot, Unit, ADDR, IOType "
                "FROM ELGALAddrList WHERE SystemID = " + IntToStr(state.systemId) + ElgalPointCondition(state);
  // The text after the fifth character is parsed, and atoi skips leading spaces: " Slot 3  DI "
  // gives 3. A shorter text, or no slot selection, gives 0 and no slot filter.
  const int slotNumber = slot.GetLength() > 5 ? std::atoi(slot.Mid(5)) : 0;
  if (slotNumber != 0) sql += " AND Slot=" + IntToStr(slotNumber);
  build.Exec(sql);
  build.Step(MarkOccupancy(ctx.db, state, "LIST2"));
}

// Fills LIST2 from the scratch range table chosen by bus, width and access, with bus-specific
// filters and labels.
void FillBusAddresses(const MappingListContext& ctx, ListBuild& build) {
  const MappingPageState& state = ctx.state;
  const CString stem = BusStem(state.busType);
  const WidthAccess range = GetRangeWidthAccess(state);
  const CString table = RangeTableName(state.busType, range.width, range.access);
  // The index is created before the range check, so even an empty list has it.
  build.Exec("CREATE INDEX main.LIST2_Index ON LIST2 (ADDR)");
  // With no range table for this bus and range, LIST2 stays empty.
  if (table.IsEmpty()) return;
  const bool v1 = stem == "MODBUS" && IsV1CompatMode(ctx.db.user, state.systemId, state.v1CompatMode);
  CString sql = "INSERT INTO LIST2 (ADDR, Name, Access) SELECT ADDR, Name, Access FROM main." + table;
  // A selection of 0 or below shows every channel.
  if (stem == "IVC_MUX" && state.lastChannelSlotSelection > 0) {
    sql += " WHERE Channel = " + IntToStr(state.lastChannelSlotSelection);
  }
  CString condition;
  // The condition is appended only when CompatAddressFilter reports one.
  if (stem == "MODBUS" && CompatAddressFilter(ctx.db.catalogue, v1, condition, range.width, range.access, "", "")) {
    sql += condition;
  }
  build.Exec(sql);
  build.Step(MarkOccupancy(ctx.db, state, "LIST2"));
  // Trimming and v1 labels need both the v1-compatible mode and the v1 address view.
  if (v1 && state.v1AddressView) {
    build.Step(TrimToV1Ranges(ctx.db.scratch, state, "LIST2"));
    build.Step(SetV1AddressLabels(ctx.db.scratch, "LIST2"));
  }
  if (stem == "Parallel_Controller") {
    // The controller names its outputs inputs and the other way round.
    build.Exec(range.access == "W" ? "UPDATE LIST2 SET Parallel = 'In' || ADDR"
                                   : "UPDATE LIST2 SET Parallel = 'Out' || (ADDR % 10000)");
  }
}

}  // namespace

// ELGAL uses the point columns and point fill; every other bus uses the address columns. Redrawing
// is off while LIST2 is rebuilt and count and redraw are restored at the end.
BuiltList BuildAddressList(const MappingListContext& ctx) {
  const bool elgal = BusStem(ctx.state.busType) == "ELGAL";
  ctx.view.SetRedraw(MappingList::kLeft, false);
  ListBuild build(ctx.db.scratch, "LIST2", elgal ? kElgalPointColumns : kAddressListColumns, kTrace);
  if (elgal) {
    FillElgalPoints(ctx, build);
  } else {
    FillBusAddresses(ctx, build);
  }
  const BuiltList built = build.Finish();
  ctx.view.SetItemCount(MappingList::kLeft, built.rows, false);
  ctx.view.SetRedraw(MappingList::kLeft, true);
  return built;
}

}  // namespace ioconfig
