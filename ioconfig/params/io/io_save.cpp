// The I/O of the IO Configuration dialog written back in one transaction within its limits (io_save.h).
#include "ioconfig/params/io/io_save.h"

#include <cstdlib>

#include "configdb/statements/nested_transaction.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/jobs/unit_memory.h"
#include "ioconfig/params/io/param_display.h"
#include "ioconfig/params/io/param_lookups.h"
#include "platform/message_box.h"

namespace ioconfig {
namespace {

// Base of the trace numbers given to each statement: IoIdOfNumber uses kTrace and kTrace + 1, and
// SaveIo uses kTrace + 2 to kTrace + 10.
constexpr unsigned kTrace = 52300;

using configdb::IntToStr;

// The search starts at index 1, so a type that begins with "ptr" is not counted, while "bptr",
// "sptr" and "lptr" match.
bool IsPointerType(const CString& dataType) { return dataType.Find("ptr", 1) >= 1; }

}  // namespace

int IoIdOfNumber(sqlite3* user, int unitId, int cardId, int ioNumber) {
  // A card ID above 0 is enough to select by card and number. Otherwise the unit's own I/Os are
  // the rows with CardID 0, so the unit ID is needed to keep units apart.
  if (cardId > 0) {
    return configdb::SqlQueryInt(user, "SELECT IOID FROM TempIOs WHERE CardID = ? AND IONumber = ?", kTrace,
                                 {IntToStr(cardId), IntToStr(ioNumber)});
  }
  return configdb::SqlQueryInt(user, "SELECT IOID FROM TempIOs WHERE CardID = 0 AND UnitID = ? AND IONumber = ?",
                               kTrace + 1, {IntToStr(unitId), IntToStr(ioNumber)});
}

bool SaveIo(const SaveIoRequest& r) {
  sqlite3* db = r.user;
  // std::atoi gives 0 for an I/O number that is not a number, so I/O number 0 is looked up.
  const int io = IoIdOfNumber(db, r.unitId, r.cardId, std::atoi(r.ioNumber.GetString()));
  configdb::NestedTransaction change(db, {kTrace + 2, kTrace + 3, kTrace + 4, kTrace + 5});
  // errors counts refusals and failed statements. A transaction that did not begin counts as one,
  // so nothing is committed.
  int errors = change.Began() ? 0 : 1;
  // A null rows pointer saves no rows, but the name and description are still written and the
  // memory limit is still checked.
  for (const ParamRow& row : r.rows ? *r.rows : std::vector<ParamRow>{}) {
    const CString ioText = IntToStr(io);
    int paramId = 0;
    CString dataType;
    {
      configdb::SqlRows found(db, "SELECT IOParamID, DataType FROM TempIOParams WHERE IOID = ? AND ParamName = ?",
                              kTrace + 6, {ioText, row.name});
      // When the parameter is not found, paramId stays 0 and the data type stays empty, so the row
      // falls through to the plain value update.
      if (found.Next()) {
        paramId = found.Int(0);
        dataType = found.Text(1);
      }
    }
    const CString id = IntToStr(paramId);
    // The size check only refuses; the row is still written, and the raised error count forces the
    // rollback at the end. Example: "31" exceeds kMaxBlockSize 30.
    if (row.name.EqualsNoCase("size")) {
      const std::optional<long long> size = ParseWholeNumber(CutDecoration(row.value));
      if (size && *size > kMaxBlockSize) {
        platform::ShowMessageBox("Size of memory block is too big!", "Size too big", platform::kMbIconInformation);
        ++errors;
      }
    }
    if (IsPointerType(dataType)) {
      // A target the list could not show (one on the unit's own card) stays
      // as stored unless the user chose another.
      if (!row.edited) {
        errors += configdb::SqlExec(db, "UPDATE TempIOParams SET Description = ? WHERE IOParamID = ?", kTrace + 7,
                                    {row.description, id});
        continue;
      }
      // "Card 2, IO 3 (flow)" stores the target I/O and parameter and clears Value. A constant
      // name without "Card " stores TargetIOID 0 and the name as TargetIOParam. An empty parsed
      // parameter falls through to the plain update.
      const TargetParts target = ParseTargetText(row.value);
      if (!target.param.IsEmpty()) {
        const int targetIo = target.names_io ? FindTargetIoId(db, r.unitId, target.cardNumber, target.ioNumber) : 0;
        errors += configdb::SqlExec(db,
                                    "UPDATE TempIOParams SET Value = '', Description = ?, TargetIOID = ?, "
                                    "TargetIOParam = ? WHERE IOParamID = ?",
                                    kTrace + 8, {row.description, IntToStr(targetIo), target.param, id});
        continue;
      }
    }
    // The shown text, cut before its decoration, is mapped back to the stored value through
    // ValueOfDescription. Setting both target columns to NULL drops any earlier target.
    const CString value = ValueOfDescription(r.catalogue, CutDecoration(row.value), row.name);
    errors += configdb::SqlExec(db,
                                "UPDATE TempIOParams SET Value = ?, Description = ?, TargetIOID = NULL, "
                                "TargetIOParam = NULL WHERE IOParamID = ?",
                                kTrace + 9, {value, row.description, id});
  }
  errors += configdb::SqlExec(db, "UPDATE TempIOs SET IOName = ?, Description = ? WHERE IOID = ?", kTrace + 10,
                              {r.ioName, r.description, IntToStr(io)});
  // The memory check runs after all rows are updated, inside the same transaction, so it reads the
  // new values.
  if (GetUnitMemoryUse(db, r.unitId) > kUnitMemoryLimit) {
    platform::ShowMessageBox("Maximum memory usage has been exceeded for this Unit!", "Memory",
                             platform::kMbIconInformation);
    ++errors;
  }
  // The system's modified mark is touched only when everything else succeeded.
  if (errors == 0) errors += configdb::TouchSystemModified(db, configdb::GetUnitSystemId(db, r.unitId));
  if (errors == 0 && change.Commit() == 0) return true;
  if (errors == 0) errors = 1;  // the commit failed and was undone
  // Rollback undoes every update above, including the I/O's name and description.
  change.Rollback();
  configdb::ReportError("Errors occurred, no changes commited to database. ", errors, "IOConfig", __LINE__);
  return false;
}

}  // namespace ioconfig
