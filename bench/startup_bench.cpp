// Start-up of Corvane up to the main dialog shown, against a bare process
// that only opens the same two databases. Both run as child processes of
// this same program, so loading it costs the same on both sides.
//
//   startup_bench                      the benchmarks
//   startup_bench --child=app          the application start (hook ends it)
//   startup_bench --child=bare         open catalogue and user database
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/corvane_app.h"
#include "configdb/db_connections.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "resources/catalogue/catalogue_image.h"
#include "tests/support/temp_folder.h"
#include "ui/application.h"
#include "ui/interaction.h"
#include "ui/dialog.h"
#include "ui/script_hook.h"

namespace {

std::string g_self;
testsupport::TempFolder* g_temp = nullptr;

int BareChild() {
  const std::string home = platform::ProgramFolder();
  int rows = 0;
  for (const char* name : {"TavixIOSysCopy.TVXSYS", configdb::kUserDatabaseFileName}) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(platform::JoinPath(home, name).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      return 3;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      rows += sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  std::fputs("shown\n", stdout);
  std::fflush(stdout);
  return rows > 0 ? 0 : 4;
}

// Tells the parent the moment the main dialog is up, then ends it.
class ShownReporter final : public ui::ScriptHook {
public:
  void ModalOpened(ui::Dialog& dialog) override {
    if (dialog.ClassName() == "CCorvaneDlg") {
      std::fputs("shown\n", stdout);
      std::fflush(stdout);
      dialog.EndDialog(ui::IDOK);
      return;
    }
    ScriptHook::ModalOpened(dialog);
  }
};

int AppChild(int argc, char** argv) {
  ui::Application application(argc, argv);
  ShownReporter hook;
  ui::SetInteractionHook(&hook);
  const int code = app::RunCorvane("");
  ui::SetInteractionHook(nullptr);
  return code;
}

platform::SpawnOptions ChildEnv(bool lookUpCompliance) {
  platform::SpawnOptions o;
  const std::string home = g_temp->File("home");
  o.setEnv = {{"CORVANE_HOME", home},
              {"CORVANE_PROFILE", g_temp->File(lookUpCompliance ? "fresh.ini" : "Corvane.ini")},
              {"CORVANE_UI_SCRIPT", g_temp->File("script.txt")},
              {"QT_QPA_PLATFORM", "offscreen"},
              {"LANG", "en_AU.UTF-8"}};
  return o;
}

// Times from the spawn to the child's "shown" line; its shut-down is not
// part of the measurement.
void RunChild(benchmark::State& state, const char* mode, bool lookUpCompliance) {
  for (auto _ : state) {
    if (lookUpCompliance) platform::DeleteFileQuiet(g_temp->File("fresh.ini"));
    platform::ChildProcess child;
    platform::SpawnOptions options = ChildEnv(lookUpCompliance);
    options.pipeStdout = true;
    const auto start = std::chrono::steady_clock::now();
    if (child.Start({g_self, std::string("--child=") + mode}, options) != 0) {
      state.SkipWithError("child did not start");
      return;
    }
    std::string out;
    char buffer[256];
    while (out.find("shown\n") == std::string::npos) {
      const ssize_t n = read(child.StdoutFd(), buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    const auto shown = std::chrono::steady_clock::now();
    int code = -1;
    if (out.find("shown\n") == std::string::npos || !child.Wait(20000, &code) || code != 0) {
      state.SkipWithError("child failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
  }
}

// Floor: a process that opens the two databases and nothing else.
void BM_BareOpenTwoDatabases(benchmark::State& state) { RunChild(state, "bare", false); }
// A typical start: profile settled, user database present, activated system
// looked up.
void BM_StartupToMainDialog(benchmark::State& state) { RunChild(state, "app", false); }
// A start that also looks the compliance scheme up in the catalogue, which
// writes the catalogue out.
void BM_StartupWithCatalogueWriteOut(benchmark::State& state) { RunChild(state, "app", true); }

BENCHMARK(BM_BareOpenTwoDatabases)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StartupToMainDialog)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StartupWithCatalogueWriteOut)->Unit(benchmark::kMillisecond)->UseManualTime();

bool Prepare() {
  const std::string home = g_temp->File("home");
  platform::CreateFolder(home);
  platform::WriteFileAtomic(g_temp->File("script.txt"),
                            "box User database has not been created => ok\ndialog Corvane ( => click 1\n");
  platform::WriteFileAtomic(platform::JoinPath(home, "TavixIOSysCopy.TVXSYS"),
                            std::string(resources::CatalogueImage()));
  // A user database with a handful of systems, as a typical installation has.
  sqlite3* db = nullptr;
  if (sqlite3_open(platform::JoinPath(home, configdb::kUserDatabaseFileName).c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db,
               "CREATE TABLE Systems (ID INTEGER PRIMARY KEY, SystemID INTEGER, SystemName TEXT, "
               "LastModifyTime DATETIME, Description TEXT);"
               "INSERT INTO Systems (SystemID, SystemName) VALUES (1,'North'),(2,'South'),(3,'East');",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  platform::WriteFileAtomic(g_temp->File("Corvane.ini"),
                            "[Radio]\nCompliance=1\n[TavixDCP]\nCurrentSystem=North\nCurrentVersion=20240101_101010\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child=bare") == 0) return BareChild();
  if (argc > 1 && std::strcmp(argv[1], "--child=app") == 0) return AppChild(argc, argv);
  g_self = platform::ExecutablePath();
  testsupport::TempFolder temp;
  g_temp = &temp;
  if (!Prepare()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
