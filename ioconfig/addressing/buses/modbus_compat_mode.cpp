// The v1-compatible alias mode (modbus_compat_mode.h).
#include "ioconfig/addressing/buses/modbus_compat_mode.h"

#include <vector>

#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/bus_address_rules.h"
#include "ioconfig/addressing/reorder_table.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Base of the trace ids: each SQL call here passes its own offset from it.
constexpr unsigned kTrace = 61025;

using configdb::IntToStr;

// One row of MODBUS_CompatMode: a native register block and up to five alias ranges folded onto
// it. The arrays hold the kinds in the order of the query's column pairs.
struct CompatRow {
  int nativeStart = 0;
  int nativeEnd = 0;
  int aliasStart[5] = {};  // WordR, ByteW, ByteR, BitW, BitR
  int aliasEnd[5] = {};
};

std::vector<CompatRow> ReadCompatRows(sqlite3* catalogue) {
  std::vector<CompatRow> result;
  configdb::SqlRows rows(catalogue,
                         "SELECT NativeAddrStart, NativeAddrEnd, WordRAliasStart, WordRAliasEnd, ByteWAliasStart, "
                         "ByteWAliasEnd, ByteRAliasStart, ByteRAliasEnd, BitWAliasStart, BitWAliasEnd, BitRAliasStart, "
                         "BitRAliasEnd FROM MODBUS_CompatMode",
                         kTrace + 1);
  while (rows.Next()) {
    CompatRow row;
    row.nativeStart = rows.Int(0);
    row.nativeEnd = rows.Int(1);
    // Pair i is read from columns 2 + 2i and 3 + 2i. For example, i = 0 reads columns 2 and 3
    // (WordR) and i = 4 reads columns 10 and 11 (BitR).
    for (int i = 0; i < 5; ++i) {
      row.aliasStart[i] = rows.Int(2 + 2 * i);
      row.aliasEnd[i] = rows.Int(3 + 2 * i);
    }
    result.push_back(row);
  }
  return result;
}

// The MODBUS address a v1 alias rule gives a row whose ADDR lies in its range.
CString CompatAliasValueSql(int ratio, int modbusStart, int aliasStart) {
  // Example: with ratio 16, modbusStart 40001 and aliasStart 10001, ADDR 10033 gives 32 / 16 +
  // 40001 = 40003. Sixteen alias addresses share one register.
  return "(ADDR - " + IntToStr(aliasStart) + ") / " + IntToStr(ratio) + " + " + IntToStr(modbusStart);
}

CString CompatAliasRangeSql(int aliasStart, int aliasEnd) {
  return "ADDR BETWEEN " + IntToStr(aliasStart) + " AND " + IntToStr(aliasEnd);
}

CString ApplyCompatAliasSql(const CString& table, int ratio, int modbusStart, int aliasStart, int aliasEnd) {
  // The condition "MODBUS IS NULL" lets a rule number only rows that are still unnumbered. When
  // rules are applied one after another, the first rule to cover a row decides its number.
  return "UPDATE " + table + " SET MODBUS = " + CompatAliasValueSql(ratio, modbusStart, aliasStart) + " WHERE (" +
         CompatAliasRangeSql(aliasStart, aliasEnd) + ") AND (MODBUS IS NULL)";
}

// The catalogue's column prefix of a v1 alias kind; "" for an unknown kind
// (the kind names columns, so nothing else may pass).
CString KindColumnPrefix(const CString& kind) {
  // "WORDW" names no column prefix. It is a marker that FindCompatAliasRange tests for and never
  // splices, so only the five real prefixes reach the SQL.
  static const char* const kKinds[][2] = {{"BITW", "BitW"},   {"BITR", "BitR"},   {"BYTEW", "ByteW"},
                                          {"BYTER", "ByteR"}, {"WORDR", "WordR"}, {"WORDW", "WORDW"}};
  for (const auto& known : kKinds) {
    if (kind.EqualsNoCase(known[0])) return known[1];
  }
  return CString();
}

}  // namespace

