// A save killed part-way: the tool runs in a child process of its own (this
// test program, run again for the hidden worker below), opens a system,
// changes all of it and saves; the test kills it with SIGKILL at different
// points of that save. Whatever the point, the user database passes SQLite's
// integrity check and holds the system as it was or as it was saved, never a
// mix.
//
// The points are steps of the save itself, not moments: the worker counts
// every write, sync, truncation and deletion the save makes on the user
// database's files, stops before the chosen one and waits there to be
// killed. A kill so placed lands where it is meant to however slow the
// machine is, so the system can stay small and the workers few.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "configdb/connections/db_connections.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "platform/process.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/recording_seams.h"
#include "tests/ioconfig/editor/tool_opening.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "tests/support/userdb/system_dump.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace {

using namespace ioconfig;
using Clock = std::chrono::steady_clock;

constexpr const char* kFolderVariable = "CORVANE_SAVE_KILL_FOLDER";
// Where the worker stops to be killed: "before" (the save about to begin),
// "after" (the save ended), or the number of a step of the save on the user
// database's files (it stops before taking it).
constexpr const char* kStopVariable = "CORVANE_SAVE_KILL_STOP";
// Written by the worker once it waits at its stop.
constexpr const char* kStoppedMarker = "stopped.marker";
// The steps of a whole save, one a line ("<number> <operation> <file>"),
// written by the worker that stops after it.
constexpr const char* kStepsFile = "save-steps.txt";

// ---------------------------------------------------------------------------
// The worker's default SQLite file layer: the system's own, with every change
// to the user database, its journal or a super-journal counted as a step of
// the save while the save runs.
namespace steps {

struct WatchedFile {
  sqlite3_file base;
  sqlite3_file* real;          // the system layer's file, just after this one
  const char* kind;            // "db", "journal", "super"; nullptr when not watched
  sqlite3_io_methods methods;  // the calls below, of the real file's version
};

sqlite3_vfs* systemVfs = nullptr;
std::string folder;
long stopAt = 0;  // 0: no stop inside the save
std::atomic<bool> counting{false};
std::atomic<long> taken{0};
std::mutex seenMutex;
std::vector<std::string> seen;  // the steps taken, as in the steps file

// Says where it stands and waits there, forever, to be killed. The word is
// whole before the marker appears: the test kills as soon as it sees it.
[[noreturn]] void StopHere(const std::string& where) {
  const std::string marker = folder + "/" + kStoppedMarker;
  std::ofstream(marker + ".part") << where;
  std::rename((marker + ".part").c_str(), marker.c_str());
  for (;;) pause();
}

const char* KindOf(const char* path) {
  if (path == nullptr) return nullptr;
  const char* slash = std::strrchr(path, '/');
  const std::string name = slash != nullptr ? slash + 1 : path;
  const std::string user = configdb::kUserDatabaseFileName;
  if (name == user) return "db";
  if (name == user + "-journal") return "journal";
  // A transaction over the editing copy with the user database attached
  // commits through a super-journal named after the editing copy.
  if (name.find("-mj") != std::string::npos) return "super";
  return nullptr;
}

void Step(const char* operation, const char* kind) {
  if (kind == nullptr || !counting.load()) return;
  const long number = ++taken;
  const std::string line = std::to_string(number) + " " + operation + " " + kind;
  if (number == stopAt) StopHere(line);
  std::lock_guard<std::mutex> lock(seenMutex);
  seen.push_back(line);
}

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<WatchedFile*>(file)->real; }
const char* Kind(sqlite3_file* file) { return reinterpret_cast<WatchedFile*>(file)->kind; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  Step("write", Kind(f));
  return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  Step("truncate", Kind(f));
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  Step("sync", Kind(f));
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
}

const sqlite3_io_methods kMethods = {
    3, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
    DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* watched = reinterpret_cast<WatchedFile*>(file);
  watched->real = reinterpret_cast<sqlite3_file*>(watched + 1);
  watched->kind = KindOf(name);
  const int rc = systemVfs->xOpen(systemVfs, name, watched->real, flags, outFlags);
  watched->base.pMethods = nullptr;
  if (watched->real->pMethods != nullptr) {
    // SQLite makes no call a file of an older version lacks.
    watched->methods = kMethods;
    watched->methods.iVersion = std::min(kMethods.iVersion, watched->real->pMethods->iVersion);
    watched->base.pMethods = &watched->methods;
  }
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncFolder) {
  Step("delete", KindOf(name));
  return systemVfs->xDelete(systemVfs, name, syncFolder);
}

