// The rules of the "Merge" command (merge_command.h).
#include "ioconfig/editor/transfer/merge_command.h"

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

// Each query below passes its own offset from this base (kTrace + 1 to + 4).
constexpr unsigned kTrace = 106400;

CString BusTypeOf(sqlite3* db, int systemId) {
  return configdb::SqlQueryText(db, "SELECT BusType FROM TempSystems WHERE SystemID = ?", kTrace + 1,
                                {configdb::IntToStr(systemId)});
}

// A unit counts here when its FirmwareName is NULL.
int PartlyDefinedUnits(sqlite3* db, int systemId) {
  return configdb::SqlQueryInt(db, "SELECT COUNT(*) FROM TempBaseUnit WHERE SystemID = ? AND FirmwareName IS NULL",
                               kTrace + 2, {configdb::IntToStr(systemId)});
}

}  // namespace

// The view name is the bus stem plus "MappedIO_VIEW". Looking it up in sqlite_master first turns a
// bus without such a view into 0 instead of a failed query; an empty stem also gives 0.
int CountMergeMappings(sqlite3* db, int systemId, const CString& busType) {
  const CString stem = BusStem(busType);
  if (stem.IsEmpty()) return 0;
  const CString view = stem + "MappedIO_VIEW";
  if (configdb::SqlQueryInt(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'view' AND name = ?", kTrace + 4,
                            {view}) == 0)
    return 0;
  return configdb::SqlQueryInt(db, "SELECT COUNT(*) FROM " + view + " WHERE SystemID = ?", kTrace + 3,
                               {configdb::IntToStr(systemId)});
}

// The rules run in this order: exactly two names, neither empty, mappings (with the IVC
// allowance), then units without firmware. The first rule that decides ends the choice.
MergeChoice ChooseMergeSystems(sqlite3* db, const std::vector<CString>& selected) {
  MergeChoice choice;
  if (selected.size() != 2) {
    // For example, three selected rows give "Cannot perform merge on 3 systems".
    choice.refusal = CString::Printf("Cannot perform merge on %d systems", static_cast<int>(selected.size()));
    return choice;
  }
  const CString& a = selected[0];
  const CString& b = selected[1];
  if (a.IsEmpty() || b.IsEmpty()) {
    choice.refusal = "Invalid System names";
    return choice;
  }
  const int idA = configdb::GetSystemId(db, a);
  const int idB = configdb::GetSystemId(db, b);
  const CString busA = BusTypeOf(db, idA);
  const CString busB = BusTypeOf(db, idB);
  int mA = CountMergeMappings(db, idA, busA);
  int mB = CountMergeMappings(db, idB, busB);
  if (mA > 0 && mB > 0) {
    // An IVC system with two mappings or fewer holds only its fixed ones.
    if (busA.Find("IVC") >= 0 && mA <= 2) mA = 0;
    if (busB.Find("IVC") >= 0 && mB <= 2) mB = 0;
    if (mA > 0 && mB > 0) {
      choice.refusal = "Incompatible Systems cannot be merged!\nBoth systems have mappings";
      return choice;
    }
  }
  // For example, an IVC system with 2 mappings (dropped to 0) and another with 5: the second
  // becomes the reference and the first the subsidiary, with swapping not allowed.
  if (mA > 0 || mB > 0) {
    choice.reference = mA > 0 ? a : b;
    choice.subsidiary = mA > 0 ? b : a;
    return choice;
  }
  // This is reached only when neither system has counted mappings.
  const int pA = PartlyDefinedUnits(db, idA);
  const int pB = PartlyDefinedUnits(db, idB);
  if (pA > 0 && pB > 0) {
    choice.refusal = "Incompatible Systems cannot be merged!\nBoth systems have partly defined units";
    return choice;
  }
  // With nothing to tell them apart, row order decides and the dialog lets the user swap.
  if (pA == 0 && pB == 0) {
    choice.reference = a;
    choice.subsidiary = b;
    choice.swapAllowed = true;
    return choice;
  }
  // Exactly one system has units without firmware, and it becomes the reference.
  choice.reference = pA > 0 ? a : b;
  choice.subsidiary = pA > 0 ? b : a;
  return choice;
}

}  // namespace ioconfig
