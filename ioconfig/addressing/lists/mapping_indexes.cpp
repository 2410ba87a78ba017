// Indexes of the working copy that keep the mapping lists quick on a large
// system (mapping_indexes.h).
#include "ioconfig/addressing/lists/mapping_indexes.h"

#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/table_names.h"
#include "platform/cstring.h"

#include <vector>

namespace ioconfig {
namespace {

// Trace id of every CREATE INDEX statement.
constexpr unsigned kTrace = 61500;

struct IndexDef {
  CString table;
  const char* suffix;
  const char* columns;
};

}  // namespace

// Each bus map table gets a by-parameter and a by-address index, for example
// "TempDirectMapping_ListsByFrom". IF NOT EXISTS makes repeated calls add only the missing ones.
// Tables that do not exist are skipped. The results of the statements are summed, giving 0 when
// every one succeeded.
int EnsureMappingListIndexes(sqlite3* user) {
  std::vector<IndexDef> indexes = {
      {"TempDirectMapping", "ByFrom", "FromIOParamID"},
      {"TempDirectMapping", "ByTo", "ToIOParamID"},
      {"TempIOParams", "ByTarget", "TargetIOID, TargetIOParam"},
      {"TempIOParams", "ByParam", "IOParamID"},
  };
  for (const char* busType : {"MODBUS", "IVC MUX", "IVC PRO", "IVC 64", "ELGAL", "Parallel Controller"}) {
    indexes.push_back({MapTable(busType), "ByParam", "IOParamID"});
    indexes.push_back({MapTable(busType), "ByAddr", "ADDR"});
  }
  int failed = 0;
  for (const IndexDef& index : indexes) {
    if (!configdb::TableExists(user, index.table)) continue;
    const CString name = index.table + "_Lists" + index.suffix;
    failed += configdb::SqlExec(user,
                                "CREATE INDEX IF NOT EXISTS " + name + " ON " + index.table + " (" + index.columns + ")",
                                kTrace);
  }
  return failed;
}

}  // namespace ioconfig
