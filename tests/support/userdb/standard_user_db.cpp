/*
 * Builds the standard user database through the configuration database's own preparation, adds one
 * system per bus from a fixed table, and keeps the resulting file bytes. MakeStandardFiles works
 * in a temporary program folder, and ProgramFolderScope puts the environment and current folder
 * back afterwards. WithAddressLists writes those bytes into another temporary folder and runs the
 * bus address-list builder on them. The two public accessors keep their results in function-local
 * statics, so each build lambda runs once per test program, and hand the builder to CachedFixture
 * under a fixed name.
 */
#include "tests/support/userdb/standard_user_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>

#include "configdb/userdb/address_list_job.h"
#include "configdb/connections/db_connections.h"
#include "configdb/workingcopy/host_records.h"
#include "configdb/connections/sql_open.h"
#include "configdb/userdb/user_prepare.h"
#include "ioconfig/addressing/ranges/address_list_builder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "resources/catalogue/catalogue_image.h"
#include "tests/support/fixture_cache.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/working_copy_edits.h"

namespace testsupport::userdb {
namespace {

// One row per SystemId enumerator, giving its id, name, bus type and alias mode. AddSystems and
// StandardSystemOf walk it in this order, and only the three MODBUS rows carry a nonzero alias
// mode.
constexpr StandardSystem kSystems[kSystemCount] = {
    {kModbusDefault, "Modbus Default", "MODBUS", 2},
    {kModbusV1, "Modbus V1", "MODBUS", 1},
    {kModbusMode7, "Modbus Mode 7", "MODBUS", 7},
    {kIvcMux, "IVC Mux", "IVC MUX", 0},
    {kIvcPro, "IVC Pro", "IVC PRO", 0},
    {kIvc64, "IVC 64", "IVC 64", 0},
    {kElgal, "Elgal", "ELGAL", 0},
    {kParallel, "Parallel", "Parallel Controller", 0},
};

// Card types by slot: slot n takes entry n-1, so the loop in AddSystems needs exactly four entries
// here.
constexpr const char* kElgalCards[] = {"Digital", "Analog", "CRTU", "Digital24"};

// Preparation reads the program folder from the environment and moves the
// program's current-folder value; both are put back afterwards.
class ProgramFolderScope {
public:
  // The current folder is captured before anything changes it, so the destructor can return to it.
  explicit ProgramFolderScope(const std::string& folder) : folder_(platform::CurrentFolder()) {
    const char* home = std::getenv("CORVANE_HOME");
    hadHome_ = home != nullptr;
    home_ = home ? home : "";
    // The final argument 1 overwrites any value already set. hadHome_ tells the destructor whether
    // to restore the old value or to unset the variable.
    setenv("CORVANE_HOME", folder.c_str(), 1);
  }
  ~ProgramFolderScope() {
    if (hadHome_) {
      setenv("CORVANE_HOME", home_.c_str(), 1);
    } else {
      unsetenv("CORVANE_HOME");
    }
    platform::SetCurrentFolder(folder_);
  }

private:
  std::string folder_;
  std::string home_;
  bool hadHome_ = false;
};

void AddSystems(sqlite3* db, sqlite3* catalogue) {
  for (const StandardSystem& system : kSystems) {
    const std::string id = std::to_string(system.id);
    ExecOrFail(db, "INSERT INTO TempSystems (SystemID, SystemName, BusType, Description, LastModifyTime, Playback, "
                   "SystemTypeID) VALUES (" + id + ", '" + system.name + "', '" + system.busType +
                       "', '', datetime('now'), 0, 1)");
    configdb::AddHostUnit(db, system.id);
    AddRemoteUnit(db, system.id, std::string(system.name) + " remote");
    configdb::CreateHostRecord(db, catalogue, system.id, system.busType, system.aliasMode, 0, CString());
    // Only the MODBUS rows have a nonzero alias mode, so SetAliasMode runs for the first three
    // systems only.
    if (system.aliasMode != 0) SetAliasMode(db, system.id, system.aliasMode);
  }
  // CardID equals the slot number, so the Elgal system gets cards 1 to 4 with the types Digital,
  // Analog, CRTU and Digital24.
  for (int slot = 1; slot <= 4; ++slot) {
    ExecOrFail(db, "INSERT INTO TempELGALCards (SystemID, CardID, Slot, CardType) VALUES (" + std::to_string(kElgal) +
                       ", " + std::to_string(slot) + ", " + std::to_string(slot) + ", '" + kElgalCards[slot - 1] + "')");
  }
}

StandardFiles MakeStandardFiles() {
  StandardFiles files;
  // Locals die in reverse order, so scope restores the environment and folder before home's
  // temporary folder goes.
  TempFolder home;
  ProgramFolderScope scope(home.Path());
  const std::string userPath = home.File(configdb::kUserDatabaseFileName);
  {
    configdb::DbConnectionSet set;
    set.programVersion = "3.26.42";
    EXPECT_EQ(set.OpenSystemDatabase(), 0);
    EXPECT_EQ(set.OpenUserDatabase(userPath, configdb::kOpenReadWriteCreate), 0);
    // Durability is not under test: without a flush per transaction the
    // preparation takes a fraction of the time.
    sqlite3_exec(set.CurrentUser(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    configdb::AddressListRunner runner;
    EXPECT_EQ(configdb::PrepareUserDb(set, runner, false), 0);
    AddSystems(set.CurrentUser(), set.Catalogue());
    SaveWorkingCopy(set.CurrentUser(), set.Catalogue());
    // The set goes without CloseAllDatabases, which would drop the working
    // copy and delete the catalogue file: the copy is part of the fixture.
  }
  // The catalogue bytes come from the built-in image, not from the temporary folder.
  files.catalogue = std::string(resources::CatalogueImage());
  EXPECT_TRUE(platform::ReadWholeFile(userPath, files.user));
  return files;
}

// The standard files once the address-list builder has completed every bus
// address list in them.
StandardFiles WithAddressLists(StandardFiles built) {
  TempFolder folder;
  configdb::AddressListJob job;
  job.userPath = folder.File(configdb::kUserDatabaseFileName);
  job.cataloguePath = folder.File(configdb::kCatalogueFileName);
  EXPECT_TRUE(platform::WriteFileAtomic(job.userPath.str(), built.user));
  EXPECT_TRUE(platform::WriteFileAtomic(job.cataloguePath.str(), built.catalogue));
  // The job is marked running before the build starts, and the build is expected to end with
  // kBuildDone.
  job.state.store(configdb::kAddressListRunning);
  ioconfig::AddressListReport report;
  EXPECT_EQ(ioconfig::BuildBusAddressLists(job, report), ioconfig::kBuildDone);
  EXPECT_TRUE(platform::ReadWholeFile(job.userPath.str(), built.user));
  return built;
}

}  // namespace

const StandardSystem& StandardSystemOf(int systemId) {
  for (const StandardSystem& system : kSystems) {
    if (system.id == systemId) return system;
  }
  ADD_FAILURE() << "no standard system " << systemId;
  // After the recorded failure the first row is returned, so callers still get a valid reference.
  return kSystems[0];
}

const StandardFiles& StandardUserDbFiles() {
  // The lambda runs on the first call only; every later call returns the same object.
  static const StandardFiles files = [] {
    StandardFiles made;
    made.catalogue = std::string(resources::CatalogueImage());
    made.user = CachedFixture("standard_user_db", [] { return MakeStandardFiles().user; });
    return made;
  }();
  return files;
}

const StandardFiles& StandardUserDbFilesWithAddressLists() {
  static const StandardFiles files = [] {
    StandardFiles built = StandardUserDbFiles();
    // The copy starts from the standard files, so the catalogue bytes stay as they are and only
    // the user bytes are replaced by the version with address lists.
    built.user = CachedFixture("standard_user_db_with_lists", [&built] { return WithAddressLists(built).user; });
    return built;
  }();
  return files;
}

}  // namespace testsupport::userdb
