// The IO-type filter of the mapping lists (io_type_filter.h).
#include "ioconfig/addressing/lists/io_type_filter.h"

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Base trace code; the delete statements and the query use offsets from it.
constexpr unsigned kTrace = 61350;

// These checks keep width and access values from being spliced into BuildIoTypeQuery's SQL
// unchecked.
bool IsWidth(const CString& width) { return width == "BIT" || width == "BYTE" || width == "WORD"; }
bool IsAccess(const CString& access) { return access == "R" || access == "W"; }

}  // namespace

// Unknown types give 0, so they add nothing to a type word.
int IoTypeBitOf(const CString& ioType) {
  for (const IoTypeBit& type : kIoTypeBits) {
    if (ioType == type.ioType) return type.bit;
  }
  return 0;
}

// A bad table name returns 1 without running anything. For each type, a cleared bit deletes all
// its rows, while a set bit with a chosen parameter keeps only that parameter. A DI bit with
// choice 'value' keeps DI value rows only. The first failing delete stops the loop.
int ApplyIoTypeFilter(const Connections& db, int typeWord, const std::array<int, kFilterIoTypes>& choices,
                      const CString& table) {
  if (!IsTableName(table)) return 1;
  return RunAsOneChange(db.scratch, kTrace, [&] {
    for (int i = 0; i < kFilterIoTypes; ++i) {
      const IoTypeBit& type = kIoTypeBits[static_cast<std::size_t>(i)];
      const CString deleteType = "DELETE FROM " + table + " WHERE IOType = '" + type.ioType + "'";
      if ((typeWord & type.bit) == 0) {
        if (configdb::SqlExec(db.scratch, deleteType, kTrace + 4) != 0) return false;
        continue;
      }
      const CString kept = configdb::GetParamName(db.catalogue, choices[static_cast<std::size_t>(i)]);
      if (!kept.IsEmpty() && configdb::SqlExec(db.scratch, deleteType + " AND Param <> ?", kTrace + 5, {kept}) != 0) {
        return false;
      }
    }
    return true;
  });
}

// Each cleared status bit adds one delete. With all three bits set, no statement is built.
int ApplyMapStatusFilter(sqlite3* scratch, int statusWord, const CString& table) {
  if (!IsTableName(table)) return 1;
  std::vector<CString> statements;
  const CString remove = "DELETE FROM " + table + " WHERE Status = ";
  if ((statusWord & kMapStateMapped) == 0) statements.push_back(remove + "'M'");
  if ((statusWord & kMapStateUnmapped) == 0) statements.push_back(remove + "'' OR Status IS NULL");
  if ((statusWord & kMapStateDoNotMap) == 0) statements.push_back(remove + "'x'");
  return RunAsOneChange(scratch, statements, kTrace + 10);
}

// Status bits count only in the reverse view; the type word's on flag counts in either view.
bool IoFilterIsOn(const MappingPageState& state) {
  const int position = state.FilterPosition();
  if (position < 0) return false;
  if ((state.ioFilterTypeWord[static_cast<std::size_t>(position)] & kIoTypeFilterOn) != 0) return true;
  return state.reverseView && (state.ioFilterStatusWord[static_cast<std::size_t>(position)] & kMapStateFilterOn) != 0;
}

void SyncIoFilterCheck(MappingPageState& state, MappingPageView& view) {
  state.ioFilterChecked = IoFilterIsOn(state);
  view.SetIoFilterCheck(state.ioFilterChecked);
}

// Returns "" when the bus has no column or width or access is invalid. A data type matches its
// width or 'ALL', and GROUP BY gives each IOType once.
CString BuildIoTypeQuery(int systemId, const CString& busType, const CString& width, const CString& access) {
  const CString column = BusColumn(busType);
  if (column.IsEmpty() || !IsWidth(width) || !IsAccess(access)) return CString();
  CString extra;
  if (BusStem(busType).Find("IVC") >= 0) {
    extra = access == "R" ? "AND IOParams_View.IOType ='DI' AND IOParams_View.ParamName = 'value'"
                          : "AND IOParams_View.IOType ='DO' AND IOParams_View.ParamName = 'desired'";
  }
  return "SELECT IOType FROM IOParams_View WHERE SystemID = " + configdb::IntToStr(systemId) +
         " AND DataType IN (SELECT DataType FROM SysDB.DataTypes WHERE (" + column + " = '" + width + "' OR " + column +
         " = 'ALL')) AND Access = '" + access + "' " + extra + " GROUP BY IOType ORDER BY IOType";
}

// Each present type ORs in its bit, so DI and DO rows give both bits. A query that cannot be built
// gives 0.
int PresentIoTypes(sqlite3* user, int systemId, const CString& busType, const CString& width, const CString& access) {
  const CString query = BuildIoTypeQuery(systemId, busType, width, access);
  if (query.IsEmpty()) return 0;
  int word = 0;
  configdb::SqlRows rows(user, query, kTrace + 11);
  while (rows.Next()) word |= IoTypeBitOf(rows.Text(0));
  return word;
}

}  // namespace ioconfig
