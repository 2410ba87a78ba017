// The MODBUS occupancy rule outside the v1-compatible layout, with its alias
// step.
#include <sqlite3.h>

#include <vector>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/bus_address_rules.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/lists/occupancy.h"
#include "ioconfig/addressing/reorder_table.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Base of this file's trace numbers; each statement passes it plus its own offset so a failing
// statement can be told apart.
constexpr unsigned kTrace = 61250;

using configdb::IntToStr;

// True only when SqlExec returned 0.
bool Exec(sqlite3* db, const CString& sql, unsigned trace) { return configdb::SqlExec(db, sql, trace) == 0; }

// A mapping outside the chosen range. These are read into a vector first, so the row cursor on
// MappedIOs is closed before any DELETE runs.
struct Mapping {
  int address;
  CString paramName;
};

// The kinds a native address can belong to, with their first address and
// width in bits, in native order.
constexpr RangeKind kNativeKinds[] = {RangeKind::kBitW, RangeKind::kBitR, RangeKind::kByteW,
                                      RangeKind::kByteR, RangeKind::kWordW, RangeKind::kWordR};
// Width in bits of each entry of kNativeKinds at the same index.
constexpr int kKindBits[] = {1, 1, 8, 8, 16, 16};

// The order matters. Every row of the range is first marked -1 as a free placeholder. Mapped
// addresses are then inserted as rows of their own, carrying NULL or a block size. Alias overlaps
// are removed next. Finally a placeholder is dropped wherever a mapped row shares its ADDR.
bool MarkSteps(const Connections& db, const MappingPageState& state, const CString& table) {
  sqlite3* s = db.scratch;
  const CString width = GetRangeWidthAccess(state).width;
  // -1 tells the range's own free rows apart from the mapped rows inserted below, whose Occupied
  // is NULL or a size.
  if (!Exec(s, "UPDATE " + table + " SET Occupied = -1", kTrace + 12)) return false;
  int lo = 0;
  int hi = 0;
  {
    // The bounds are read before any mapped row is added, so lo..hi is the range as the caller
    // built it.
    configdb::SqlRows bounds(s, "SELECT MIN(ADDR), MAX(ADDR) FROM " + table, kTrace + 13);
    if (!bounds.Next()) return false;
    lo = bounds.Int(0);
    hi = bounds.Int(1);
  }
  const CString range = " BETWEEN " + IntToStr(lo) + " AND " + IntToStr(hi);
  // MappedIOs keeps the system's mappings in the scratch database. RemoveAliasOverlaps and the
  // block loop read it, so it must be filled before them and is dropped only as the last step.
  if (!Exec(s, "DROP TABLE IF EXISTS main.MappedIOs", kTrace + 14) ||
      !Exec(s,
            "CREATE TABLE main.MappedIOs (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR INTEGER, ParamName "
            "CHAR(30), IOParamID INTEGER, Occupied INTEGER)",
            kTrace + 15) ||
      !Exec(s,
            "INSERT INTO main.MappedIOs (ADDR, ParamName, IOParamID, Occupied) SELECT ADDR, ParamName, IOParamID, "
            "Occupied FROM UserDB.MODBUSMappedIO_View WHERE SystemID = " + IntToStr(state.systemId),
            kTrace + 16) ||
      !Exec(s,
            "INSERT INTO " + table + " (ADDR, Occupied) SELECT DISTINCT ADDR, Occupied FROM main.MappedIOs WHERE ADDR" +
                range,
            kTrace + 17) ||
      RemoveAliasOverlaps(s, state, lo, hi, table, width) != 0 ||
      !Exec(s,
            "DELETE FROM " + table + " WHERE ADDR IN (SELECT ADDR FROM " + table +
                " WHERE Occupied > 0 OR Occupied IS NULL) AND Occupied = -1",
            kTrace + 18)) {
    return false;
  }
  // Each block parameter's mapped address gets its byte size in Occupied; an address of 0 leaves
  // that block unmarked. SpanBlockSizes then turns each size into 'B' spans.
  for (const BlockParam& block : kBlockParams) {
    const int address = configdb::SqlQueryInt(
        s, CString("SELECT ADDR FROM main.MappedIOs WHERE ParamName = '") + block.name + "'", kTrace + 19);
    if (address != 0 && !Exec(s,
                              "UPDATE " + table + " SET Occupied = " + IntToStr(block.bytes) + " WHERE ADDR = " +
                                  IntToStr(address),
                              kTrace + 20)) {
      return false;
    }
  }
  // NULL becomes 'M' before -1 becomes NULL. In the other order the free placeholders would end up
  // marked as mapped. Native numbers and address order are set last.
  return SpanBlockSizes(s, table, "Occupied > 0", [&width](int bytes) { return BlockSpanOnWidth(bytes, width); }) &&
         Exec(s, "UPDATE " + table + " SET Occupied = 'M' WHERE Occupied IS NULL", kTrace + 21) &&
         Exec(s, "UPDATE " + table + " SET Occupied = NULL WHERE Occupied = -1", kTrace + 22) &&
         ComputeNativeModbus(s, state, table) == 0 && ReorderTable(s, table, "ADDR") == 0 &&
         Exec(s, "DROP TABLE IF EXISTS main.MappedIOs", kTrace + 23);
}

}  // namespace