int ApplyCompatAlias(sqlite3* db, const CString& table, int ratio, int modbusStart, int aliasStart, int aliasEnd) {
  // The table name is spliced, so an invalid name, or a ratio below 1, returns 1 without running
  // anything.
  if (!IsTableName(table) || ratio < 1) return 1;
  return configdb::SqlExec(db, ApplyCompatAliasSql(table, ratio, modbusStart, aliasStart, aliasEnd), kTrace + 2);
}

CString CompatModbusSql(sqlite3* catalogue, const CString& nativeModbus) {
  // Nothing above 50000 keeps its native number (a text never does); the
  // first alias rule whose range holds the address numbers it, else the
  // address itself.
  CString aliases;
  for (const CompatRow& row : ReadCompatRows(catalogue)) {
    const int nativeCount = row.nativeEnd - row.nativeStart + 1;
    // A row without a native range has no ratio; the catalogue has none.
    if (nativeCount < 1) continue;
    for (int i = 0; i < 5; ++i) {
      // An alias start of 0 means the row has no range of that kind.
      if (row.aliasStart[i] == 0) continue;
      // Example: native 40001..40100 (100 registers) and alias 10001..11600 (1600 addresses) give
      // ratio 16. An alias range shorter than the native block truncates to 0 and is skipped.
      const int ratio = (row.aliasEnd[i] - row.aliasStart[i] + 1) / nativeCount;
      if (ratio < 1) continue;
      // The WHEN clauses follow the catalogue's row order, and CASE takes the first one that
      // matches, so an earlier row wins where ranges overlap.
      aliases += " WHEN " + CompatAliasRangeSql(row.aliasStart[i], row.aliasEnd[i]) + " THEN " +
                 CompatAliasValueSql(ratio, row.nativeStart, row.aliasStart[i]);
    }
  }
  // Without any usable rule, the alias step falls back to ADDR itself.
  const CString otherwise = aliases.IsEmpty() ? CString("ADDR") : "CASE" + aliases + " ELSE ADDR END";
  // nativeModbus appears twice in the text, so it must be an expression that can be evaluated
  // twice, not a statement. Example: a native number of 40010 is kept as it is.
  return "CASE WHEN (" + nativeModbus + ") <= 50000 THEN (" + nativeModbus + ") ELSE " + otherwise + " END";
}

int ComputeCompatModbus(const Connections& db, const MappingPageState& state, const CString& table) {
  if (!IsTableName(table)) return 1;
  // Rows whose ADDR is a text keep the number they had before the v1 rules.
  const CString native = "CASE WHEN ADDR < 'A' THEN " + NativeModbusSql(state) + " ELSE MODBUS END";
  // The whole table is renumbered by one UPDATE run as one change, so either every row gets its
  // new MODBUS or none does.
  return RunAsOneChange(db.scratch, {"UPDATE " + table + " SET MODBUS = " + CompatModbusSql(db.catalogue, native)},
                        kTrace + 7);
}

int TrimToV1Ranges(sqlite3* db, const MappingPageState& state, const CString& table) {
  if (!IsTableName(table)) return 1;
  configdb::NestedTransaction change(db, {kTrace + 12, kTrace + 13, kTrace + 14, kTrace + 15});
  if (!change.Began()) return 1;
  int failed = 0;
  // BIT_R is tested first, so if both bit kinds were selected only the input trim would run.
  // Inputs keep 12561 to 15120, and outputs keep 1 to 2560.
  if (state.IsSelected(RangeKind::kBitR)) {
    failed = configdb::SqlExec(db, "DELETE FROM " + table + " WHERE ADDR < 12561 OR ADDR > 15120", kTrace + 16);
  } else if (state.IsSelected(RangeKind::kBitW)) {
    failed = configdb::SqlExec(db, "DELETE FROM " + table + " WHERE ADDR > 2560", kTrace + 16);
  }
  // Renumbering runs in the same change as the delete. The table is therefore never left trimmed
  // but numbered with gaps; either both steps hold or neither does.
  if (failed != 0 || ReorderTable(db, table, "ADDR") != 0) {
    change.Rollback();
    return 1;
  }
  return change.Commit();
}

