// The system's AutoMap settings as stored rows (TempAutomap of the working
// copy) (automap_store.h).
#include "ioconfig/mapping/automap/automap_store.h"

#include "configdb/text_utils.h"
#include "ioconfig/mapping/working_copy_change.h"

namespace ioconfig {

// The schema is prefixed to both table names. The old rows are deleted before inserting one row
// per group in table order, all through the one change. StartAddr is 0 for disabled, -1 for
// follow-on, or the fixed start; Allocate is 0 for minimum; MapOrder is 2k+2; Flags is 0.
void StoreAutoMapSettings(WorkingCopyChange& change, const char* schema, int systemId, const AutoMapGroupTable& table) {
  const CString id = configdb::IntToStr(systemId);
  const CString automap = CString(schema) + "TempAutomap";
  change.Exec("DELETE FROM " + automap + " WHERE SystemID = ?", {id});
  for (int k = 0; k < table.Count(); ++k) {
    const AutoMapGroupRecord& g = table.groups[k];
    const int start = !g.enabled ? 0 : (g.followOn ? -1 : g.startAddress);
    const int allocate = g.useMinimum ? 0 : g.allocateBits;
    change.Exec("INSERT INTO " + automap +
                    " (Description, OsrRange, StartAddr, Allocate, MapOrder, Flags, SystemID) VALUES (?, ?, ?, ?, ?, 0, ?)",
                {g.name, configdb::IntToStr(g.rangeKind), configdb::IntToStr(start), configdb::IntToStr(allocate),
                 configdb::IntToStr(2 * k + 2), id});
  }
  change.Exec("UPDATE " + CString(schema) + "TempSystems SET LastModifyTime = datetime('now') WHERE SystemID = ?", {id});
}

// A table that is not built writes nothing and counts as success; otherwise the change's Finish
// result is returned.
bool StoreAutoMapSettings(sqlite3* db, int systemId, const AutoMapGroupTable& table) {
  if (!table.Built()) return true;
  WorkingCopyChange change(db, 27300);
  StoreAutoMapSettings(change, "", systemId, table);
  return change.Finish();
}

}  // namespace ioconfig
