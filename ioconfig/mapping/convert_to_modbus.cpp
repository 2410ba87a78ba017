/*
 * Converts an IVC system's mapping to MODBUS inside one NestedTransaction. The source rows are
 * read, ordered by ADDR, before the system's MODBUS rows are deleted. Each row is then rewritten
 * with its companions, and the system and host become MODBUS. Every failed statement is counted,
 * and the transaction commits only when the count and the host flag are both zero; otherwise it is
 * rolled back and reported.
 */
#include "ioconfig/mapping/convert_to_modbus.h"

#include <string>
#include <vector>

#include "configdb/workingcopy/host_records.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/table_names.h"
#include "ioconfig/mapping/working_copy_change.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 72000;
// Permission is a substring search for "STEM->TARGET": IVC_64 to MODBUS looks for
// "IVC_64->MODBUS".
constexpr const char* kAllowed = "IVC_64->MODBUS,IVC_PRO->MODBUS";
// IVC PRO and IVC 64 keep their inputs 768 above the MODBUS bit inputs.
constexpr int kIvcInputShift = 768;

using configdb::IntToStr;

CString SourceStem(sqlite3* user, int systemId) {
  // Empty when the system's bus has no stem.
  return BusStem(configdb::SqlQueryText(user, "SELECT BusType FROM TempSystems WHERE SystemID = " + IntToStr(systemId),
                                        kTrace));
}

// One row of the source map view, copied out before the deletes change the tables.
struct SourceRow {
  int param = 0;
  CString access;
  int address = 0;
  CString name;
  int ioId = 0;
  CString ioType;
};

}  // namespace

bool CanConvertMapping(sqlite3* user, int systemId, const CString& target) {
  const CString stem = SourceStem(user, systemId);
  return !stem.IsEmpty() && CString(kAllowed).Find(stem + "->" + target) >= 0;
}

ConvertResult ConvertMappingToModbus(sqlite3* user, int systemId, const CString& target) {
  // Not applicable returns before any savepoint is opened.
  if (!CanConvertMapping(user, systemId, target)) return {ConvertStatus::kNotApplicable, 0};
  const CString stem = SourceStem(user, systemId);
  const CString id = IntToStr(systemId);
  int errors = 0;
  // A failed statement is counted and the run goes on; the loop below stops once the count is
  // non-zero.
  auto exec = [&](const CString& sql, const configdb::SqlParams& params = {}) {
    if (configdb::SqlExec(user, sql, kTrace + 1, params) != 0) ++errors;
  };
  // A savepoint of its own, always ended: a failed run leaves no open
  // savepoint behind to swallow or undo later saves.
  configdb::NestedTransaction change(user, {kTrace + 2, kTrace + 3, kTrace + 4, kTrace + 5});
  if (!change.Began()) ++errors;

  std::vector<SourceRow> rows;
  {
    configdb::SqlRows read(user,
                           "SELECT IOParamID, Access, ADDR, ParamName, IOID, IOType FROM " + stem +
                               "MappedIO_View WHERE SystemID = " + id + " ORDER BY ADDR",
                           kTrace + 6);
    while (read.Next()) {
      rows.push_back({read.Int(0), read.Text(1), read.Int(2), read.Text(3), read.Int(4), read.Text(5)});
    }
    // 101 is SQLITE_DONE; a read that did not finish counts as an error.
    if (read.LastStep() != 101 /* SQLITE_DONE */) ++errors;
  }
  exec("DELETE FROM TempMODBUSMap WHERE IOParamID IN (SELECT IOParamID FROM IOParams_View WHERE SystemID = " + id + ")");
  // Inserts a read-only row at the given address for the I/O's parameter with this name; if the
  // I/O has no such parameter, nothing is inserted.
  auto companion = [&](int ioId, const char* name, int address) {
    exec("INSERT INTO TempMODBUSMap (IOParamID, Access, ADDR) SELECT IOParamID, 'R', " + IntToStr(address) +
         " FROM TempIOParams WHERE IOID = " + IntToStr(ioId) + " AND ParamName = '" + name + "'");
  };
  for (const SourceRow& row : rows) {
    if (errors > 0) break;
    // Addresses above 65535 are dropped.
    if (row.address > 65535) continue;
    int address = row.address;
    // Read addresses from 10769 through 20000 move down 768: 10800 becomes 10032.
    if (row.access == "R" && address > 10000 + kIvcInputShift && address <= 20000) address -= kIvcInputShift;
    // The address within its block of 10000: 10032 gives 32, and 40005 gives 5.
    const int base = (address - 1) % 10000 + 1;
    // A DO or DI row is kept at its own address plus companions: base 32 gives 'actual' at 10032,
    // or 'count' at 50032 and 'period' at 50288. "drilldown" moves to 40001, "any_error" keeps its
    // address, and other rows are dropped.
    if (row.ioType == "DO") {
      companion(row.ioId, "actual", base + 10000);
    } else if (row.ioType == "DI") {
      companion(row.ioId, "count", base + 50000);
      companion(row.ioId, "period", base + 50256);
    } else if (row.name == "drilldown") {
      address = 40001;
    } else if (row.name != "any_error") {
      continue;
    }
    exec("INSERT INTO TempMODBUSMap (IOParamID, Access, ADDR) VALUES (" + IntToStr(row.param) + ", ?, " +
             IntToStr(address) + ")",
         {row.access});
  }
  exec("UPDATE TempSystems SET BusType = 'MODBUS' WHERE SystemID = " + id);
  // The system's highest HostID, or 0 when it has none.
  const int hostId = configdb::SqlQueryInt(user, "SELECT IFNULL(MAX(HostID), 0) FROM TempHost WHERE SystemID = " + id,
                                           kTrace + 7);
  int word = errors;
  // With no host row the flag is set and no host update runs, so the change is rolled back.
  if (hostId == 0) {
    word |= kNoHostRow;
  } else {
    exec("UPDATE TempHost SET BusType = 'MODBUS', PreDef = 3 WHERE HostID = " + IntToStr(hostId));
    // Aliases and the modified stamp run only while no statement has failed.
    if (errors == 0 && configdb::ApplyPredefAliases(user, hostId) != 0) ++errors;
    if (errors == 0 && configdb::TouchSystemModified(user, systemId) != 0) ++errors;
    word |= errors;
  }
  if (word == 0 && change.Commit() == 0) return {ConvertStatus::kConverted, 0};
  // A failed commit still reports a non-zero word, namely 1.
  if (word == 0) word = 1;
  change.Rollback();
  configdb::ReportError(kNoChangesCommitted, word, __FILE__, __LINE__);
  return {ConvertStatus::kFailed, word};
}

}  // namespace ioconfig
