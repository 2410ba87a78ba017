// The configuration tool's two fills on a database of 50 systems, one of
// them 254 units x 6 cards x 8 I/Os: the system tree of that system (the
// window's own FillSystemTree, redraw off, on the real tree control) and
// the systems list (the window's own RefreshSystemsList on the real list).
// Each is set against a bare SELECT of the same rows in the same run
// (target: within 3x, and well under a second). The tree fill is also
// shown in its parts: the repairs it runs first, and reading the items.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/run_times.h"
#include "bench/support/widget_bench_program.h"
#include "configdb/connections/db_connections.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/tree/system_tree_fill.h"
#include "ioconfig/editor/window/systems_list.h"
#include "tests/support/silent_message_boxes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/system_fixture_builder.h"
#include "ui/script_hook.h"
#include "ui/user_input.h"

namespace {

// This name has to match the systems list's column 1 in OpenBigSystem, and it is also spelled out
// literally in BM_TreeSelect's SQL, so both must change together.
constexpr const char* kBigSystem = "Big system";
// This count includes the big system: BuildDatabase adds it first and then systems 1 to 49.
constexpr int kSystems = 50;

// This is set in main before the benchmarks start inside the dialog callback, and every benchmark
// dereferences it, so they can only run while that modal window is up.
ioconfig::IoConfigDlg* g_window = nullptr;

// The connection is looked up again on each call rather than cached.
sqlite3* User() { return g_window->Connections().CurrentUser(); }

// Steps through every row of a statement, reading each column as text.
long StepAll(sqlite3* db, const char* sql) {
  // If prepare fails, stmt stays null, the loop is skipped, and the result is 0; sqlite3_finalize
  // accepts a null statement.
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  long cells = 0;
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    // Only non-NULL cells are counted, so 3 rows of 7 columns with no NULLs give 21.
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) cells += sqlite3_column_text(stmt, c) != nullptr;
  }
  sqlite3_finalize(stmt);
  return cells;
}

// --- The systems list ---

void BM_SystemsListFill(benchmark::State& state) {
  for (auto _ : state) g_window->RefreshSystemsList(false);
  // This reads the real list control after the last fill, so it shows the rows that fill left
  // behind.
  state.counters["rows"] = g_window->Report(ioconfig::kSystemsList).GetItemCount();
}

// This builds the list's rows without touching the control; main prints it as the "of which" share
// of BM_SystemsListFill.
void BM_SystemsListRebuild(benchmark::State& state) {
  ioconfig::SystemsListInput in;
  in.user = User();
  in.scratch = g_window->Connections().CurrentScratch();
  in.builderFinished = true;
  for (auto _ : state) benchmark::DoNotOptimize(ioconfig::RebuildSystemsList(in));
}

void BM_SystemsListSelect(benchmark::State& state) {
  for (auto _ : state) {
    // The two queries cover the systems list's rows: systems sorted case-insensitively, then a
    // unit count per system that leaves out base, host and template units.
    benchmark::DoNotOptimize(StepAll(User(),
                                     "SELECT SystemTypeID, SystemName, Description, BusType, datetime(LastModifyTime, "
                                     "'localtime'), strftime('%Y%m%d_%H%M%S', LastModifyTime, 'localtime'), SystemID "
                                     "FROM Systems ORDER BY upper(SystemName)"));
    benchmark::DoNotOptimize(StepAll(
        User(), "SELECT SystemID, COUNT(*) FROM TempBaseUnit WHERE IsBase=0 AND IsHost=0 AND IsTemplate=0 GROUP BY SystemID"));
  }
}

// --- The tree of the big system ---

void OpenBigSystem() {
  // Once the tree is showing, the big system is already open, so repeated runs skip the clicks.
  if (g_window->Item(ioconfig::kSystemTree).IsVisible()) return;
  ui::ReportCtrl list = g_window->Report(ioconfig::kSystemsList);
  for (int row = 0; row < list.GetItemCount(); ++row) {
    // Every row whose name matches gets clicked, and then Edit opens the last one clicked.
    if (list.GetItemText(row, 1) == kBigSystem) ui::user::ClickRow(*g_window, ioconfig::kSystemsList, row);
  }
  ui::user::Click(*g_window, ioconfig::kEditButton);
}

