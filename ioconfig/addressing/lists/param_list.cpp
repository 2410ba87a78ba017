// LIST2 as the parameters of the chosen range (parameter-first arrangement).
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/lists/io_type_filter.h"
#include "ioconfig/addressing/lists/left_list.h"
#include "ioconfig/addressing/lists/list_build.h"
#include "ioconfig/addressing/lists/list_tables.h"
#include "ioconfig/addressing/lists/map_state_marks.h"
#include "ioconfig/addressing/lists/mapping_rules.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/reorder_table.h"
#include "ioconfig/addressing/lists/supported_params.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 61380;

// The v1 address view numbers only bits; its bit ranges leave out the
// outputs (inputs) and the serial I/Os: every type but DO and SER_IO, every
// type but DI and SER_IO.
constexpr int kV1BitInputTypes = 253;
constexpr int kV1BitOutputTypes = 254;

// The range's own narrowing: IVC buses map only DI 'value' and DO 'desired';
// in the v1-compatible layout drilldown and avail_units take fixed addresses.
CString RangeConditions(const MappingPageState& state, const CString& stem, bool v1) {
  CString conditions;
  if (stem.Find("IVC") >= 0) {
    if (state.IsSelected(RangeKind::kBitR)) conditions += " AND i.IOType ='DI' AND p.ParamName = 'value'";
    if (state.IsSelected(RangeKind::kBitW)) conditions += " AND i.IOType ='DO' AND p.ParamName = 'desired'";
  }
  if (v1) conditions += " AND p.ParamName NOT IN ('drilldown','avail_units')";
  return conditions;
}

}  // namespace

// Rebuilds LIST2 in the scratch database. It inserts the system's parameters whose data type and
// access fit the chosen range, narrows and marks them step by step, orders them by ESN and then
// gives the left list its new row count.
BuiltList BuildMappableParamList(const MappingListContext& ctx) {
  MappingPageState& state = ctx.state;
  sqlite3* scratch = ctx.db.scratch;
  const CString stem = BusStem(state.busType);
  const CString column = BusColumn(state.busType);
  const WidthAccess range = GetRangeWidthAccess(state);
  // v1 holds only for MODBUS buses whose system runs in the v1-compatible alias mode.
  const bool v1 = stem == "MODBUS" && IsV1CompatMode(ctx.db.user, state.systemId, state.v1CompatMode);
  const int position = state.FilterPosition();
  // The left list is emptied and stops drawing before LIST2 is rebuilt, so it never reads
  // half-built rows; both are restored at the end.
  ctx.view.SetItemCount(MappingList::kLeft, 0, true);
  ctx.view.SetRedraw(MappingList::kLeft, false);

  ListBuild build(scratch, "LIST2", kParamListColumns, kTrace);
  // A bus with no column in the data-type catalogue inserts nothing, so the steps below work on an
  // empty LIST2.
  if (!column.IsEmpty()) {
    // A parameter qualifies when its type is 'var', or a catalogue type whose entry in this bus's
    // column equals the range width, and its access equals the range's. Width and access are bound
    // as parameters; the system id is written into the text.
    build.Exec(CString("INSERT INTO LIST2 (UNIT, CARD, IO, Param, ESN, ParamID, IOType, Bits) SELECT DISTINCT "
                       "u.Description, c.CardNumber, i.IONumber, p.ParamName, u.ESN, p.IOParamID, i.IOType, ") +
                   kBitsOfParam + kSystemParamsFrom +
                   " WHERE p.DataType IN (SELECT 'var' UNION SELECT DataType FROM SysDB.DataTypes WHERE " + column +
                   " = ? COLLATE NOCASE) COLLATE NOCASE AND p.Access = ? AND u.SystemID = " +
                   configdb::IntToStr(state.systemId) + kMappableParamsOnly + RangeConditions(state, stem, v1),
               {range.width, range.access});
  }
  // Status marks use only the first character of the range access.
  build.Step(MarkParamListStatus(scratch, state.busType, range.access[0]));
  // In the v1 address view the bit ranges also pass the fixed IO-type words, together with the
  // filter's parameter choices for the current position.
  if (v1 && state.v1AddressView && position >= 0) {
    const auto& choices = state.ioFilterParamChoice[static_cast<std::size_t>(position)];
    if (state.IsSelected(RangeKind::kBitR)) build.Step(ApplyIoTypeFilter(ctx.db, kV1BitInputTypes, choices, "LIST2"));
    if (state.IsSelected(RangeKind::kBitW)) build.Step(ApplyIoTypeFilter(ctx.db, kV1BitOutputTypes, choices, "LIST2"));
  }
  SyncIoFilterCheck(state, ctx.view);
  // The user's IO-type and status filters apply only when the box is still checked after
  // SyncIoFilterCheck and the position has filter words.
  if (state.ioFilterChecked && position >= 0) {
    const std::size_t at = static_cast<std::size_t>(position);
    build.Step(ApplyIoTypeFilter(ctx.db, state.ioFilterTypeWord[at], state.ioFilterParamChoice[at], "LIST2"));
    build.Step(ApplyMapStatusFilter(scratch, state.ioFilterStatusWord[at], "LIST2"));
  }
  if (!IsModbusSystem(state.busType)) build.Exec("DELETE FROM LIST2 WHERE Param = 'bitmap_sizes'");
  build.Step(ApplySupportedParamFilter(scratch, state, "LIST2", state.systemId));
  // Ordering comes last so it sees only the rows every filter kept.
  build.Step(ReorderTable(scratch, "LIST2", kOrderByEsn));
  const BuiltList built = build.Finish();
  ctx.view.SetItemCount(MappingList::kLeft, built.rows, false);
  ctx.view.SetRedraw(MappingList::kLeft, true);
  return built;
}

}  // namespace ioconfig
