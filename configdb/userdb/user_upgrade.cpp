// The version steps up to 1.12, each in its own transaction and recorded in
// DBHistory, and the clean-ups after them (user_upgrade.h).
#include "configdb/userdb/user_upgrade.h"

#include <sqlite3.h>

#include <cstring>
#include <vector>

#include "configdb/workingcopy/host_records.h"
#include "configdb/statements/nested_transaction.h"
#include "configdb/workingcopy/physical_ios.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_repairs.h"
#include "configdb/userdb/user_schema.h"
#include "platform/version_compare.h"

namespace configdb {
namespace {

// Each step adds its own offset (+10, +20, ...) to this base, and StepTransaction adds 1 for the
// statements it runs.
constexpr unsigned kTrace = 10820;
// Passed to ReportError only when a step is ended with report set and was rolled back.
constexpr const char* kRolledBack = "Errors occurred, no changes commited to database. ";

// One version step in one transaction: every statement that fails sets the
// next bit of the error word; End commits when the word is 0 (a failed
// commit counts) and rolls back otherwise.
class StepTransaction {
public:
  // Nested: inside preparation's transaction a step is a savepoint that
  // fails alone, and all steps reach the disk in one write.
  StepTransaction(UpgradeContext& context, unsigned trace)
      : context_(context), trace_(trace), transaction_(context.user, {trace, trace + 3, trace + 2, trace + 3}) {
    // Every Exec and Check call takes the next bit of errors_. For example, a failure of the third
    // call sets bit 2, so errors_ is 4.
    began_ = transaction_.Began();
    // When the transaction cannot begin, bit 31 marks the step as failed. Exec then runs nothing,
    // and End returns at once.
    if (!began_) errors_ = 1u << 31;
  }
  bool Began() const { return began_; }
  // Runs a statement under the next bit.
  void Exec(const CString& sql, const SqlParams& params = {}) {
    // The bit index wraps at 32, so the 33rd call shares bit 0 with the first. The bit also
    // advances when nothing is run.
    if (began_ && SqlExec(context_.user, sql, trace_ + 1, params) != 0) errors_ |= 1u << (bit_ % 32);
    ++bit_;
  }
  // Records the result of a helper call, such as CopyTempToTable, as if it were a statement.
  void Check(int result) {
    if (result != 0) errors_ |= 1u << (bit_ % 32);
    ++bit_;
  }
  // 0 committed; otherwise the error word, rolled back.
  unsigned End(bool report) {
    // A step that never began skips the commit, the rollback, the report and the failedSteps
    // count.
    if (!began_) return errors_;
    // A failed commit is recorded as bit 30, so the step still rolls back and returns nonzero.
    if (errors_ == 0 && transaction_.Commit() != 0) errors_ |= 1u << 30;
    if (errors_ != 0) {
      transaction_.Rollback();
      if (report) ReportError(kRolledBack, static_cast<int>(errors_), __FILE__, __LINE__);
      // After a rollback, the context's child system, if there is one, is emptied.
      if (context_.childSystem) context_.childSystem->Empty();
      // Counts the steps that were rolled back. Steps that never began are not counted.
      ++context_.failedSteps;
    }
    return errors_;
  }

private:
  UpgradeContext& context_;
  unsigned trace_;
  NestedTransaction transaction_;
  bool began_ = false;
  unsigned errors_ = 0;
  int bit_ = 0;
};

// The version text is placed in the SQL as it is; only fixed literals are passed in.
// datetime('now') is SQLite's current UTC time.
CString HistoryInsert(const char* version) {
  return CString("INSERT INTO DBHistory (SysDBVersion, LastModifyTime) VALUES ('") + version + "', datetime('now'))";
}

// The program version is bound to the "?" through the step's parameters; it is not placed in the
// text.
CString HistoryInsertWithProgram(const char* version) {
  return CString("INSERT INTO DBHistory (SysDBVersion, LastModifyTime, CorvaneVersion) VALUES ('") + version +
         "', datetime('now'), ?)";
}

// The version counts as recorded when the query gives a nonzero ID. AUTOINCREMENT IDs start at 1,
// so any recorded row counts.
bool HistoryHas(sqlite3* db, const char* version) {
  return SqlQueryInt(db, CString("SELECT ID FROM DBHistory WHERE SysDBVersion = '") + version + "'", kTrace) != 0;
}

// All rows are read into memory before the caller changes the tables it queried, so those changes
// never affect an open cursor.
std::vector<std::pair<int, int>> ReadPairs(sqlite3* db, const CString& sql) {
  std::vector<std::pair<int, int>> pairs;
  SqlRows rows(db, sql, kTrace + 4);
  while (rows.Next()) pairs.emplace_back(rows.Int(0), rows.Int(1));
  return pairs;
}

std::vector<int> ReadInts(sqlite3* db, const CString& sql) {
  std::vector<int> values;
  SqlRows rows(db, sql, kTrace + 5);
  while (rows.Next()) values.push_back(rows.Int(0));
  return values;
}

// Cards 758 on a 753 platform and the 753 platforms themselves (catalogue 1.02).
void Step102(UpgradeContext& context) {
  sqlite3* db = context.user;
  StepTransaction step(context, kTrace + 10);
  if (!step.Began()) return;
  struct Pass {
    const char* select;
    const char* first;
  };
  // The first pass finds 758 cards that are not yet version 3, in units whose card 1 is a 753. The
  // second pass finds every 753 card that is not yet version 2. Each card is then changed the same
  // way: I/Os 1 and 2 become version 1 and keep only value and count; I/Os 3 and up become version
  // 2 and keep only desired and actual.
  const Pass passes[] = {
      {"SELECT CardID, UnitID FROM TempCards WHERE CardType ='758' AND Version <> '3' AND UnitID IN (SELECT UnitID "
       "FROM TempCards WHERE CardNumber = 1 AND CardType = '753')",
       "UPDATE TempCards SET Version = '3', Description = 'Card 758 for 753 only' WHERE CardID = "},
      {"SELECT CardID, UnitID FROM TempCards WHERE CardType = '753' AND Version <> '2'",
       "UPDATE TempCards SET Version = '2', Description = 'Remote Radio with IOs' WHERE CardID = "},
  };
  for (const Pass& pass : passes) {
    for (const auto& [cardId, unitId] : ReadPairs(db, pass.select)) {
      // Card IDs below 1, such as a NULL read as 0, are skipped.
      if (cardId < 1) continue;
      const CString card = IntToStr(cardId);
      // pass.first ends with "CardID = ", so appending card 12 gives "... WHERE CardID = 12".
      step.Exec(pass.first + card);
      step.Exec("UPDATE TempIOs SET Version = '1' WHERE IONumber <= 2 AND CardID = " + card);
      step.Exec("UPDATE TempIOs SET Version = '2' WHERE IONumber >= 3 AND CardID = " + card);
      step.Exec("DELETE FROM TempIOParams WHERE IOID IN (SELECT IOID FROM TempIOs WHERE CardID = " + card +
                " AND IONumber <= 2) AND (ParamName <>'value' AND ParamName <> 'count')");
      step.Exec("DELETE FROM TempIOParams WHERE IOID IN (SELECT IOID FROM TempIOs WHERE CardID = " + card +
                " AND IONumber >= 3) AND (ParamName <>'desired' AND ParamName <> 'actual')");
      // Marking the system as modified is not part of the step's error word, so a failure here
      // does not roll the step back.
      TouchSystemModified(db, GetUnitSystemId(db, unitId));
      context.exportAllOnSave = true;
    }
  }
  // The version is recorded even when no card matched.
  step.Exec(HistoryInsert("1.02"));
  step.End(false);
}

void Step104(UpgradeContext& context) {
  StepTransaction step(context, kTrace + 20);
  // There is no Began check here. If the transaction did not begin, Exec runs nothing and End only
  // returns bit 31.
  step.Exec("UPDATE Cards SET Version = 0 WHERE CardType = '815'");
  step.Exec("UPDATE TempCards SET Version = 0 WHERE CardType = '815'");
  step.Exec(HistoryInsert("1.04"));
  step.End(false);
}

// calib_m / calib_c become raw and user calibration pairs. One transaction:
// a failure midway must not leave renamed rows without their partners, or
// the next run would add them twice.
void Step105(UpgradeContext& context) {
  sqlite3* db = context.user;
  StepTransaction step(context, kTrace + 30);
  if (!step.Began()) return;
  // Map rows of the old calibration parameters are deleted first, while the parameters can still
  // be found by their old names.
  if (TableExists(db, "TempMODBUSMap")) {
    step.Exec("DELETE FROM TempMODBUSMap WHERE IOParamID IN (SELECT IOParamID FROM TempIOParams WHERE ParamName = "
              "'calib_m' OR ParamName = 'calib_c')");
  }
  if (TableExists(db, "MODBUSMap")) {
    step.Exec("DELETE FROM MODBUSMap WHERE IOParamID IN (SELECT IOParamID FROM IOParams WHERE ParamName = 'calib_m' "
              "OR ParamName = 'calib_c')");
  }
  step.Exec("UPDATE TempIOParams SET ParamName = 'cal_hi_raw', DataType = 'u16' WHERE ParamName = 'calib_m'");
  step.Exec("UPDATE IOParams SET ParamName = 'cal_hi_raw', DataType = 'u16' WHERE ParamName = 'calib_m'");
  step.Exec("UPDATE TempIOParams SET ParamName = 'cal_lo_raw', DataType = 'u16' WHERE ParamName = 'calib_c'");
  step.Exec("UPDATE IOParams SET ParamName = 'cal_lo_raw', DataType = 'u16' WHERE ParamName = 'calib_c'");
  // The next free ID is taken from the permanent IOParams table. Each new pair gets that same ID
  // in IOParams and TempIOParams, so the two copies stay matched. For example, if the largest ID
  // is 500, the first cal_hi_user row gets 501.
  int next = SqlQueryInt(db, "SELECT MAX(IOParamID) FROM IOParams", kTrace + 31) + 1;
  const std::pair<const char*, const char*> pairs[] = {{"cal_hi_raw", "cal_hi_user"}, {"cal_lo_raw", "cal_lo_user"}};
  for (const auto& [raw, user] : pairs) {
    // This reads the permanent table inside the transaction, so it sees the renamed rows. Each raw
    // parameter gets exactly one user partner.
    for (int ioId : ReadInts(db, CString("SELECT IOID FROM IOParams WHERE ParamName = '") + raw + "'")) {
      const CString values =
          IntToStr(next) + ", " + IntToStr(ioId) + ", '" + user + "', 's16', 'W', 'EE')";
      step.Exec("INSERT INTO IOParams (IOParamID, IOID, ParamName, DataType, Access, Storage) VALUES (" + values);
      step.Exec("INSERT INTO TempIOParams (IOParamID, IOID, ParamName, DataType, Access, Storage) VALUES (" + values);
      ++next;
    }
  }
  step.Exec(HistoryInsert("1.05"));
  step.End(false);
}

void Step106(UpgradeContext& context) {
  sqlite3* db = context.user;
  StepTransaction step(context, kTrace + 40);
  if (!step.Began()) return;
  // The empty prefix updates the permanent tables and "Temp" updates the working copy, using the
  // same statement.
  for (const char* prefix : {"", "Temp"}) {
    const CString ios = CString(prefix) + "IOs";
    const CString cards = CString(prefix) + "Cards";
    // The new version comes from the catalogue's CardIO_View, matched by card type, card version,
    // I/O number and I/O type. If there is no match, the scalar subquery sets Version to NULL.
    step.Exec("UPDATE " + ios + " SET Version = (SELECT v.IOVersion FROM SysDB.CardIO_View AS v, " + cards +
              " AS c WHERE c.CardID = " + ios + ".CardID AND c.UnitID = " + ios +
              ".UnitID AND v.CardType = c.CardType AND v.CardVersion = c.Version AND v.IONumber = " + ios +
              ".IONumber AND v.IOType = " + ios + ".IOType) WHERE IOType = 'AI'");
  }
  // The default parameters are added to the working copy outside the error word. The Check on the
  // next line then copies them to IOParams, and that result is counted.
  for (int ioId : ReadInts(db, "SELECT IOID FROM TempIOs WHERE IOType = 'AI'")) AddDefaultIOParams(db, ioId, false);
  step.Check(CopyTempToTable(db, "IOParams"));
  step.Exec(HistoryInsert("1.06"));
  step.End(false);
}

// Returns true only when the step committed. UpgradeUserDb relies on this to move the working
// version to 1.07, which allows the later steps to run.
bool Step107(UpgradeContext& context) {
  StepTransaction step(context, kTrace + 50);
  if (!step.Began()) return false;
  step.Exec("UPDATE TempIOParams SET DataType = 's16' WHERE ParamName = 'value' AND IOID IN (SELECT IOID FROM TempIOs "
            "WHERE IOType = 'AI')");
  step.Check(CopyTempToTable(context.user, "IOParams"));
  step.Exec(HistoryInsert("1.07"));
  return step.End(false) == 0;
}

// Uses two bits of the step, one for each table.
void AddColumnPair(StepTransaction& step, const char* first, const char* second, const char* column, const char* type) {
  step.Exec(CString("ALTER TABLE ") + first + " ADD COLUMN " + column + " " + type);
  step.Exec(CString("ALTER TABLE ") + second + " ADD COLUMN " + column + " " + type);
}

// Host IDs are read first, then each named setting is given its default. None of this is inside a
// step transaction.
void HostDefaultsWhere(sqlite3* db, const char* condition, std::initializer_list<const char*> names) {
  for (int hostId : ReadInts(db, CString("SELECT HostID FROM TempHost WHERE ") + condition)) {
    for (const char* name : names) SetHostDefaults(db, hostId, name);
  }
}

constexpr const char* kAliasColumns[] = {"alias00000", "alias10000", "alias20000",
                                         "alias30000", "alias40000", "alias50000"};

// The step itself is skipped when Host already has PreDef. Its 14 ALTERs and the history row each
// use a bit.
void Step108(UpgradeContext& context, CString& working) {
  sqlite3* db = context.user;
  if (!ColumnExists(db, "Host", "PreDef")) {
    StepTransaction step(context, kTrace + 60);
    if (step.Began()) {
      for (const char* table : {"TempHost", "Host"}) {
        step.Exec(CString("ALTER TABLE ") + table + " ADD COLUMN PreDef INTEGER");
        for (const char* alias : kAliasColumns) step.Exec(CString("ALTER TABLE ") + table + " ADD COLUMN " + alias + " INTEGER");
      }
      step.Exec(HistoryInsert("1.08"));
      if (step.End(false) == 0) working = "1.08";
    }
  }
  // Runs even when the step was skipped or rolled back. It also fills in hosts added later with
  // PreDef NULL or 0.
  HostDefaultsWhere(db, "PreDef IS NULL OR PreDef = 0",
                    {"PreDef", "alias00000", "alias10000", "alias20000", "alias30000", "alias40000", "alias50000"});
}

void Step109(UpgradeContext& context, CString& working) {
  sqlite3* db = context.user;
  // Whether the IsHost column exists decides if the step has been done; DBHistory is not
  // consulted.
  if (ColumnExists(db, "BaseUnit", "IsHost")) return;
  StepTransaction step(context, kTrace + 70);
  if (!step.Began()) return;
  // Column additions and their first values are not counted bits of the
  // step; a failed one still rolls the step back.
  AddColumnPair(step, "TempBaseUnit", "BaseUnit", "IsHost", "BOOL");
  step.Exec("UPDATE TempBaseUnit SET IsHost = 0");
  step.Exec("UPDATE BaseUnit SET IsHost = 0");
  // Without system types (added by the next step) no host unit can be chosen
  // yet; the repair after the upgrade gives every system its host unit.
  if (ColumnExists(db, "TempSystems", "SystemTypeID")) {
    // Host units are added outside the error word, one system at a time in SystemID order.
    for (int systemId : ReadInts(db, "SELECT SystemID FROM TempSystems ORDER BY SystemID")) AddHostUnit(db, systemId);
  }
  // The IVC address lists are cleared only when the context's childFlag is unset and
  // IVC_PROAddrList exists. Any list table that is missing is skipped.
  if (!context.childFlag && TableExists(db, "IVC_PROAddrList")) {
    for (const char* table : {"IVC_64AddrList", "IVC_PROAddrList", "IVC_MUXAddrList"}) {
      if (TableExists(db, table)) step.Exec(CString("DELETE FROM ") + table);
    }
  }
  // Copies each of the four working tables back to its permanent table. Each copy uses one bit.
  for (const char* table : {"BaseUnit", "Cards", "IOs", "IOParams"}) step.Check(CopyTempToTable(db, table));
  step.Exec(HistoryInsert("1.09"));
  // This is the only step that reports its own rollback.
  if (step.End(true) == 0) working = "1.09";
}

void Step110(UpgradeContext& context, CString& working) {
  sqlite3* db = context.user;
  if (ColumnExists(db, "Systems", "SystemTypeID")) return;
  StepTransaction step(context, kTrace + 80);
  if (!step.Began()) return;
  AddColumnPair(step, "Systems", "TempSystems", "SystemTypeID", "INTEGER");
  step.Exec("UPDATE Systems SET SystemTypeID = 1");
  step.Exec("UPDATE TempSystems SET SystemTypeID = 1");
  AddColumnPair(step, "BaseUnit", "TempBaseUnit", "W2sID", "INTEGER");
  // The history insert needs the program-version column, so it is added first if it is missing.
  if (!ColumnExists(db, "DBHistory", "CorvaneVersion")) step.Exec("ALTER TABLE DBHistory ADD COLUMN CorvaneVersion CHAR(30)");
  step.Exec(HistoryInsertWithProgram("1.10"), {context.programVersion});
  if (step.End(false) == 0) working = "1.10";
}

void Step111(UpgradeContext& context, CString& working) {
  if (ColumnExists(context.user, "Host", "MODBUSPredefMode")) return;
  StepTransaction step(context, kTrace + 90);
  if (!step.Began()) return;
  AddColumnPair(step, "Host", "TempHost", "MODBUSPredefMode", "INTEGER");
  step.Exec(HistoryInsertWithProgram("1.11"), {context.programVersion});
  if (step.End(false) == 0) working = "1.11";
}

void Step112(UpgradeContext& context, CString& working) {
  sqlite3* db = context.user;
  if (!ColumnExists(db, "Host", "MaximumPeriod")) {
    StepTransaction step(context, kTrace + 100);
    if (step.Began()) {
      const std::pair<const char*, const char*> columns[] = {
          {"MaximumPeriod", "INTEGER"}, {"ReportDinPeriods", "BOOL"}, {"DisableDataLogging", "BOOL"},
          {"CoilOffset", "INTEGER"},    {"CoilOffset2", "INTEGER"},   {"InputOffset", "INTEGER"},
          {"InputOffset2", "INTEGER"}};
      for (const auto& [column, type] : columns) AddColumnPair(step, "Host", "TempHost", column, type);
      step.Exec(HistoryInsertWithProgram("1.12"), {context.programVersion});
      if (step.End(false) == 0) working = "1.12";
    }
  }
  // The new columns start as NULL, so every host that existed before the upgrade gets all seven
  // defaults. Hosts already filled in are not touched.
  HostDefaultsWhere(db, "MaximumPeriod IS NULL",
                    {"MaximumPeriod", "ReportDinPeriods", "DisableDataLogging", "CoilOffset", "CoilOffset2",
                     "InputOffset", "InputOffset2"});
}

void CleanUps(UpgradeContext& context) {
  sqlite3* db = context.user;
  // sqlite3_changes gives the number of cards this DELETE removed. The orphan clean-ups run only
  // when at least one card was removed.
  if (SqlExec(db, "DELETE FROM TempCards WHERE CardNumber < 0", kTrace + 110) == 0 && sqlite3_changes(db) != 0) {
    DeleteOrphanIOs(db);
    DeleteOrphanRows(db, context.catalogue);
  }
  // A parallel controller has no playback. Its I/Os are found through the
  // working-copy view, which a database from an older program lacks until
  // the views are made later in preparation.
  SqlExec(db, kIOParamsViewSql, kTrace + 113);
  // None of this is inside a transaction, and the results of these statements are not checked.
  for (int systemId : ReadInts(db, "SELECT SystemID FROM TempSystems WHERE Playback <> 0 AND BusType == 'Parallel "
                                   "Controller'")) {
    const CString id = IntToStr(systemId);
    // Playback is turned off first. The next statement then removes that system's playback rows,
    // found through IOParams_View.
    SqlExec(db, "UPDATE TempSystems SET Playback = 0 WHERE SystemID = " + id, kTrace + 111);
    SqlExec(db, "DELETE FROM TempPlayback WHERE IOID IN (SELECT IOID FROM IOParams_View WHERE SystemID = " + id + ")",
            kTrace + 112);
  }
}

}  // namespace

void UpgradeUserDb(UpgradeContext& context) {
  sqlite3* db = context.user;
  // The catalogue's version is compared with the user database's last DBHistory row, which is the
  // highest ID.
  const CString catalogueVersion = SqlQueryText(context.catalogue, "SELECT SysDBVersion FROM Version", kTrace + 120);
  const CString userVersion = SqlQueryText(db, "SELECT SysDBVersion FROM DBHistory ORDER BY ID DESC", kTrace + 121);
  // "" comes before every version.
  const int order = platform::CompareVersions(catalogueVersion.str(), userVersion.str());
  CString working = userVersion;

  // Step102 runs only when the catalogue is exactly 1.02 and newer than the user database. For
  // example, user 1.01 and catalogue 1.02 runs Step102, and then Step104 too, because 1.02 is not
  // above 1.04.
  if (order > 0 && catalogueVersion == "1.02") Step102(context);
  if (order > 0 && platform::CompareVersions(catalogueVersion.str(), "1.04") <= 0) Step104(context);
  // From 1.05 onward, a step runs whenever its version is missing from DBHistory, whatever the
  // catalogue version is.
  if (!HistoryHas(db, "1.05")) Step105(context);
  if (!HistoryHas(db, "1.06")) Step106(context);
  // The working version changes only when Step107 commits now. If it was already done, the working
  // version stays at the user's last recorded version.
  if (!HistoryHas(db, "1.07") && Step107(context)) working = "1.07";

  // This check is made once. If the user is at 1.05 and Step107 fails, steps 1.08 to 1.12 do not
  // run at all. Each of those later steps decides whether it is needed by checking for its
  // columns.
  if (platform::CompareVersions(working.str(), "1.07") >= 0) {
    Step108(context, working);
    Step109(context, working);
    Step110(context, working);
    Step111(context, working);
    Step112(context, working);
  }
  // Runs on every upgrade, whichever steps ran or failed.
  CleanUps(context);
}

}  // namespace configdb