CString V1AddressLabelSql(const CString& modbus) {
  // The parentheses keep the subtraction and the concatenation bound to the whole expression
  // passed in.
  const CString m = "(" + modbus + ")";
  // Examples: 12600 gives 'Modbus Input 40', 10005 gives '(Modbus Output 5)', and 40001 matches no
  // range and gives NULL.
  return "CASE WHEN " + m + " BETWEEN 1 AND 2560 THEN 'Modbus Output ' || " + m + " WHEN " + m +
         " BETWEEN 12561 AND 15120 THEN 'Modbus Input ' || (" + m + " - 12560) WHEN " + m +
         " BETWEEN 10001 AND 12560 THEN '(Modbus Output ' || (" + m + " - 10000) || ')' WHEN " + m +
         " BETWEEN 30001 AND 32560 THEN '(Modbus Input ' || (" + m + " - 30000) || ')' END";
}

int SetV1AddressLabels(sqlite3* db, const CString& table) {
  if (!IsTableName(table)) return 1;
  const CString label = V1AddressLabelSql("MODBUS");
  // Rows whose label would be NULL are left out, so their V1_Type keeps what it had.
  return RunAsOneChange(db, {"UPDATE " + table + " SET V1_Type = " + label + " WHERE " + label + " IS NOT NULL"},
                        kTrace + 20);
}

bool CompatAddressFilter(sqlite3* catalogue, bool v1CompatMode, CString& condition, const CString& width,
                         const CString& access, const CString& ioType, const CString& paramName) {
  if (!v1CompatMode) {
    // Outside the v1 mode only byte parameters are limited. Access "W" gets 20001 to 21250; any
    // other access gets 30001 to 31250.
    if (width != "BYTE") return false;
    condition = access == "W" ? " WHERE ADDR BETWEEN 20001 AND 21250" : " WHERE ADDR BETWEEN 30001 AND 31250";
    return true;
  }
  // Each width and access pair picks one alias column pair and the Use values whose blocks may
  // hold it. A word write, or any other width, falls to the native word blocks marked Free.
  const bool write = access.EqualsNoCase("W");
  CString sql;
  if (width.EqualsNoCase("BIT") && write) {
    sql = "SELECT BitWAliasStart, BitWAliasEnd FROM MODBUS_CompatMode_View WHERE (Use = 'Bit-W' OR Use = 'Free') AND "
          "BitWAliasStart IS NOT NULL";
  } else if (width.EqualsNoCase("BYTE") && write) {
    sql = "SELECT ByteWAliasStart, ByteWAliasEnd FROM MODBUS_CompatMode_View WHERE (Use = 'Free') AND ByteWAliasStart "
          "IS NOT NULL";
  } else if (width.EqualsNoCase("BIT")) {
    sql = "SELECT BitRAliasStart, BitRAliasEnd FROM MODBUS_CompatMode_View WHERE (Use = 'Bit-R' OR Use = 'Free') AND "
          "BitRAliasStart IS NOT NULL";
  } else if (width.EqualsNoCase("BYTE")) {
    sql = "SELECT ByteRAliasStart, ByteRAliasEnd FROM MODBUS_CompatMode_View WHERE (Use = 'Free') AND ByteRAliasStart "
          "IS NOT NULL";
  } else if (width.EqualsNoCase("WORD") && !write) {
    sql = "SELECT WordRAliasStart, WordRAliasEnd FROM MODBUS_CompatMode_View WHERE (Use = 'Word-R' OR Use = 'Free') AND "
          "WordRAliasStart IS NOT NULL";
  } else {
    sql = "SELECT WordAddrStart, WordAddrEnd FROM MODBUS_CompatMode_View WHERE Use = 'Free'";
  }
  configdb::SqlParams params;
  // The reserve check runs only when both the IO type and the parameter name are given; otherwise
  // reserved blocks are not filtered at all.
  if (!ioType.IsEmpty() && !paramName.IsEmpty()) {
    // A pair counts as reserved when the catalogue gives a nonzero WordAddrStart for it. It is
    // then limited to its own blocks, while every other pair is kept out of all reserved blocks.
    const bool reserved = configdb::SqlQueryInt(catalogue,
                                                "SELECT WordAddrStart FROM MODBUS_CompatMode_View WHERE ReserveIO = ? "
                                                "AND ReserveParam = ?",
                                                kTrace + 21, {ioType, paramName}) != 0;
    if (reserved) {
      sql += " AND ReserveIO = ? AND ReserveParam = ?";
      params = {ioType, paramName};
    } else {
      sql += " AND (ReserveIO IS NULL AND ReserveParam IS NULL)";
    }
  }
  condition.Empty();
  configdb::SqlRows rows(catalogue, sql, kTrace + 22, params);
  while (rows.Next()) {
    // The ranges of all found blocks are ORed. For example, two blocks give " WHERE (ADDR BETWEEN
    // 10001 AND 10160) OR (ADDR BETWEEN 10321 AND 10480)".
    condition += condition.IsEmpty() ? " WHERE (ADDR BETWEEN " : " OR (ADDR BETWEEN ";
    condition += rows.Text(0) + " AND " + rows.Text(1) + ")";
  }
  // When no block qualifies, the condition matches no row rather than being left empty, which
  // would offer every address.
  if (condition.IsEmpty()) condition = " WHERE ADDR < 0";
  return true;
}

