// The address-list builder (address_list_builder.h).
#include "ioconfig/addressing/ranges/address_list_builder.h"

#include <sqlite3.h>

#include <vector>

#include "configdb/statements/nested_transaction.h"
#include "configdb/sql_helpers.h"
#include "configdb/connections/sql_open.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_schema.h"
#include "ioconfig/addressing/ranges/address_ranges.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/addressing/table_names.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 61110;

using configdb::IntToStr;

// A connection of the builder's own, closed when it goes.
class OwnConnection {
public:
  // An empty path leaves the handle null. A failed open closes the handle SQLite may still return
  // and also leaves it null, so get() is the one check callers need.
  OwnConnection(const std::string& path, int flags) {
    if (path.empty()) return;
    const std::string uri = configdb::FileUri(path);
    if (sqlite3_open_v2(uri.c_str(), &db_, flags | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
      return;
    }
    // Waits up to kBuilderBusyTimeoutMs on other connections' locks instead of failing at once.
    sqlite3_busy_timeout(db_, kBuilderBusyTimeoutMs);
  }
  ~OwnConnection() { sqlite3_close_v2(db_); }
  // Not copyable: two copies would close the same handle.
  OwnConnection(const OwnConnection&) = delete;
  OwnConnection& operator=(const OwnConnection&) = delete;
  sqlite3* get() const { return db_; }

private:
  sqlite3* db_ = nullptr;
};

// Complete: every address of the window is there with the range's access
// (and, on IVC MUX, its channel).
bool ListIsComplete(sqlite3* user, const CString& list, const AddressRange& range) {
  if (!configdb::TableExists(user, list)) return false;
  if (range.IsIvcMux() && !configdb::ColumnExists(user, list, "Channel")) return false;
  // Only rows with the range's access count, and on IVC MUX only those with a channel. The count
  // must equal WindowSize exactly, so both missing and extra rows mark the list incomplete.
  const int count = configdb::SqlQueryInt(user,
                                          "SELECT COUNT(*) FROM " + list + " WHERE (Address BETWEEN " +
                                              IntToStr(range.WindowLow()) + " AND " + IntToStr(range.WindowHigh()) +
                                              ") AND Access = ?" + (range.IsIvcMux() ? " AND Channel IS NOT NULL" : ""),
                                          kTrace + 1, {range.access});
  return count == range.WindowSize();
}

void EnsureAddrList(sqlite3* user, const CString& list, const AddressRange& range) {
  for (const CString& sql : configdb::CreateBusAddrListSql(BusStem(range.busType))) {
    configdb::SqlExec(user, sql, kTrace + 2);
  }
  // Lists written by older programs lack the channel column.
  if (range.IsIvcMux() && !configdb::ColumnExists(user, list, "Channel")) {
    configdb::SqlExec(user, "ALTER TABLE " + list + " ADD COLUMN Channel INTEGER", kTrace + 3);
  }
}

// A complete list keeps an address index; lists of old programs may lack it.
void EnsureAddressIndex(sqlite3* user, const AddressRange& range) {
  const std::vector<CString> statements = configdb::CreateBusAddrListSql(BusStem(range.busType));
  // Runs only the last of the bus's creation statements, and only when there are several.
  if (statements.size() > 1) configdb::SqlExec(user, statements.back(), kTrace + 13);
}

// Writes the range's whole window again: the list is made when missing, its
// old rows go and every point is inserted, in one transaction (one write to
// disk). The number of rows written, -1 on failure (nothing of the range
// changed then).
int WriteRange(sqlite3* user, const CString& list, const AddressRange& range, const ChannelSpan& channels) {
  // Every step below commits or rolls back together, so a failed range keeps its old rows.
  configdb::NestedTransaction change(user, {kTrace + 4, kTrace + 5, kTrace + 6, kTrace + 7});
  if (!change.Began()) return -1;
  EnsureAddrList(user, list, range);
  const bool mux = range.IsIvcMux();
  sqlite3_stmt* insert = nullptr;
  const CString sql = "INSERT INTO " + list + (mux ? " (Address, Access, Name, Channel) VALUES (?, ?, ?, ?)"
                                                   : " (Address, Access, Name) VALUES (?, ?, ?)");
  // The window's old rows go first so reinserting makes no duplicates. A failed delete or prepare
  // leaves ok false and skips the loop.
  bool ok = configdb::SqlExec(user,
                              "DELETE FROM " + list + " WHERE (Address BETWEEN " + IntToStr(range.WindowLow()) +
                                  " AND " + IntToStr(range.WindowHigh()) + ") AND Access = ?",
                              kTrace + 8, {range.access}) == 0 &&
            configdb::SqlPrepare(user, sql, -1, kTrace + 9, &insert, nullptr, configdb::kKindExecPrepare) == SQLITE_OK;
  int rows = 0;
  // Non-MUX ranges pass once with channel 1, which only feeds Name and ListAddress. MUX ranges
  // write every channel: Count 16 on channels 1 to 3 gives 48 rows.
  const int firstChannel = mux ? channels.first : 1;
  const int lastChannel = mux ? channels.last : 1;
  for (int channel = firstChannel; ok && channel <= lastChannel; ++channel) {
    for (int k = 1; ok && k <= range.Count(); ++k) {
      const CString name = range.Name(k, channel);
      sqlite3_bind_int(insert, 1, range.ListAddress(k, channel));
      // SQLITE_STATIC is enough because name and range.access outlive the step that reads them.
      sqlite3_bind_text(insert, 2, range.access.GetString(), range.access.GetLength(), SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, name.GetString(), name.GetLength(), SQLITE_STATIC);
      if (mux) sqlite3_bind_int(insert, 4, channel);
      ok = configdb::SqlStep(insert, kTrace + 10, configdb::kKindExecStep) == SQLITE_DONE;
      // Reset lets the one prepared insert run again for the next point.
      sqlite3_reset(insert);
      ++rows;
    }
  }
  sqlite3_finalize(insert);
  if (!ok) {
    // Rolled back and released, so the connection is left outside any
    // transaction and later writes are not swallowed by a dangling one.
    change.Rollback();
    return -1;
  }
  return change.Commit() == 0 ? rows : -1;
}

// Lists written when names counted native addresses ("MODBUS Input 30001" at
// 30001) get the names by MODBUS number.
bool RenumberAddressBasedNames(sqlite3* user) {
  // Only the old native-address name at 30001 starts the rewrite, so a list already renamed is
  // left alone on later runs.
  const CString name = configdb::SqlQueryText(user, "SELECT Name FROM MODBUSAddrList WHERE Address=30001", kTrace + 11);
  if (!name.EqualsNoCase("MODBUS Input 30001")) return false;
  // Example: 20002 becomes 'MODBUS Output 9', 30001 'MODBUS Input 10001' and 50001 'MODBUS Input
  // 30001'. The result is true only when the whole change succeeds.
  return RunAsOneChange(user,
                        {"UPDATE MODBUSAddrList SET Name = 'MODBUS Output ' || ((Address - 20001) * 8 + 1) WHERE "
                         "Address BETWEEN 20001 AND 21250",
                         "UPDATE MODBUSAddrList SET Name = 'MODBUS Input ' || ((Address - 30001) * 8 + 10001) WHERE "
                         "Address BETWEEN 30001 AND 31250",
                         "UPDATE MODBUSAddrList SET Name = 'MODBUS Input ' || (Address - 20000) WHERE Address BETWEEN "
                         "50001 AND 60000"},
                        kTrace + 12) == 0;
}

int Finish(configdb::AddressListJob& job, int result) {
  // Every exit of a build passes through here, so the job reads finished whatever result it
  // returns.
  job.state.store(configdb::kAddressListFinished);
  return result;
}

}  // namespace

