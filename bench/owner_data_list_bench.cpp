// Scrolling a 60,000-row report list (a bus's whole address space) page by
// page: rows asked from the owner-data callback against the same rows stored
// in the list. Reports cells fetched per screen and time per screen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>

#include "ui/dialog.h"
#include "ui/interaction.h"

namespace {

constexpr int kRows = 60000;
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

void ScrollScreens(benchmark::State& state, ui::Dialog& dialog, const long* fetched) {
  ui::ReportCtrl list = dialog.Report(kList);
  const int perPage = std::max(1, list.GetCountPerPage());
  int top = 0;
  long screens = 0;
  ui::PumpEvents(50);  // the window is exposed and laid out before timing
  const long before = fetched ? *fetched : 0;
  for (auto _ : state) {
    list.ScrollToTop(top);
    list.UpdateNow();
    top = (top + perPage) % (kRows - perPage);
    ++screens;
  }
  state.counters["rows_per_screen"] = perPage;
  if (fetched) state.counters["cells_per_screen"] = static_cast<double>(*fetched - before) / static_cast<double>(screens);
  state.counters["screens"] = static_cast<double>(screens);
}

void BM_OwnerDataScroll(benchmark::State& state) {
  ui::Dialog dialog(ListTemplate(true));
  dialog.Create();
  dialog.ShowWindow(true);
  ui::ReportCtrl list = dialog.Report(kList);
  AddColumns(list);
  long fetched = 0;
  list.SetCellSource([&fetched](int row, int column) {
    ++fetched;
    return CellText(row, column);
  });
  list.SetItemCount(kRows);
  ScrollScreens(state, dialog, &fetched);
}

void BM_StoredRowsScroll(benchmark::State& state) {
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
  ScrollScreens(state, dialog, nullptr);
}

BENCHMARK(BM_StoredRowsScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OwnerDataScroll)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
