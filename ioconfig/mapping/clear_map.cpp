/*
 * Clears a node's mappings. The system's bus type gives the table stem, the level picks the column
 * that selects the node's parameters, and four deletes run as one WorkingCopyChange. The
 * removed-row count comes from the connection's total change counter, measured around the deletes.
 */
#include "ioconfig/mapping/clear_map.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/table_names.h"
#include "ioconfig/mapping/working_copy_change.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 52700;

const char* LevelColumn(ClearMapLevel level) {
  switch (level) {
    case ClearMapLevel::kSystem: return "SystemID";
    case ClearMapLevel::kUnit: return "UnitID";
    case ClearMapLevel::kCard: return "CardID";
    case ClearMapLevel::kIo: return "IOID";
  }
  // Any level outside the four falls back to SystemID.
  return "SystemID";
}

}  // namespace

CString ClearMapQuestion(ClearMapLevel level) {
  // Any level that is not system, unit or card reads as "IO".
  const char* what = level == ClearMapLevel::kSystem ? "system"
                     : level == ClearMapLevel::kUnit ? "unit"
                     : level == ClearMapLevel::kCard ? "card"
                                                     : "IO";
  return CString("Clear all mapped address for this ") + what + ", are you sure?";
}

int ClearMapping(sqlite3* user, const ClearMapNode& node) {
  const CString bus = configdb::SqlQueryText(user, "SELECT BusType FROM TempSystems WHERE SystemID = ?", kTrace,
                                             {configdb::IntToStr(node.systemId)});
  const CString stem = BusStem(bus);
  // A bus with no stem touches nothing and opens no change.
  if (stem.IsEmpty()) return 0;
  // The parameters of the node, within its system.
  const CString params = CString("(SELECT IOParamID FROM IOParams_View WHERE SystemID = ? AND ") +
                         LevelColumn(node.level) + " = ?)";
  // The parameter subquery takes two bindings; statements that use it twice need four: system 2
  // and card 9 give {"2","9","2","9"}.
  const configdb::SqlParams one{configdb::IntToStr(node.systemId), configdb::IntToStr(node.id)};
  const configdb::SqlParams two{one[0], one[1], one[0], one[1]};
  const long long before = sqlite3_total_changes64(user);
  WorkingCopyChange change(user, kTrace + 1);
  change.Exec("DELETE FROM TempPlayback WHERE IOID IN (SELECT IOID FROM " + stem +
                  "MappedIO_View WHERE IOParamID IN " + params + ")",
              one);
  change.Exec("DELETE FROM Temp" + stem + "DirectMap WHERE FromIOParamID IN " + params + " OR ToIOParamID IN " + params,
              two);
  change.Exec("DELETE FROM TempDirectMapping WHERE FromIOParamID IN " + params + " OR ToIOParamID IN " + params, two);
  change.Exec("DELETE FROM " + MapTable(bus) + " WHERE IOParamID IN " + params, one);
  // The counter covers every row these four deletes removed on this connection. If Finish fails,
  // -1 is returned instead.
  const long long removed = sqlite3_total_changes64(user) - before;
  if (!change.Finish()) return -1;
  return static_cast<int>(removed);
}

}  // namespace ioconfig
