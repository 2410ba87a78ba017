#include "ioconfig/jobs/child_exchange.h"

#include "configdb/userdb/address_list_job.h"
#include "configdb/connections/db_connections.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "configdb/userdb/user_prepare.h"
#include "ioconfig/addressing/buses/byte_show.h"
#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/ranges/range_tables.h"
#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/jobs/job_runner.h"
#include "ioconfig/jobs/system_copy.h"
#include "platform/files.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 110300;

void Step(const ExchangeContext& context) {
  if (context.runner != nullptr) context.runner->StepProgress();
}

// The parent file, attached to the editing copy's connection for one copy.
bool AttachParent(configdb::DbConnectionSet& set) {
  return configdb::SqlExec(set.UserOf(configdb::DbPair::kChild), "ATTACH DATABASE ? AS ParentDB", kTrace + 1,
                           {set.userPath}) == 0;
}

void DetachParent(configdb::DbConnectionSet& set) {
  configdb::SqlExec(set.UserOf(configdb::DbPair::kChild), "DETACH DATABASE ParentDB", kTrace + 2);
}

int SavedSystemId(sqlite3* db, const CString& name) {
  return configdb::SqlQueryInt(db, "SELECT SystemID FROM Systems WHERE SystemName = ?", kTrace + 3, {name});
}

// The source's id, unless the current working copy has a system of that id
// already: then one after the parent's largest.
int DestinationId(configdb::DbConnectionSet& set, int sourceId) {
  if (configdb::SqlQueryInt(set.CurrentUser(), "SELECT COUNT(*) FROM TempSystems WHERE SystemID = " +
                                                   configdb::IntToStr(sourceId),
                            kTrace + 4) == 0) {
    return sourceId;
  }
  return configdb::SqlQueryInt(set.UserOf(configdb::DbPair::kParent), "SELECT MAX(SystemID) FROM TempSystems",
                               kTrace + 5) + 1;
}

// A fresh editing copy: from the blank master when it fits, else made and
// prepared here, and then kept as the next master.
bool MakeChild(const ExchangeContext& context) {
  configdb::DbConnectionSet& set = *context.set;
  const int made = set.OpenChildDatabase();
  if (made < 0 || set.UserOf(configdb::DbPair::kChild) == nullptr) return false;
  set.UseChildDatabases();
  if (set.OpenWorkingDatabases() != 0) return false;
  if (made != 0) {
    configdb::PrepareUserDb(set, *context.builder, true);
    // Copied while no transaction is open, so the file is whole.
    platform::DeleteFileQuiet(set.blankPath.str());
    platform::CopyFile(set.childPath.str(), set.blankPath.str(), false);
  } else {
    configdb::AimAddressListBuilder(set, *context.builder);
    context.builder->RunInline();
  }
  const Connections child{set.Catalogue(), set.CurrentUser(), set.CurrentScratch()};
  // The editing copy's scratch database is new: the Mapping Edit lists read
  // their addresses from range tables that only it can hold.
  FillRangeTables(child.scratch);
  configdb::SqlExec(child.scratch, "CREATE TABLE IF NOT EXISTS LIST1 (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ADDR "
                                   "INTEGER)",
                    kTrace + 6);
  return true;
}

// Copies the named saved system of `source` (the parent or the editing
// copy) across the pair, on the editing copy's connection with the parent
// attached; `marker` says the direction.
int CopyAcross(const ExchangeContext& context, const CString& name, sqlite3* source, const char* marker) {
  configdb::DbConnectionSet& set = *context.set;
  if (!AttachParent(set)) return kExchangeNotFound;
  int result = kExchangeNotFound;
  const int sourceId = SavedSystemId(source, name);
  if (sourceId != 0) {
    CopySystemRequest copy;
    copy.source = marker;
    copy.name = name;
    copy.sourceId = sourceId;
    copy.destinationId = DestinationId(set, sourceId);
    copy.mode = kCopyImport;
    result = CopySystem(set.CurrentUser(), set.Catalogue(), copy, context.runner) == 0 ? kExchangeDone
                                                                                       : kExchangeCopyFailed;
  }
  DetachParent(set);
  return result;
}

}  // namespace

void ParkSystemInParent(configdb::DbConnectionSet& set, const CString& name) {
  // A row that carries the suffix already is not touched: its name differs.
  configdb::SqlExec(set.UserOf(configdb::DbPair::kParent), "UPDATE TempSystems SET SystemName = ? WHERE SystemName = ?",
                    kTrace + 7, {name + kParkedSystemSuffix, name});
}

int LoadSystemIntoChild(const ExchangeContext& context, const CString& name) {
  configdb::DbConnectionSet& set = *context.set;
  set.CloseChildDatabases();
  set.childSystem = name;
  if (!MakeChild(context)) {
    set.childSystem.Empty();
    set.UseParentDatabases();
    return kExchangeNoChild;
  }
  Step(context);
  const int result = CopyAcross(context, name, set.UserOf(configdb::DbPair::kParent), kFromParentMarker);
  if (context.restoreAutoRenamedSystems) context.restoreAutoRenamedSystems();
  // Whether the system shows byte ranges follows its own mappings, so it is
  // worked out once the system is in the editing copy.
  if (result == kExchangeDone) {
    BuildByteShowTable(Connections{set.Catalogue(), set.UserOf(configdb::DbPair::kChild), set.ScratchOf(configdb::DbPair::kChild)});
  }
  Step(context);
  return result;
}

int CopyEditedSystemBack(const ExchangeContext& context, const CString& name) {
  configdb::DbConnectionSet& set = *context.set;
  if (context.runner != nullptr) context.runner->SetJobStatus("Exporting to main DB...");
  ParkSystemInParent(set, name);
  set.childSystem = name;
  set.UseChildDatabases();

  int result = CopyAcross(context, name, set.CurrentUser(), kFromChildMarker);
  // In the parent the copy now has the system's name, and the parked old
  // copy goes; when nothing was copied the parked copy gets its name back.
  set.UseParentDatabases();
  if (context.restoreAutoRenamedSystems) context.restoreAutoRenamedSystems();
  if (result == kExchangeDone && !(context.saveParent && context.saveParent())) result = kExchangeSaveFailed;
  set.UseChildDatabases();
  return result;
}

void RunLoadIntoChildWorker(const ExchangeContext& context, const CString& name, int& result) {
  result = LoadSystemIntoChild(context, name);
  context.runner->SendEnd(kWmJobImported, static_cast<std::uintptr_t>(-1));
}

}  // namespace ioconfig
