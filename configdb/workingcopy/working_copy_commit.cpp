// The working copy copied back into the permanent tables in one transaction,
// and the save recorded in DBHistory (working_copy_commit.h).
#include "configdb/workingcopy/working_copy_commit.h"

#include <sqlite3.h>

#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "configdb/userdb/user_schema.h"

namespace configdb {
namespace {

constexpr unsigned kTrace = 11110;

struct TableBit {
  const char* table;
  unsigned bit;
};

// The tables of every system, in the order they are written.
constexpr TableBit kSystemTables[] = {
    {"Systems", kSaveSystems},           {"BaseUnit", kSaveBaseUnit},
    {"Cards", kSaveCards},               {"IOs", kSaveIOs},
    {"IOParams", kSaveIOParams},         {"RouteCycles", kSaveRouteCycles},
    {"Host", kSaveHost},                 {"Playback", kSavePlayback},
    {"RadioSetting", kSaveRadioSetting}, {"UnitSetting", kSaveUnitSetting},
    {"W2SHost", kSaveW2SHost},           {"Templates", kSaveTemplates},
    {"TemplateParams", kSaveTemplateParams}, {"Automap", kSaveAutomap},
};

unsigned CopyBack(sqlite3* user, const CString& table, unsigned bit) {
  return CopyTempToTable(user, table) != 0 ? bit : 0u;
}

// The per-bus tables. A bus list that cannot be read leaves DirectMapping
// uncopied as well: it is written after the buses.
unsigned CopyBusTables(sqlite3* user, sqlite3* catalogue, const std::function<void()>& step) {
  SqlRows buses(catalogue, "SELECT BUSType FROM BusTypes ORDER BY BUSType", kTrace + 1);
  if (!buses.Prepared()) return kSaveBusListUnread;
  unsigned word = 0;
  while (buses.Next()) {
    const CString busType = buses.Text(0);
    // A name that could carry SQL names no table of ours.
    const CString prefix = BusTablePrefix(busType);
    if (prefix.IsEmpty()) continue;
    word |= CopyBack(user, prefix + "Map", kSaveBusMap);
    word |= CopyBack(user, prefix + "DirectMap", kSaveBusDirectMap);
    if (busType.EqualsNoCase("ELGAL")) word |= CopyBack(user, "ELGALCards", kSaveElgalCards);
    if (step) step();
  }
  if (buses.LastStep() != SQLITE_DONE) word |= kSaveBusListUnread;
  word |= CopyBack(user, "DirectMapping", kSaveDirectMapping);
  return word;
}

}  // namespace

unsigned CommitWorkingCopy(sqlite3* user, sqlite3* catalogue, const std::function<void()>& step) {
  if (SqlExec(user, "BEGIN TRANSACTION", kTrace + 2) != 0) {
    ReportError(kSaveFailedMessage, static_cast<int>(kSaveBeginFailed), __FILE__, kTrace + 2);
    return kSaveBeginFailed;
  }
  // The indexes the lists and long edits make on the working copy would stay
  // in the saved file: they go with the save (and come back if it fails).
  // One that cannot be dropped costs only room, so the save goes on.
  DropWorkingCopyIndexes(user);
  unsigned word = CopyBusTables(user, catalogue, step);
  for (const TableBit& table : kSystemTables) {
    word |= CopyBack(user, table.table, table.bit);
    if (step) step();
  }
  // A commit that fails is a failed save: nothing of it may stay half done.
  if (word == 0 && SqlExec(user, "COMMIT TRANSACTION", kTrace + 3) != 0) word = kSaveCommitFailed;
  if (word != 0) {
    if (!sqlite3_get_autocommit(user)) SqlExec(user, "ROLLBACK TRANSACTION", kTrace + 4);
    ReportError(kSaveFailedMessage, static_cast<int>(word), __FILE__, kTrace + 4);
  }
  return word;
}

int RecordSaveHistory(sqlite3* user, const CString& catalogueVersion, const CString& recordedVersion,
                      const CString& programVersion) {
  if (catalogueVersion.EqualsNoCase(recordedVersion)) {
    return SqlExec(user,
                   "UPDATE DBHistory SET LastModifyTime = datetime('now'), CorvaneVersion = ? WHERE SysDBVersion = ?",
                   kTrace + 5, {programVersion, recordedVersion});
  }
  return SqlExec(user,
                 "INSERT INTO DBHistory (SysDBVersion, LastModifyTime, CorvaneVersion) VALUES (?, datetime('now'), ?)",
                 kTrace + 6, {catalogueVersion, programVersion});
}

}  // namespace configdb
