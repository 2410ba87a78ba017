// An owner-data report list over a workspace of 100,000 rows (a bus's whole
// address space), scrolled a screen at a time and jumped about, with its
// rows served three ways in the same run:
//   - from a SQLite table through the row source (configdb::PageReader),
//   - from the same rows held in memory through the row source,
//   - stored in the list itself (the landed reference).
// Reports time per screen, and row-source calls ("statements") per screen.
// Target: one statement a screen, and the SQLite list within 2x of the one
// held in memory; the ratios are printed after the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/run_times.h"
#include "bench/support/widget_bench_program.h"
#include "configdb/statements/page_reader.h"
#include "tests/support/temp_folder.h"
#include "ui/dialog.h"
#include "ui/interaction.h"

namespace {

constexpr int kRows = 100000;
constexpr int kList = 10;

ui::DialogTemplate ListTemplate(bool ownerData) {
  return ui::DialogTemplate{990, "Addresses", 8, 320, 240,
                            {ui::Ctl(kList, ui::ControlKind::ReportList, "", 4, 4, 312, 232, ownerData ? ui::kOwnerData : ui::kNoStyle)}};
}

std::string CellText(int row, int column) {
  switch (column) {
    case 0: return std::to_string(40001 + row);
    case 1: return "Unit " + std::to_string(row % 254 + 1);
    default: return "Card " + std::to_string(row % 8) + " I/O " + std::to_string(row % 16);
  }
}

void AddColumns(ui::ReportCtrl list) {
  list.InsertColumn(0, "Address", ui::ReportCtrl::kAlignRight, 80);
  list.InsertColumn(1, "Unit", ui::ReportCtrl::kAlignLeft, 90);
  list.InsertColumn(2, "I/O", ui::ReportCtrl::kAlignLeft, 120);
}

// The same rows, held in memory.
class MemoryRows : public ui::RowSource {
public:
  MemoryRows() {
    rows_.reserve(kRows);
    for (int row = 0; row < kRows; ++row) rows_.push_back({CellText(row, 0), CellText(row, 1), CellText(row, 2)});
  }
  bool ReadRows(int first, int count, std::vector<ui::RowCells>* rows) override {
    rows->assign(rows_.begin() + first, rows_.begin() + first + count);
    return true;
  }

private:
  std::vector<ui::RowCells> rows_;
};

// The same rows in a SQLite table, read a page at a time. The adapter
// between the list and the database layer is the dialog's (here the
// benchmark's): neither knows the other.
class SqliteRows : public ui::RowSource {
public:
  SqliteRows() {
    sqlite3_open(folder_.File("workspace.TVX").c_str(), &db_);
    sqlite3_exec(db_, "CREATE TABLE AddressList (Address INTEGER PRIMARY KEY, Unit TEXT, Io TEXT); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO AddressList VALUES (?, ?, ?)", -1, &insert, nullptr);
    for (int row = 0; row < kRows; ++row) {
      sqlite3_bind_int(insert, 1, 40001 + row);
      const std::string unit = CellText(row, 1), io = CellText(row, 2);
      sqlite3_bind_text(insert, 2, unit.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, io.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (reader_.Open(db_, configdb::PageQuery{"Address, Unit, Io", "AddressList", "Address", "", {}}) != SQLITE_OK)
      std::fprintf(stderr, "cannot page the table: %s\n", sqlite3_errmsg(db_));
  }
  ~SqliteRows() override {
    reader_.Close();
    sqlite3_close(db_);
  }
  bool ReadRows(int first, int count, std::vector<ui::RowCells>* rows) override {
    return reader_.ReadPage(first, count, rows) == SQLITE_OK;
  }
  int RowCount() const { return reader_.RowCount(); }
  sqlite3* Db() const { return db_; }

private:
  testsupport::TempFolder folder_;
  sqlite3* db_ = nullptr;
  configdb::PageReader reader_;
};

enum class Motion { PageDown, Jump };

// Screens shown in turn: page after page, or jumps between far apart
// places (the middle, a quarter, three quarters, ...), so that no screen is
// in the cache when it is asked for.
void ShowScreens(benchmark::State& state, ui::Dialog& dialog, Motion motion) {
  ui::ReportCtrl list = dialog.Report(kList);
  const int perPage = std::max(1, list.GetCountPerPage());
  ui::PumpEvents(50);  // the window is exposed and laid out before timing
  const long readsBefore = list.RowSourceReads();
  long screens = 0;
  int top = 0;
  static const int kJumps[] = {kRows / 2, kRows / 4, 3 * kRows / 4, kRows / 8, 7 * kRows / 8, kRows / 2 + 997};
  for (auto _ : state) {
    top = motion == Motion::PageDown ? (top + perPage) % (kRows - perPage)
                                     : kJumps[screens % 6] + static_cast<int>(screens / 6 % 50) * 3 * perPage;
    list.ScrollToTop(top);
    list.UpdateNow();
    ++screens;
  }
  state.counters["rows_per_screen"] = perPage;
  state.counters["statements_per_screen"] =
      static_cast<double>(list.RowSourceReads() - readsBefore) / static_cast<double>(std::max(1L, screens));
}

void OwnerDataScreens(benchmark::State& state, ui::RowSource& source, Motion motion) {
  ui::Dialog dialog(ListTemplate(true));
  dialog.Create();
  dialog.ShowWindow(true);
  ui::ReportCtrl list = dialog.Report(kList);
  AddColumns(list);
  list.SetRowSource(&source);
  list.SetItemCount(kRows);
  ShowScreens(state, dialog, motion);
  list.SetRowSource(nullptr);
}

MemoryRows& Memory() {
  static MemoryRows rows;
  return rows;
}

SqliteRows& Sqlite() {
  static SqliteRows rows;
  return rows;
}

void BM_MemoryPageDown(benchmark::State& state) { OwnerDataScreens(state, Memory(), Motion::PageDown); }
void BM_SqlitePageDown(benchmark::State& state) { OwnerDataScreens(state, Sqlite(), Motion::PageDown); }
void BM_MemoryJump(benchmark::State& state) { OwnerDataScreens(state, Memory(), Motion::Jump); }
void BM_SqliteJump(benchmark::State& state) { OwnerDataScreens(state, Sqlite(), Motion::Jump); }

void BM_StoredRowsPageDown(benchmark::State& state) {
  ui::Dialog dialog(ListTemplate(false));
  dialog.Create();
  dialog.ShowWindow(true);
  ui::ReportCtrl list = dialog.Report(kList);
  AddColumns(list);
  for (int row = 0; row < kRows; ++row) {
    list.InsertItem(row, CellText(row, 0));
    list.SetItemText(row, 1, CellText(row, 1));
    list.SetItemText(row, 2, CellText(row, 2));
  }
  ShowScreens(state, dialog, Motion::PageDown);
}

// Why the reader pages by key ranges: a page of 32 rows at the jump places,
// read by key range against LIMIT/OFFSET, without any painting.
void BM_PageByKeys(benchmark::State& state) {
  std::vector<ui::RowCells> rows;
  int i = 0;
  for (auto _ : state) {
    Sqlite().ReadRows(kRows / 2 + (i++ % 64) * 97, 32, &rows);
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_PageByOffset(benchmark::State& state) {
  sqlite3_stmt* page = nullptr;
  sqlite3_prepare_v2(Sqlite().Db(), "SELECT Address, Unit, Io FROM AddressList ORDER BY Address LIMIT 32 OFFSET ?", -1, &page, nullptr);
  std::vector<ui::RowCells> rows;
  int i = 0;
  for (auto _ : state) {
    rows.clear();
    sqlite3_bind_int(page, 1, kRows / 2 + (i++ % 64) * 97);
    while (sqlite3_step(page) == SQLITE_ROW) {
      ui::RowCells& row = rows.emplace_back();
      for (int c = 0; c < 3; ++c) row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(page, c)));
    }
    sqlite3_reset(page);
    benchmark::DoNotOptimize(rows.data());
  }
  sqlite3_finalize(page);
}

BENCHMARK(BM_PageByKeys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageByOffset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoredRowsPageDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryPageDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqlitePageDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryJump)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteJump)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchsupport::WidgetBenchProgram program(argc, argv);
  if (!program.ArgumentsKnown()) return 1;
  benchsupport::RunTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  // The SQLite list's time per screen as a multiple of the in-memory list's.
  for (const char* motion : {"PageDown", "Jump"}) {
    const double memory = times.Real(std::string("BM_Memory") + motion);
    const double sqlite = times.Real(std::string("BM_Sqlite") + motion);
    if (memory > 0 && sqlite > 0) std::printf("SQLite / memory, %s: %.2fx (target: within 2x)\n", motion, sqlite / memory);
  }
  benchmark::Shutdown();
  return 0;
}