void BM_TreeFill(benchmark::State& state) {
  OpenBigSystem();
  for (auto _ : state) {
    // As the Edit button fills it: in one transaction.
    sqlite3_exec(User(), "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    // The second argument asks the window to fill with redraw off, as in the file's own
    // description.
    g_window->FillSystemTree(kBigSystem, true);
    sqlite3_exec(User(), "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
  }
  // This counts items on the real tree control after the last fill.
  state.counters["items"] = g_window->Tree(ioconfig::kSystemTree).GetCount();
}

void BM_TreeFillRepairs(benchmark::State& state) {
  // at(0) throws std::out_of_range if no system of that name is found.
  const ioconfig::TreeSystemRow system = ioconfig::ReadTreeSystems(User(), kBigSystem).at(0);
  for (auto _ : state) {
    sqlite3_exec(User(), "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    ioconfig::RepairSystemForTree(User(), g_window->Connections().Catalogue(), system);
    sqlite3_exec(User(), "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
  }
}

void BM_TreeFillRead(benchmark::State& state) {
  const ioconfig::TreeSystemRow system = ioconfig::ReadTreeSystems(User(), kBigSystem).at(0);
  for (auto _ : state) benchmark::DoNotOptimize(ioconfig::ReadSystemNode(User(), system));
}

void BM_TreeSelect(benchmark::State& state) {
  long cells = 0;
  for (auto _ : state) {
    // The LEFT JOIN keeps cards that have no I/Os. With 254 x 6 x 8 = 12,192 rows of 11 columns,
    // there are at most 134,112 cells.
    cells = StepAll(User(),
                    "SELECT u.UnitID, u.ESN, u.Description, u.FirmwareName, u.FirmwareVersion, c.CardID, c.CardType, "
                    "c.CardNumber, i.IONumber, i.IOType, i.IOName FROM TempSystems s JOIN TempBaseUnit u ON u.SystemID = "
                    "s.SystemID JOIN TempCards c ON c.UnitID = u.UnitID LEFT JOIN TempIOs i ON i.UnitID = c.UnitID AND "
                    "i.CardID = c.CardID WHERE s.SystemName = 'Big system' AND u.IsHost = 0 ORDER BY u.UnitID, "
                    "c.CardNumber, i.IONumber");
  }
  state.counters["cells"] = static_cast<double>(cells);
}

// Fixed iteration counts keep each run short, since every iteration works on the real window and
// database.
BENCHMARK(BM_SystemsListFill)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_SystemsListRebuild)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_SystemsListSelect)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_TreeFill)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TreeFillRepairs)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TreeFillRead)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TreeSelect)->Unit(benchmark::kMillisecond)->Iterations(10);

bool BuildDatabase(const std::string& folder) {
  std::string error;
  const bool built = testsupport::userdb::BuildUserDbFile(
      folder,
      [&](sqlite3* user, sqlite3* catalogue) {
        testsupport::userdb::SystemShape big;
        big.name = kBigSystem;
        big.units = 254;
        big.cardsPerUnit = 6;
        big.iosPerCard = 8;
        // A zero result from AddSystem means failure. Returning false stops the build, and error
        // carries the reason.
        if (testsupport::userdb::AddSystem(user, catalogue, big, &error) == 0) return false;
        for (int n = 1; n < kSystems; ++n) {
          testsupport::userdb::SystemShape small;
          small.name = "System " + std::to_string(n);
          // Odd n gives MODBUS and even n gives IVC MUX. For example, n = 3 gives MODBUS with
          // system type 2 (since 3 % 3 == 0), and n = 4 gives IVC MUX with type 1.
          small.busType = n % 2 ? "MODBUS" : "IVC MUX";
          small.systemTypeId = n % 3 ? 1 : 2;
          small.units = 10;
          if (testsupport::userdb::AddSystem(user, catalogue, small, &error) == 0) return false;
        }
        return true;
      },
      &error);
  if (!built) std::fprintf(stderr, "io_config_fill_bench: %s\n", error.c_str());
  return built;
}

// A measured fill's ratio to its bare SELECT.
void PrintRatio(const benchsupport::RunTimes& times, const char* label, const char* measured, const char* reference) {
  // This skips the ratio when either benchmark has no time, for instance when it was filtered out,
  // which also avoids a division by zero.
  if (times.Real(measured) <= 0 || times.Real(reference) <= 0) return;
  std::printf("%s: %.2f ms, %.2f x the bare SELECT (target 3 or less)\n", label, times.Real(measured),
              times.Real(measured) / times.Real(reference));
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::WidgetBenchProgram program(argc, argv);
  // Unknown arguments end the program before any folder or database is made.
  if (!program.ArgumentsKnown()) return 1;
  testsupport::TempFolder folder;
  // The variable points at the temporary folder and is set before the database is built and the
  // window is created.
  setenv("CORVANE_HOME", folder.Path().c_str(), 1);
  if (!BuildDatabase(folder.Path())) return 1;

  // The window as a person opens it; the benchmarks run once it is up.
  testsupport::SilentMessageBoxes boxes;
  ui::ScriptHook script;
  ui::SetInteractionHook(&script);
  benchsupport::RunTimes times;
  ioconfig::IoConfigDlg window;
  window.Builder().SetBuilder(nullptr);
  g_window = &window;
  // The expectations are registered before DoModal and met in order: the loading dialog passes,
  // the system prompt is answered OK, and then the main dialog runs the benchmarks.
  script.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
  script.ExpectBox("Choose a system", ui::IDOK);
  script.ExpectDialog("TavixIOConfig", [&](ui::Dialog& d) {
    // The poll timer is fired once before measuring starts.
    d.FireTimer(window.PollTimer());
    benchmark::RunSpecifiedBenchmarks(&times);
    // Cancelling ends DoModal, which returns control to main.
    d.EndDialog(ui::IDCANCEL);
  });
  window.DoModal();
  // The hook is cleared because script is a local that goes away when main returns.
  ui::SetInteractionHook(nullptr);
  PrintRatio(times, "systems list of 50 systems", "BM_SystemsListFill", "BM_SystemsListSelect");
  PrintRatio(times, "  of which building LIST1", "BM_SystemsListRebuild", "BM_SystemsListSelect");
  // The tree ratios compare against BM_TreeSelect, and the systems list ratios against
  // BM_SystemsListSelect.
  PrintRatio(times, "tree of 254 units x 6 cards x 8 I/Os", "BM_TreeFill", "BM_TreeSelect");
  PrintRatio(times, "  of which its repairs", "BM_TreeFillRepairs", "BM_TreeSelect");
  PrintRatio(times, "  of which reading its items", "BM_TreeFillRead", "BM_TreeSelect");
  benchmark::Shutdown();
  return 0;
}
