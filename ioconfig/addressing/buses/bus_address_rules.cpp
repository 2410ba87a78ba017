// The rules that give each native address of a list table its number on the
// system's bus (bus_address_rules.h).
#include "ioconfig/addressing/buses/bus_address_rules.h"

#include <vector>

#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 61010;

// The catalogue's parameter-name ids of DO 'desired' and DI 'value'.
constexpr int kDesiredParamNameId = 10;
constexpr int kValueParamNameId = 52;
// kFilterOn is OR-ed with one type bit to restrict a range to that type.
constexpr int kFilterOn = 0x80;
constexpr int kTypeDi = 0x1;
constexpr int kTypeDo = 0x2;
constexpr int kEveryType = 0x17F;
// This is the number of bus ranges reset to showing every type.
constexpr int kBusRanges = 6;

// The value and condition are pasted in as raw SQL text.
CString SetWhere(const CString& table, const char* value, const char* where) {
  return "UPDATE " + table + " SET MODBUS = " + value + " WHERE " + where;
}

}  // namespace

CString NativeModbusSql(const MappingPageState& state) {
  // Bits (1..20000) and holding registers (40001..50000) keep their own address.
  CString sql = "CASE WHEN ADDR BETWEEN 1 AND 20000 OR ADDR BETWEEN 40001 AND 50000 THEN ADDR";
  const int space = AliasSpaceOf(state.AliasStartOf(RangeKind::kByteW));
  if (space == 0 || space == 1) {
    // Each byte covers 8 coils starting at 10001. For example, byte 30003 maps to (2 * 8) + 10001
    // = 10017.
    sql += " WHEN ADDR BETWEEN 30001 AND 31250 THEN (ADDR - 30001) * 8 + 10001";
    // For example, byte 20002 maps to 9.
    sql += " WHEN ADDR BETWEEN 20001 AND 21250 THEN (ADDR - 20001) * 8 + 1";
  } else if (space == 4 || space == 5) {
    // The product is formed first: bytes 30001 and 30002 share register 30001.
    sql += " WHEN ADDR BETWEEN 30001 AND 40000 THEN (ADDR - 30001) * 8 / 16 + 30001";
    // For example, byte 20003 maps to holding register 40002.
    sql += " WHEN ADDR BETWEEN 20001 AND 30000 THEN (ADDR - 20001) * 8 / 16 + 40001";
  }
  // Input words 50001.. become 30001..; any ADDR matching no branch gets NULL, since the CASE has
  // no ELSE.
  return sql + " WHEN ADDR BETWEEN 50001 AND 60000 THEN ADDR - 20000 END";
}

int ComputeNativeModbus(sqlite3* db, const MappingPageState& state, const CString& table) {
  // A name that is not a known table leaves everything unchanged and returns 1.
  if (!IsTableName(table)) return 1;
  // Every number sorts below every text, so this numbers exactly the rows
  // whose ADDR is a number.
  return RunAsOneChange(db, {"UPDATE " + table + " SET MODBUS = " + NativeModbusSql(state) + " WHERE ADDR < 'A'"},
                        kTrace);
}

int ComputeIvcAddress(sqlite3* db, const CString& table, bool muxOrParallel) {
  if (!IsTableName(table)) return 1;
  // Clearing first leaves every row outside the ranges below with NULL.
  std::vector<CString> statements = {"UPDATE " + table + " SET MODBUS = NULL"};
  if (muxOrParallel) {
    // The mask folds blocks of 256. For example, ADDR 300 gives (299 & 255) + 1 = 44.
    statements.push_back(SetWhere(table, "((ADDR - 1) & 255) + 1", "ADDR BETWEEN 1 AND 10000"));
    // For example, ADDR 10257 gives 1.
    statements.push_back(SetWhere(table, "((ADDR - 10001) & 255) + 1", "ADDR BETWEEN 10001 AND 20000"));
  } else {
    statements.push_back(SetWhere(table, "ADDR", "ADDR BETWEEN 1 AND 256"));
    // For example, input 10769 gives 1 and 11024 gives 256.
    statements.push_back(SetWhere(table, "ADDR - 10768", "ADDR BETWEEN 10769 AND 11024"));
  }
  return RunAsOneChange(db, statements, kTrace + 10);
}

void ResetIoFilterForBus(MappingPageState& state) {
  // Any bus type containing "Para" sets only ranges 0 and 1 and one parameter choice each. The
  // other ranges keep their settings.
  if (state.busType.Find("Para") >= 0) {
    state.ioFilterTypeWord[0] = kFilterOn | kTypeDo;
    state.ioFilterParamChoice[0][1] = kDesiredParamNameId;
    state.ioFilterTypeWord[1] = kFilterOn | kTypeDi;
    state.ioFilterParamChoice[1][0] = kValueParamNameId;
    state.ioFilterChecked = true;
    return;
  }
  // For every other bus, each range shows every type with no parameter choice, and the filter is
  // unchecked.
  for (int position = 0; position < kBusRanges; ++position) {
    state.ioFilterTypeWord[position] = kEveryType;
    state.ioFilterParamChoice[position].fill(0);
  }
  state.ioFilterChecked = false;
}

}  // namespace ioconfig
