// Occupancy of the address lists (occupancy.h).
#include "ioconfig/addressing/lists/occupancy.h"

#include <sqlite3.h>

#include <vector>

#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/elgal_osr_address.h"
#include "ioconfig/addressing/buses/modbus_alias_modes.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/reorder_table.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Each marking function uses its own block of ten above this base (10, 20, 30, 40).
constexpr unsigned kTrace = 61200;

using configdb::IntToStr;

// Turns SqlExec's code into true on 0, so that the steps below chain with && and stop at the first
// failure.
bool Exec(sqlite3* db, const CString& sql, unsigned trace) { return configdb::SqlExec(db, sql, trace) == 0; }

// The mapped addresses of the chosen kind become rows of their own, named
// from the bus's address list, and the free rows they stand for go. Only
// addresses the table holds are taken, so a list narrowed to one IVC MUX
// channel does not gain the mappings of the others.
int MarkIvc(const Connections& db, const MappingPageState& state, const CString& table, const CString& stem) {
  // Only bit read, bit write and byte read get a window; any other kind leaves it empty, so marks
  // are only cleared and names filled.
  CString window;
  if (state.IsSelected(RangeKind::kBitR)) {
    window = "10001 AND 20000";
  } else if (state.IsSelected(RangeKind::kBitW)) {
    window = "1 AND 2048";
  } else if (state.IsSelected(RangeKind::kByteR)) {
    window = "30001 AND 32048";
  }
  sqlite3* s = db.scratch;
  return RunAsOneChange(s, kTrace + 10, [&] {
    // Clearing first keeps marks from an earlier run from surviving this one.
    bool ok = Exec(s, "UPDATE " + table + " SET Occupied = NULL", kTrace + 14);
    if (ok && !window.IsEmpty()) {
      // Adds a second row marked 'M' beside the free row at the same address and access; it does
      // not change the free row.
      ok = Exec(s,
                "INSERT INTO " + table + " (ADDR, Access, Occupied) SELECT DISTINCT ADDR, Access, 'M' FROM UserDB." +
                    stem + "MappedIO_View WHERE (SystemID = " + IntToStr(state.systemId) +
                    ") AND Access IN (SELECT DISTINCT Access FROM " + table + ") AND (ADDR BETWEEN " + window +
                    ") AND ADDR IN (SELECT ADDR FROM " + table + ")",
                kTrace + 15);
    }
    ok = ok && Exec(s,
                    "UPDATE " + table + " SET Name = (SELECT Name FROM UserDB." + stem + "AddrList WHERE Access = " +
                        table + ".Access AND Address = " + table + ".ADDR) WHERE Name IS NULL",
                    kTrace + 16);
    // ADDR || Access is the key of a row: address 10005 with access R gives '10005R', so the
    // unmarked row with that key is deleted and the 'M' row stays.
    ok = ok && Exec(s,
                    "DELETE FROM " + table + " WHERE ADDR || Access IN (SELECT ADDR || Access FROM " + table +
                        " WHERE Occupied = 'M') AND Occupied IS NULL",
                    kTrace + 17);
    return ok && ReorderTable(s, table, "ADDR") == 0;
  });
}

int MarkParallel(const Connections& db, const MappingPageState& state, const CString& table, const CString& stem) {
  // Bit read maps to access R and bit write to W; any other kind leaves access null, and marks are
  // only cleared.
  const char* access = state.IsSelected(RangeKind::kBitR) ? "R" : state.IsSelected(RangeKind::kBitW) ? "W" : nullptr;
  sqlite3* s = db.scratch;
  return RunAsOneChange(s, kTrace + 20, [&] {
    bool ok = Exec(s, "UPDATE " + table + " SET Occupied = NULL", kTrace + 24);
    if (ok && access) {
      // Unlike MarkIvc, rows are marked in place, and none are added or deleted.
      ok = Exec(s,
                "UPDATE " + table + " SET Occupied = 'M' WHERE ADDR IN (SELECT ADDR FROM UserDB." + stem +
                    "MappedIO_View WHERE SystemID = " + IntToStr(state.systemId) + " AND Access = '" + access +
                    "' AND ADDR IN (SELECT ADDR FROM " + table + "))",
                kTrace + 25);
    }
    return ok && ReorderTable(s, table, "ADDR") == 0;
  });
}

// The points of an Elgal block parameter's span on the chosen kind; 0 when
// the kind carries none.
int ElgalBlockPoints(const MappingPageState& state) {
  // These match BlockSpanOnWidth for 32 bytes: 8 * 32 = 256 bits, 32 bytes, and (32 + 1) / 2 = 16
  // words.
  if (state.IsSelected(RangeKind::kBitR)) return 256;
  if (state.IsSelected(RangeKind::kByteR)) return 32;
  if (state.IsSelected(RangeKind::kWordR)) return 16;
  return 0;
}