int SyncReservedAliasMapping(const Connections& db, int ioParamId, int address, bool map) {
  int ioId = 0;
  CString ioType;
  CString paramName;
  {
    configdb::SqlRows rows(db.user,
                           "SELECT IOID, IOType, ParamName FROM IOParams_View WHERE IOParamID = " + IntToStr(ioParamId),
                           kTrace + 30);
    if (rows.Next()) {
      ioId = rows.Int(0);
      ioType = rows.Text(1);
      paramName = rows.Text(2);
    }
  }
  // A parameter that cannot be read returns 1.
  if (ioType.IsEmpty() || paramName.IsEmpty()) return 1;
  {
    configdb::SqlRows reserved(db.catalogue,
                               "SELECT Use FROM MODBUS_CompatMode_View WHERE ReserveIO = ? AND ReserveParam = ?",
                               kTrace + 31, {ioType, paramName});
    // A parameter with no reserved block has no companion, so there is nothing to do.
    if (!reserved.Next()) return 0;
  }
  CString companionName;
  CString companionAccess;
  int companionBase = 0;
  int count = 0;
  int offset = 0;
  {
    configdb::SqlRows rows(db.catalogue,
                           "SELECT WordRAliasStart, WordRAliasEnd, BitRAliasStart, BitRAliasEnd, BitWAliasStart, "
                           "BitWAliasEnd, ReserveParam, Use FROM MODBUS_CompatMode_View WHERE ReserveIO = ?",
                           kTrace + 32, {ioType});
    // Each reserved row of the IO type is examined. A row naming another parameter gives the
    // companion's name, access and base; the row of this parameter gives the block's size and the
    // address's offset within it.
    while (rows.Next()) {
      const int wordStart = rows.Int(0);
      const int wordEnd = rows.Int(1);
      const int bitRStart = rows.Int(2);
      const int bitREnd = rows.Int(3);
      const int bitWStart = rows.Int(4);
      const int bitWEnd = rows.Int(5);
      // A block whose word-read range starts at 50001 or above is counted in words. Otherwise the
      // sum of its BitR and BitW starts serves as its bit base.
      const bool wordInputs = wordStart >= 50001;
      if (!rows.Text(6).EqualsNoCase(paramName)) {
        companionName = rows.Text(6);
        // The access is the last character of Use, so "Bit-R" and "Word-R" give 'R'.
        companionAccess = rows.Text(7).Right(1);
        companionBase = wordInputs ? wordStart : bitRStart + bitWStart;
      } else if (wordInputs) {
        count = wordEnd - wordStart + 1;
        // Example: own block 50001..50016 and address 50005 give count 16 and offset 4. A
        // companion based at 50101 is then mapped at 50105.
        offset = address - wordStart;
      } else {
        count = bitREnd + bitWEnd - bitRStart - bitWStart + 1;
        offset = address - bitRStart - bitWStart;
      }
    }
  }
  // When no companion row was found its name is empty, and this lookup is expected to give 0.
  const int companionId = configdb::SqlQueryInt(
      db.user, "SELECT IOParamID FROM IOParams_View WHERE IOID = " + IntToStr(ioId) + " AND ParamName = ?", kTrace + 33,
      {companionName});

  configdb::NestedTransaction change(db.user, {kTrace + 34, kTrace + 35, kTrace + 36, kTrace + 37});
  if (!change.Began()) return kSyncWriteFailed;
  // The companion's old mapping is removed whether the parameter is being mapped or unmapped.
  if (configdb::SqlExec(db.user, "DELETE FROM TempMODBUSMap WHERE IOParamID = " + IntToStr(companionId), kTrace + 38) !=
      0) {
    change.Rollback();
    return kSyncWriteFailed;
  }
  int result = 0;
  if (map) {
    // The companion is placed only when the address falls inside this parameter's block and a
    // companion exists.
    if (offset >= 0 && offset < count && companionId > 0) {
      if (configdb::SqlExec(db.user,
                            "INSERT INTO TempMODBUSMap (IOParamID, Access, ADDR) VALUES (" + IntToStr(companionId) +
                                ", ?, " + IntToStr(companionBase + offset) + ")",
                            kTrace + 39, {companionAccess}) != 0) {
        change.Rollback();
        return kSyncWriteFailed;
      }
    } else {
      // No place for the companion: its old mapping stays removed.
      result = 1;
    }
  }
  // A failed commit counts as a write failure and overrides the result of 1.
  return change.Commit() != 0 ? kSyncWriteFailed : result;
}