int BusAddressListBuilder::Run(configdb::AddressListJob* job) {
  report_ = AddressListReport();
  // A null job returns 1 without touching any state.
  if (job == nullptr) return 1;
  return BuildBusAddressLists(*job, report_, observer_);
}

int BuildBusAddressLists(configdb::AddressListJob& job, AddressListReport& report,
                         const std::function<void(int)>& onRange) {
  report = AddressListReport();
  if (job.skip) return Finish(job, kBuildDone);

  // The catalogue is only read; the user database is opened read-write because it receives the
  // lists.
  OwnConnection catalogue(job.cataloguePath.str(), SQLITE_OPEN_READONLY);
  std::vector<AddressRange> ranges;
  if (catalogue.get() == nullptr || !ReadAddressRanges(catalogue.get(), "MapAddressRangeView", ranges)) {
    return Finish(job, kBuildNoRanges);
  }
  const ChannelSpan channels = ReadIvcMuxChannels(catalogue.get(), "BusParamsView");
  OwnConnection user(job.userPath.str(), SQLITE_OPEN_READWRITE);
  if (user.get() == nullptr) return Finish(job, kBuildWriteFailed);

  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // The observer hears each range's index before that range's work starts.
    if (onRange) onRange(static_cast<int>(i));
    const AddressRange& range = ranges[i];
    const CString list = AddrListTable(range.busType);
    if (ListIsComplete(user.get(), list, range)) {
      EnsureAddressIndex(user.get(), range);
      ++report.rangesComplete;
    } else {
      const int rows = WriteRange(user.get(), list, range, channels);
      // The first failed range ends the build; ranges written before it stay committed.
      if (rows < 0) return Finish(job, kBuildWriteFailed);
      ++report.rangesBuilt;
      report.rowsWritten += rows;
    }
    // Any change of job.state away from running stops the loop after the current range. The result
    // is then kBuildStopped and names are not renumbered.
    if (job.state.load() != configdb::kAddressListRunning) break;
  }
  if (job.state.load() != configdb::kAddressListRunning) return Finish(job, kBuildStopped);
  report.namesRenumbered = RenumberAddressBasedNames(user.get());
  return Finish(job, kBuildDone);
}

}  // namespace ioconfig