int MarkElgal(const Connections& db, const MappingPageState& state, const CString& table) {
  sqlite3* s = db.scratch;
  const CString system = IntToStr(state.systemId);
  return RunAsOneChange(s, kTrace + 30, [&] {
    // A mark needs slot, unit, address and Elgal IO type to agree. OSRADDR is computed here
    // because the block step below selects rows by it.
    bool ok = Exec(s, "UPDATE " + table + " SET Occupied = NULL", kTrace + 34) &&
              Exec(s,
                   "UPDATE " + table +
                       " SET Occupied = 'M' WHERE EXISTS (SELECT 1 FROM UserDB.ELGALMappedIO_View AS m WHERE "
                       "m.SystemID = " + system + " AND m.Slot = " + table + ".Slot AND m.Unit = " + table +
                       ".Unit AND m.ADDR = " + table + ".ADDR AND m.ELGALIOType = " + table + ".ELGALIOType)",
                   kTrace + 35) &&
              ComputeElgalOsrAddress(s, table) == 0;
    const int points = ElgalBlockPoints(state);
    if (ok && points > 0) {
      // Only one avail_units mapping is read (LIMIT 1); its row's OSRADDR is where the block
      // starts.
      configdb::SqlRows block(s,
                              "SELECT t.OSRADDR FROM UserDB.ELGALMappedIO_View AS m JOIN " + table +
                                  " AS t ON (t.Slot = m.Slot AND t.Unit = m.Unit AND t.ADDR = m.ADDR AND t.ELGALIOType "
                                  "= m.ELGALIOType) WHERE m.SystemID = " + system +
                                  " AND m.ParamName = 'avail_units' LIMIT 1",
                              kTrace + 36);
      // With no such mapping, first is 0, and block marking is skipped.
      const int first = block.Next() ? block.Int(0) : 0;
      if (first != 0) {
        // For first 100 and 16 points, OSRADDR 100..115 become 'B0'..'B15', overwriting the 'M'
        // set above.
        ok = Exec(s,
                  "UPDATE " + table + " SET Occupied = 'B' || (OSRADDR - " + IntToStr(first) +
                      ") WHERE OSRADDR BETWEEN " + IntToStr(first) + " AND " + IntToStr(first + points - 1),
                  kTrace + 37);
      }
    }
    return ok && ReorderTable(s, table, "OSRADDR") == 0;
  });
}

}  // namespace

// An exact, case-sensitive match against kBlockParams; a parameter not listed there is not a block
// and gives 0.
int BlockParamBytes(const CString& paramName) {
  for (const BlockParam& block : kBlockParams) {
    if (paramName == block.name) return block.bytes;
  }
  return 0;
}

// For 5 bytes: BIT gives 40, WORD gives 3, and any other width gives 5. The width is compared
// without regard to case.
int BlockSpanOnWidth(int bytes, const CString& width) {
  if (width.EqualsNoCase("BIT")) return 8 * bytes;
  if (width.EqualsNoCase("WORD")) return (bytes + 1) / 2;
  return bytes;
}

int MarkOccupancy(const Connections& db, const MappingPageState& state, const CString& table) {
  // A bad table name returns 1 before any statement runs; a bus matched by none of the branches
  // below returns 0 and changes nothing.
  if (!IsTableName(table)) return 1;
  const CString stem = BusStem(state.busType);
  if (stem == "MODBUS") {
    return IsV1CompatMode(db.user, state.systemId, state.v1CompatMode) ? CompatMarkOccupancy(db, state, table)
                                                                     : MarkModbusOccupancy(db, state, table);
  }
  if (stem == "Parallel_Controller") return MarkParallel(db, state, table, stem);
  if (stem.Find("IVC") >= 0) return MarkIvc(db, state, table, stem);
  if (stem == "ELGAL") return MarkElgal(db, state, table);
  return 0;
}

bool SpanBlockSizes(sqlite3* scratch, const CString& table, const char* condition,
                    const std::function<int(int bytes)>& span) {
  struct Block {
    int address;
    int bytes;
  };
  // The blocks are collected first, and the table is updated only after the read has ended.
  std::vector<Block> blocks;
  {
    // Highest address first: where spans overlap, a lower block's labels are written later and
    // stand.
    configdb::SqlRows rows(scratch, "SELECT ADDR, Occupied FROM " + table + " WHERE " + condition + " ORDER BY ADDR DESC",
                           kTrace + 45);
    while (rows.Next()) blocks.push_back({rows.Int(0), rows.Int(1)});
    // A read that ends in an error returns false before any row is updated.
    if (rows.LastStep() != SQLITE_DONE) return false;
  }
  for (const Block& block : blocks) {
    // A block with no positive size, or whose span is not positive, is left as it is.
    const int addresses = block.bytes > 0 ? span(block.bytes) : 0;
    if (addresses <= 0) continue;
    const CString a = IntToStr(block.address);
    // A block at 40010 spanning 3 addresses labels rows 40010..40012 as 'B1', 'B2' and 'B3'.
    if (!Exec(scratch,
              "UPDATE " + table + " SET Occupied = 'B' || (ADDR + 1 - " + a + ") WHERE ADDR BETWEEN " + a + " AND " +
                  IntToStr(block.address + addresses - 1),
              kTrace + 46)) {
      return false;
    }
  }
  return true;
}

int MarkBlockSpans(sqlite3* scratch, const CString& table, int factor) {
  if (!IsTableName(table)) return 1;
  return RunAsOneChange(scratch, kTrace + 40, [&] {
    // With factor 1, a one-byte block spans only its own address, so it is marked 'M' and the
    // condition below then excludes it.
    if (factor == 1 && !Exec(scratch, "UPDATE " + table + " SET Occupied = 'M' WHERE Occupied = 1", kTrace + 44)) {
      return false;
    }
    // The span is bytes times factor: factor 8 on 4 bytes covers 32 addresses.
    return SpanBlockSizes(scratch, table, "Occupied > 0 AND Occupied <> 'M'",
                          [factor](int bytes) { return bytes * factor; });
  });
}

}  // namespace ioconfig
