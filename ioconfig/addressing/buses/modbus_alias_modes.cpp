// MODBUS alias modes (modbus_alias_modes.h).
#include "ioconfig/addressing/buses/modbus_alias_modes.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "sysdef/writer/config_lines.h"

namespace ioconfig {
namespace {

// Base of the trace ids: each SQL call here passes its own offset from it.
constexpr unsigned kTrace = 61020;
// There are six alias columns, alias0 to alias5, in MODBUS_PredefMode, and both the index check
// and the loops are bounded by this count.
constexpr int kAliasColumns = 6;

}  // namespace

int FindV1CompatMode(sqlite3* catalogue) {
  configdb::SqlRows rows(catalogue, "SELECT Description, Mode FROM MODBUS_PredefMode ORDER BY Mode", kTrace + 1);
  while (rows.Next()) {
    // The test "> 0" needs the match to start after the first character, so "Compat" or "v1
    // compat" match but a text starting with "ompat" does not. The rows are ordered by Mode, so
    // the lowest matching mode wins.
    if (rows.Text(0).Find("ompat") > 0) return rows.Int(1);
  }
  return 1;
}

int GetHostPreDef(sqlite3* user, int systemId) {
  return configdb::SqlQueryInt(user, "SELECT PreDef FROM TempHost WHERE SystemID = " + configdb::IntToStr(systemId),
                               kTrace + 2);
}

bool IsV1CompatMode(sqlite3* user, int systemId, int v1CompatMode) {
  return GetHostPreDef(user, systemId) == v1CompatMode;
}

int GetPredefAlias(sqlite3* catalogue, int mode, int index) {
  // The index is spliced into a column name, so only 0 to 5 may reach the query.
  if (index < 0 || index >= kAliasColumns) return -1;
  configdb::SqlRows rows(catalogue,
                         "SELECT alias" + configdb::IntToStr(index) +
                             " FROM MODBUS_PredefMode WHERE Mode = " + configdb::IntToStr(mode),
                         kTrace + 3);
  // A missing mode, a NULL or an empty text gives -1. That keeps "not set" apart from a stored 0,
  // which is returned as the value 0.
  if (!rows.Next() || rows.IsNull(0) || rows.Text(0).IsEmpty()) return -1;
  return rows.Int(0);
}

bool WriteAliasParamLines(std::FILE* file, sqlite3* catalogue, int mode) {
  const CString keyword = sysdef::LookupKeyword(catalogue, "VirtIO Param Value", 0);
  // A missing keyword writes nothing at all.
  if (keyword.IsEmpty()) return false;
  for (int i = 0; i < kAliasColumns; ++i) {
    const int start = GetPredefAlias(catalogue, mode, i);
    // Starts the mode leaves unset give no line. A mode with only alias2 NULL therefore writes
    // five lines.
    if (start == -1) continue;
    if (!sysdef::WriteLine(file, CString::Printf("%s( alias%d, %d )", keyword.GetString(), i, start))) return false;
  }
  return true;
}

void LoadRangeAliasStarts(sqlite3* catalogue, sqlite3* user, MappingPageState& state) {
  // A system without a host record gives mode 0, and that mode is then looked up like any other.
  const int mode = GetHostPreDef(user, state.systemId);
  int starts[kAliasColumns] = {0, 0, 0, 0, 0, 0};
  {
    configdb::SqlRows rows(catalogue,
                           "SELECT alias0, alias1, alias2, alias3, alias4, alias5 FROM MODBUS_PredefMode WHERE Mode = " +
                               configdb::IntToStr(mode),
                           kTrace + 4);
    // When the mode is not in the catalogue, all six starts stay 0 and every offered kind falls
    // back to its own start below.
    if (rows.Next()) {
      for (int i = 0; i < kAliasColumns; ++i) starts[i] = rows.Int(i);
    }
  }
  struct Slot {
    RangeKind kind;
    int ownStart;  // 0: the kind keeps a 0 start
    bool byteKind;
  };
  // The slots follow the order of the alias0 to alias5 columns, so starts[i] belongs to slots[i].
  const Slot slots[kAliasColumns] = {
      {RangeKind::kBitW, 1, false},      {RangeKind::kBitR, 10001, false}, {RangeKind::kByteW, 0, true},
      {RangeKind::kByteR, 0, true},      {RangeKind::kWordW, 40001, false}, {RangeKind::kWordR, 50001, false},
  };
  // The reset keeps positions that are not offered, and byte kinds that are hidden, at 0 rather
  // than at a value from an earlier system.
  state.rangeAliasStart.fill(0);
  for (int i = 0; i < kAliasColumns; ++i) {
    const int position = state.PositionOf(slots[i].kind);
    // PositionOf is negative for a kind this page does not offer, so only offered kinds receive a
    // start.
    if (position < 0 || position >= kRangePositions) continue;
    if (slots[i].byteKind && !state.showByteRanges) continue;
    // Examples: alias4 = 0 gives the WORD_W position 40001, and alias1 = 12561 gives BIT_R 12561.
    // A byte kind with a stored 0 keeps 0, because its ownStart is 0.
    state.rangeAliasStart[position] = starts[i] == 0 ? slots[i].ownStart : starts[i];
  }
}

int GetZerulTableAddress(sqlite3* user, int systemId) {
  return configdb::SqlQueryInt(
      user,
      "SELECT ADDR FROM MODBUSMappedIO_View WHERE ParamName = 'ZerulTable' AND SystemID = " +
          configdb::IntToStr(systemId),
      kTrace + 5);
}

}  // namespace ioconfig