void Install(const std::string& workerFolder, long stop) {
  folder = workerFolder;
  stopAt = stop;
  static sqlite3_vfs vfs;
  systemVfs = sqlite3_vfs_find(nullptr);
  vfs = *systemVfs;
  vfs.pNext = nullptr;
  vfs.zName = "corvane-save-steps";
  vfs.szOsFile = static_cast<int>(sizeof(WatchedFile)) + systemVfs->szOsFile;
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  sqlite3_vfs_register(&vfs, 1);
}

void WriteSteps() {
  std::lock_guard<std::mutex> lock(seenMutex);
  std::ofstream out(folder + "/" + kStepsFile);
  for (const std::string& line : seen) out << line << "\n";
}

}  // namespace steps

// The worker: run by the test below in a child process, never by itself.
TEST(SaveKilledWorker, DISABLED_Run) {
  const char* folder = std::getenv(kFolderVariable);
  if (folder == nullptr) GTEST_SKIP() << "run by SaveKilled.TheUserDatabaseHoldsTheOldOrTheNewSystem";
  setenv("CORVANE_HOME", folder, 1);
  const std::string stop = std::getenv(kStopVariable) ? std::getenv(kStopVariable) : "";
  steps::Install(folder, std::atol(stop.c_str()));
  testsupport::ScriptedUi script;
  IoConfigDlg dlg;
  auto calls = std::make_shared<editortest::CallLog>();
  editortest::ScriptToolOpening(dlg, calls, script, [&](ui::Dialog& d) {
    script.ExpectDialog("Loading System", [](ui::Dialog&) {});
    ui::ReportCtrl list = d.Report(kSystemsList);
    for (int row = 0; row < list.GetItemCount(); ++row) {
      if (list.GetItemText(row, 1) == "Zeta") {
        ASSERT_TRUE(ui::user::ClickRow(d, kSystemsList, row));
      }
    }
    ASSERT_TRUE(ui::user::Click(d, kEditButton));
    sqlite3* child = dlg.Connections().UserOf(configdb::DbPair::kChild);
    ASSERT_EQ(sqlite3_exec(child,
                           "UPDATE TempIOParams SET Value = 'saved'; UPDATE TempBaseUnit SET Description = "
                           "Description || ' saved' WHERE IsHost = 0; UPDATE TempSystems SET LastModifyTime = "
                           "datetime('now')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    d.Item(kSaveButton).Enable(true);
    script.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    if (stop == "before") steps::StopHere(stop);
    steps::counting = true;
    ASSERT_TRUE(ui::user::Click(d, kSaveButton));
    steps::counting = false;
    steps::WriteSteps();
    if (stop == "after") steps::StopHere(stop);
    // A stop inside the save that the save never reached: the worker ends
    // without waiting, which the test reports.
    ASSERT_TRUE(ui::user::Click(d, kExitButton));
    ASSERT_TRUE(ui::user::Click(d, kExitButton));
  });
  dlg.DoModal();
}

// The first rows of `rows` that `other` lacks, for a failure's message.
std::string RowsNotIn(const std::vector<std::string>& rows, const std::vector<std::string>& other) {
  std::string text;
  int shown = 0;
  for (const std::string& row : rows) {
    if (!std::binary_search(other.begin(), other.end(), row) && shown++ < 4) text += "\n  " + row.substr(0, 200);
  }
  return text + "\n  (" + std::to_string(rows.size()) + " rows against " + std::to_string(other.size()) + ")";
}

struct Outcome {
  std::string stoppedAt;  // where the worker said it waited when it was killed
  std::string integrity;
  std::vector<std::string> systems;  // the saved systems' names
  std::vector<std::string> zeta;     // the saved rows of the edited system
};

class SaveKilled : public ::testing::Test {
protected:
  void SetUp() override {
    // Some 1,800 parameter rows over 40 units: the save rewrites dozens of
    // the file's pages, so a kill between two of them would show a save
    // that is not whole. (A two-wire system keeps I/Os on its units' own
    // card.)
    SystemShape edited = editortest::TwoWire("Zeta", "MODBUS", 40);
    edited.iosPerCard = 8;
    template_.Build({edited, editortest::Radio("Other", "IVC MUX", 2)});
    template_.CloseUser();
  }

  using SystemShape = testsupport::userdb::SystemShape;

  // A fresh copy of the template folder.
  std::unique_ptr<testsupport::TempFolder> CopyOfTemplate() {
    auto copy = std::make_unique<testsupport::TempFolder>();
    for (const auto& entry : std::filesystem::directory_iterator(template_.Path())) {
      if (entry.is_regular_file()) {
        std::filesystem::copy_file(entry.path(), copy->File(entry.path().filename().string()));
      }
    }
    return copy;
  }

  // A worker on a fresh copy of the template, told where to stop. The
  // process goes first (killed if it still runs), then its folder.
  struct Worker {
    std::string stop;
    std::unique_ptr<testsupport::TempFolder> folder;
    std::unique_ptr<platform::ChildProcess> process;
  };

  Worker Start(const std::string& stop) {
    Worker worker{stop, CopyOfTemplate(), std::make_unique<platform::ChildProcess>()};
    platform::SpawnOptions options;
    options.setEnv = {{kFolderVariable, worker.folder->Path()},
                      {kStopVariable, stop},
                      {"CORVANE_HOME", worker.folder->Path()},
                      {"QT_QPA_PLATFORM", "offscreen"}};
    EXPECT_EQ(worker.process->Start({"/proc/self/exe", "--gtest_filter=SaveKilledWorker.DISABLED_Run",
                                     "--gtest_also_run_disabled_tests"},
                                    options),
              0);
    return worker;
  }

  // Waits until the worker waits at its stop, kills it there, and returns
  // the user database as it was left.
  Outcome KillWhenStopped(Worker& worker) {
    // Not a time the worker is given but a bound on a worker that hangs.
    const Clock::time_point deadline = Clock::now() + std::chrono::minutes(4);
    const std::string stopped = worker.folder->File(kStoppedMarker);
    while (!std::filesystem::exists(stopped) && worker.process->Running() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const bool waiting = std::filesystem::exists(stopped) && worker.process->Running();
    worker.process->Signal(SIGKILL);
    int exitCode = -1;
    EXPECT_TRUE(worker.process->Wait(60000, &exitCode));
    EXPECT_TRUE(waiting) << "the worker never stopped at " << worker.stop << " (exit " << exitCode
                         << "): its own checks failed, or the save took fewer steps";
    EXPECT_EQ(exitCode, 128 + SIGKILL) << worker.stop;
    Outcome outcome = Inspect(worker.folder->Path());
    outcome.stoppedAt = testsupport::ReadFileText(stopped);
    return outcome;
  }

  // The user database as the program finds it at its next start: a journal
  // left behind is rolled back by opening it for writing.
  static Outcome Inspect(const std::string& folder) {
    Outcome outcome;
    sqlite3* db = nullptr;
    const std::string path = folder + "/" + configdb::kUserDatabaseFileName;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    outcome.integrity = testsupport::QueryText(db, "PRAGMA integrity_check");
    outcome.systems = testsupport::QueryRows(db, "SELECT SystemName FROM Systems ORDER BY SystemName");
    outcome.zeta = testsupport::userdb::DumpSystem(db, "Zeta");
    // The save stamps the system with the time it ran, which differs from
    // run to run.
    for (std::string& row : outcome.zeta) {
      if (row.rfind("Systems|", 0) != 0) continue;
      std::size_t field = 0;
      for (int bar = 0; bar < 4 && field != std::string::npos; ++bar) field = row.find('|', field + 1);
      const std::size_t end = field == std::string::npos ? field : row.find('|', field + 1);
      if (end != std::string::npos) row.replace(field + 1, end - field - 1, "<stamp>");
    }
    sqlite3_close(db);
    return outcome;
  }

  editortest::ProgramFolder template_;
};

TEST_F(SaveKilled, TheUserDatabaseHoldsTheOldOrTheNewSystem) {
  // Killed as the save is about to begin: the file as the save finds it
  // (the tool's opening may have repaired rows).
  Worker opening = Start("before");
  const Outcome before = KillWhenStopped(opening);
  ASSERT_EQ(before.integrity, "ok");
  ASSERT_FALSE(before.zeta.empty());
  // The editing copy's blank master, which the first opening for editing
  // makes and keeps beside the user database: the workers after it start
  // from it instead of each preparing a database, much of their time.
  const std::string master = opening.folder->File(configdb::kBlankDatabaseFileName);
  if (std::filesystem::exists(master)) {
    std::filesystem::copy_file(master, template_.Path() + "/" + configdb::kBlankDatabaseFileName);
  }

  // Killed once the save has ended: the system as saved, and the steps the
  // save took on the user database's files.
  Worker whole = Start("after");
  const Outcome after = KillWhenStopped(whole);
  ASSERT_EQ(after.integrity, "ok");
  ASSERT_NE(after.zeta, before.zeta);
  const std::vector<std::string> names{"Other", "Zeta"};
  ASSERT_EQ(after.systems, names);
  std::vector<std::string> saveSteps;
  {
    std::ifstream in(whole.folder->File(kStepsFile));
    for (std::string line; std::getline(in, line);) saveSteps.push_back(line);
  }

  // The save's transactions on the user database, each committed by the
  // deletion of its journal. The permanent tables are rewritten whole in
  // one of them, the one that writes the most pages.
  struct Transaction {
    std::vector<long> pageWrites;
    long journalDeleted = 0;
  };
  std::vector<Transaction> transactions(1);
  for (const std::string& line : saveSteps) {
    std::istringstream fields(line);
    long number = 0;
    std::string operation, file;
    fields >> number >> operation >> file;
    if (operation == "write" && file == "db") transactions.back().pageWrites.push_back(number);
    if (operation == "delete" && file == "journal") {
      transactions.back().journalDeleted = number;
      transactions.emplace_back();
    }
  }
  transactions.pop_back();
  ASSERT_FALSE(transactions.empty()) << "the save committed nothing to the user database";
  const Transaction& commit = *std::max_element(
      transactions.begin(), transactions.end(),
      [](const Transaction& a, const Transaction& b) { return a.pageWrites.size() < b.pageWrites.size(); });
  ASSERT_GE(commit.pageWrites.size(), 4u) << "too small a save to be torn";

  // Where the worker is killed: half-way through the pages of the save's
  // first transaction and of the commit, at the commit's last moment (its
  // pages written, its journal not yet deleted) and at the step after it.
  std::vector<long> points;
  const Transaction& first = transactions.front();
  if (&first != &commit && !first.pageWrites.empty()) points.push_back(first.pageWrites[first.pageWrites.size() / 2]);
  points.push_back(commit.pageWrites[commit.pageWrites.size() / 2]);
  points.push_back(commit.journalDeleted);
  if (commit.journalDeleted < static_cast<long>(saveSteps.size())) points.push_back(commit.journalDeleted + 1);

  // These workers run side by side: each stops at its own step and waits
  // there until it is killed.
  std::vector<Worker> workers;
  for (long point : points) workers.push_back(Start(std::to_string(point)));
  int old = 0, saved = 0;
  std::string outcomes;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string& step = saveSteps[points[i] - 1];
    const Outcome outcome = KillWhenStopped(workers[i]);
    // The save takes the same steps in every run, so the kill lands where it
    // was placed.
    EXPECT_EQ(outcome.stoppedAt, step);
    EXPECT_EQ(outcome.integrity, "ok") << "killed before step " << step;
    EXPECT_EQ(outcome.systems, names) << "killed before step " << step;
    const bool isOld = outcome.zeta == before.zeta;
    const bool isSaved = outcome.zeta == after.zeta;
    EXPECT_TRUE(isOld || isSaved) << "a mix of old and saved rows, killed before step " << step
                                  << "; not old:" << RowsNotIn(outcome.zeta, before.zeta)
                                  << "\nnot saved:" << RowsNotIn(outcome.zeta, after.zeta);
    old += isOld ? 1 : 0;
    saved += isSaved ? 1 : 0;
    outcomes += "\n  before step " + step + ": " + (isOld ? "old" : isSaved ? "saved" : "a mix");
  }
  std::printf("a save of %zu rows of the edited system in %zu steps on the user database's files, killed inside "
              "it:%s\n",
              after.zeta.size(), saveSteps.size(), outcomes.c_str());
  // Up to the commit's last moment the old system comes back, after it the
  // saved one: the kills reached both sides of the commit.
  EXPECT_GT(old, 0) << outcomes;
  EXPECT_GT(saved, 0) << outcomes;
}

}  // namespace