// Returns 1 for an unusable table name; otherwise all steps run as one change through
// RunAsOneChange.
int MarkModbusOccupancy(const Connections& db, const MappingPageState& state, const CString& table) {
  if (!IsTableName(table)) return 1;
  return RunAsOneChange(db.scratch, kTrace, [&] { return MarkSteps(db, state, table); });
}

int RemoveAliasOverlaps(sqlite3* scratch, const MappingPageState& state, int lo, int hi, const CString& table,
                        const CString& width) {
  if (!IsTableName(table)) return 1;
  // With the direct-IO range chosen, nothing is removed.
  if (state.IsSelected(RangeKind::kDirectIo)) return 0;
  // The alias start of the first selected kind, in native order; 0 when no native kind is
  // selected.
  const int ownAlias = [&] {
    for (RangeKind kind : kNativeKinds) {
      if (state.IsSelected(kind)) return state.AliasStartOf(kind);
    }
    return 0;
  }();
  const int base = RangeBaseOfKind(state);
  // Bits per address of the chosen range: 8 for BYTE, 16 for WORD, otherwise 1.
  const int unit = width.EqualsNoCase("BYTE") ? 8 : width.EqualsNoCase("WORD") ? 16 : 1;
  std::vector<Mapping> outside;
  {
    configdb::SqlRows rows(scratch,
                           "SELECT ADDR, ParamName FROM main.MappedIOs WHERE ADDR < " + IntToStr(lo) +
                               " OR ADDR > " + IntToStr(hi),
                           kTrace + 30);
    while (rows.Next()) outside.push_back({rows.Int(0), rows.Text(1)});
    // A read that did not run to SQLITE_DONE stops the step with 1.
    if (rows.LastStep() != SQLITE_DONE) return 1;
  }
  for (const Mapping& mapping : outside) {
    // The native address picks its kind by block: 1..kNativeRangeSize is kBitW, the next block is
    // kBitR, and so on in kNativeKinds order.
    if (mapping.address < 1 || mapping.address > kNativeAddressCount) continue;
    const int k = (mapping.address - 1) / kNativeRangeSize;
    const RangeKind kind = kNativeKinds[k];
    // Only a kind the combo offers shares the chosen range's MODBUS
    // addresses, and only when both start at the same alias.
    if (state.PositionOf(kind) < 0 || state.AliasStartOf(kind) != ownAlias) continue;
    int bits = kKindBits[k];
    // The offset within the kind, scaled from the kind's bits to the chosen unit. Example: a byte
    // kind's third address (offset 2) on a WORD range gives base + 2 * 8 / 16 = base + 1.
    const int start = base + (mapping.address - FirstNativeAddress(kind)) * bits / unit;
    const int blockBytes = BlockParamBytes(mapping.paramName);
    if (blockBytes != 0) bits = 8 * blockBytes;
    // The end is start + bits / unit - 1, except when bits / unit is 0, such as a bit on a byte
    // range, where end stays at start. Example: drilldown (76 bytes = 608 bits) on WORD covers
    // start .. start + 37.
    int end = start + bits / unit;
    if (end != start) --end;
    if (configdb::SqlExec(scratch,
                          "DELETE FROM " + table + " WHERE ADDR BETWEEN " + IntToStr(start) + " AND " + IntToStr(end),
                          kTrace + 31) != 0) {
      return 1;
    }
  }
  return 0;
}

}  // namespace ioconfig
