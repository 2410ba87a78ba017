// Where a native address can be reached in each of the four MODBUS tables that
// share its alias space (modbus_register_columns.h).
#include "ioconfig/addressing/buses/modbus_register_columns.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/native_address.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 71110;

using configdb::IntToStr;

struct RegisterColumn {
  const char* name;
  RangeKind kind;
  int base;         // first number of the MODBUS table
  int bitsPerNumber;
};

constexpr RegisterColumn kColumns[] = {
    {"BIT_W", RangeKind::kBitW, 1, 1},
    {"BIT_R", RangeKind::kBitR, 10001, 1},
    {"WORD_W", RangeKind::kWordW, 40001, 16},
    {"WORD_R", RangeKind::kWordR, 30001, 16},
};

// Bits per alias address of a space; 0 for the byte spaces and any other,
// which no register table shares.
int AliasUnitOf(int space) {
  if (space == 0 || space == 1) return 1;
  if (space == 4 || space == 5) return 16;
  return 0;
}

}  // namespace

int SetModbusRegisterColumns(sqlite3* scratch, const MappingPageState& state, int first, int last, int aliasStart,
                             int width, const CString& table) {
  if (!IsTableName(table) || width < 1) return 1;
  // A start of 0 (a kind without one) is the coil space's start, so that its
  // numbers agree with the MODBUS column's.
  const int start = aliasStart == 0 ? 1 : aliasStart;
  const int space = AliasSpaceOf(start);
  const int unit = AliasUnitOf(space);
  if (unit == 0) return 0;
  std::vector<CString> statements;
  for (const RegisterColumn& column : kColumns) {
    const int columnStart = state.AliasStartOf(column.kind) == 0 ? 1 : state.AliasStartOf(column.kind);
    if (AliasSpaceOf(columnStart) != space) continue;
    const bool wordColumn = column.bitsPerNumber == 16;
    // Distance in bits from this range's alias start to the column's table.
    const int distance = (columnStart - start) * unit;
    const int tableRows = wordColumn && width == 16 ? 10000 : 10000 / width;
    int low = first;
    int high = 0;
    if (columnStart > start) {
      low = first + distance / width;
      high = low + tableRows - 1;
    } else {
      const int skipped = wordColumn && width == 16 ? std::abs(distance) / unit : std::abs(distance) / width;
      high = low + tableRows - 1 - skipped;
    }
    if (low >= last) continue;
    high = std::min(high, last);
    const CString n = "(((ADDR - " + IntToStr(first) + ") * " + IntToStr(width) + " - " + IntToStr(distance) + ") / " +
                      IntToStr(column.bitsPerNumber) + " + " + IntToStr(column.base) + ")";
    CString value = n;
    if (!wordColumn && width > 1) value = n + " || ' - ' || (" + n + " + " + IntToStr(width - 1) + ")";
    const CString rows = " WHERE ADDR BETWEEN " + IntToStr(low) + " AND " + IntToStr(high);
    const CString update = "UPDATE " + table + " SET " + column.name + " = ";
    statements.push_back(update + value + rows);
    statements.push_back(update + n + " || ' - ' || (" + n + " + (Occupied * 8 - 1) / " +
                         IntToStr(column.bitsPerNumber) + ")" + rows + " AND Occupied IS NOT NULL");
  }
  return RunAsOneChange(scratch, statements, kTrace);
}

}  // namespace ioconfig
