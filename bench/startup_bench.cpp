// Start-up of Corvane up to the main dialog shown, against a bare process
// that only opens the same two databases. Both run as child processes of
// this same program, so loading it costs the same on both sides. The user
// database is the tests' prepared one, and a start only counts when it
// succeeded: the activated system was found in that database and nothing
// asked the user anything on the way (a start that cannot read the
// database is quicker, and is not the one to time).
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
#include "app/shell_state.h"
#include "bench/support/run_times.h"
#include "configdb/connections/db_connections.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "resources/catalogue/catalogue_image.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/standard_user_db.h"
#include "ui/application.h"
#include "ui/interaction.h"
#include "ui/dialog.h"
#include "ui/script_hook.h"

namespace {

std::string g_self;
std::string g_failure;  // the first failed start, for the summary
std::string g_activated;  // the profile's lines naming the activated system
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

// Tells the parent the moment the main dialog is up, or why the start
// failed, then ends it.
class ShownReporter final : public ui::ScriptHook {
public:
  void ModalOpened(ui::Dialog& dialog) override {
    if (dialog.ClassName() == "CCorvaneDlg") {
      std::string failure;
      for (const std::string& line : Transcript()) failure += " " + line;
      if (!app::Shell().activatedInDatabase) failure += " the activated system was not found in the user database";
      succeeded_ = failure.empty();
      std::fputs(succeeded_ ? "shown\n" : ("failed:" + failure + "\n").c_str(), stdout);
      std::fflush(stdout);
      dialog.EndDialog(ui::IDOK);
      return;
    }
    ScriptHook::ModalOpened(dialog);
  }
  bool Succeeded() const { return succeeded_; }

private:
  bool succeeded_ = false;
};

int AppChild(int argc, char** argv) {
  ui::Application application(argc, argv);
  ShownReporter hook;
  ui::SetInteractionHook(&hook);
  const int code = app::RunCorvane("");
  ui::SetInteractionHook(nullptr);
  return code != 0 ? code : (hook.Succeeded() ? 0 : 5);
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
    // Without a compliance scheme in the profile, the start looks it up.
    if (lookUpCompliance) platform::WriteFileAtomic(g_temp->File("fresh.ini"), g_activated);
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
    while (out.find('\n') == std::string::npos) {
      const ssize_t n = read(child.StdoutFd(), buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    const auto shown = std::chrono::steady_clock::now();
    int code = -1;
    if (out != "shown\n" || !child.Wait(20000, &code) || code != 0) {
      g_failure = out.empty() ? "the child ended without a word" : out.substr(0, out.find('\n'));
      state.SkipWithError(g_failure.c_str());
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

BENCHMARK(BM_BareOpenTwoDatabases)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_StartupToMainDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_StartupWithCatalogueWriteOut)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

bool Prepare() {
  const std::string home = g_temp->File("home");
  platform::CreateFolder(home);
  platform::WriteFileAtomic(g_temp->File("script.txt"), "dialog Corvane ( => click 1\n");
  platform::WriteFileAtomic(platform::JoinPath(home, "TavixIOSysCopy.TVXSYS"),
                            std::string(resources::CatalogueImage()));
  // A prepared user database with a handful of systems, as a typical
  // installation has; its first system is the activated one, at the
  // version the database holds.
  const testsupport::userdb::StandardFiles& files = testsupport::userdb::StandardUserDbFiles();
  const std::string userPath = platform::JoinPath(home, configdb::kUserDatabaseFileName);
  if (!platform::WriteFileAtomic(userPath, files.user)) return false;
  const std::string name = testsupport::userdb::StandardSystemOf(testsupport::userdb::kModbusDefault).name;
  std::string version;
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_open_v2(userPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db,
                         "SELECT strftime('%Y%m%d_%H%M%S', LastModifyTime, 'localtime') FROM Systems WHERE "
                         "SystemName = ?",
                         -1, &stmt, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) == SQLITE_ROW) version = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  if (version.empty()) {
    std::fprintf(stderr, "startup_bench: the prepared user database has no system %s\n", name.c_str());
    return false;
  }
  g_activated = "[TavixDCP]\nCurrentSystem=" + name + "\nCurrentVersion=" + version + "\n";
  platform::WriteFileAtomic(g_temp->File("Corvane.ini"), "[Radio]\nCompliance=1\n" + g_activated);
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
  benchsupport::RunTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  benchmark::Shutdown();
  if (!g_failure.empty()) {
    std::printf("a start failed, so no ratio: %s\n", g_failure.c_str());
    return 1;
  }
  // No target is set for start-up: the ratios are reported.
  const double bare = times.Real("BM_BareOpenTwoDatabases");
  if (bare > 0) {
    std::printf("start-up to the main dialog: %.1f ms, %.2f x the bare open\n", times.Real("BM_StartupToMainDialog"),
                times.Real("BM_StartupToMainDialog") / bare);
    std::printf("  with the catalogue written out: %.1f ms, %.2f x the bare open\n",
                times.Real("BM_StartupWithCatalogueWriteOut"), times.Real("BM_StartupWithCatalogueWriteOut") / bare);
  }
  return 0;
}