bool FindCompatAliasRange(sqlite3* catalogue, int address, int& resultAddress, int& count, const CString& fromKind,
                          const CString& toKind) {
  const CString from = KindColumnPrefix(fromKind);
  const CString to = KindColumnPrefix(toKind);
  // Unknown kinds give an empty prefix. Equal kinds are refused as well.
  if (from.IsEmpty() || to.IsEmpty() || from == to) return false;
  const CString a = IntToStr(address);
  const CString source =
      from == "WORDW"
          ? "SELECT WordAddrStart, WordAddrEnd, WordAddrStart, WordAddrEnd FROM MODBUS_CompatMode WHERE (WordAddrStart "
            "<= " + a + " AND WordAddrEnd >= " + a + ")"
          : "SELECT WordAddrStart, WordAddrEnd, " + from + "AliasStart, " + from + "AliasEnd FROM MODBUS_CompatMode "
            "WHERE (" + from + "AliasStart <= " + a + " AND " + from + "AliasEnd >= " + a + ")";
  int blockStart = 0;
  int blockEnd = 0;
  int s1 = 0;
  int e1 = 0;
  {
    configdb::SqlRows rows(catalogue, source, kTrace + 40);
    if (rows.Next()) {
      blockStart = rows.Int(0);
      blockEnd = rows.Int(1);
      s1 = rows.Int(2);
      e1 = rows.Int(3);
    }
  }
  int s2 = blockStart;
  int e2 = blockEnd;
  // The target range is the block itself for "WORDW". Otherwise it is the target kind's range in
  // the row with the same WordAddrStart, and 0 when that row has none.
  if (to != "WORDW") {
    s2 = 0;
    e2 = 0;
    configdb::SqlRows rows(catalogue,
                           "SELECT " + to + "AliasStart, " + to + "AliasEnd FROM MODBUS_CompatMode WHERE WordAddrStart = " +
                               IntToStr(blockStart),
                           kTrace + 41);
    if (rows.Next()) {
      s2 = rows.Int(0);
      e2 = rows.Int(1);
    }
  }
  // A zero at any end means the address lies in no block or the target kind has no place there.
  if (s1 == 0 || e1 == 0 || s2 == 0 || e2 == 0) return false;
  const int sourceLength = e1 - s1 + 1;
  const int targetLength = e2 - s2 + 1;
  if (sourceLength < 1 || targetLength < 1) return false;
  int result = 0;
  int covered = 1;
  // Example: WORDW 40001..40010 to BITW 1..160 gives ratio 16. Address 40003 becomes (2) * 16 + 1
  // = 33, covering 16. In the other direction, BITW 33 becomes 32 / 16 + 40001 = 40003, covering
  // 1.
  if (targetLength >= sourceLength) {
    const int ratio = targetLength / sourceLength;
    result = (address - s1) * ratio + s2;
    covered = ratio;
  } else {
    const int ratio = sourceLength / targetLength;
    result = (address - s1) / ratio + s2;
  }
  if (result == 0) return false;
  resultAddress = result;
  count = covered;
  return true;
}

}  // namespace ioconfig
