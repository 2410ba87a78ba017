/*
 * Provides the least RoutePage the frame uses until route planning replaces it, and a
 * SettingsDialogs that forwards to the dialogs of ioconfig/settings/. The route page lays out the
 * Route tab's unit list with four weighted columns and, on a rebuild, fills the cycle combo; its
 * other members do nothing or answer fixed values. The two factories hand each out as a
 * unique_ptr, and the route page keeps a reference to the dialog, which must outlive it.
 */
#include "ioconfig/editor/editor_seams.h"

#include <string>
#include <vector>

#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/editor/io_config_ids.h"
#include "ioconfig/settings/radio_compliance_dlg.h"
#include "ioconfig/settings/unit_setup_dlg.h"
#include "ioconfig/editor/settings_openers.h"

namespace ioconfig {
namespace {

struct Column {
  std::string heading;
  int width;
};

void SetColumns(ui::ReportCtrl list, const std::vector<Column>& columns) {
  // Count, items and columns are cleared first so that repeated refreshes never pile up columns.
  list.SetItemCount(0);
  list.DeleteAllItems();
  list.DeleteAllColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    list.InsertColumn(static_cast<int>(i), columns[i].heading, ui::ReportCtrl::kAlignLeft, columns[i].width);
  }
}

// Columns sharing the list's width by weight.
std::vector<Column> Weighted(ui::ReportCtrl list, const std::vector<std::pair<std::string, int>>& weights) {
  int sum = 0;
  for (const auto& w : weights) sum += w.second;
  // With weights 1, 2, 4 and 6 (sum 13) and a 404-pixel list, 400 is shared as 30, 61, 123 and
  // 184; integer division leaves the 2-pixel remainder unused.
  const int width = list.GetRect().Width() - 4;
  std::vector<Column> columns;
  for (const auto& [heading, weight] : weights) columns.push_back({heading, width * weight / sum});
  return columns;
}

}  // namespace

// Least form: replaced by the Route tab. The unit list's columns, an empty tree.
class LeastRoutePage final : public RoutePage {
public:
  explicit LeastRoutePage(IoConfigDlg& dialog) : d_(dialog) {}
  void RefreshRouteTab(bool rebuild) override {
    ui::ReportCtrl list = d_.Report(kRouteList);
    // Columns are reset on every call, while the cycle combo is refilled only on a rebuild.
    SetColumns(list, Weighted(list, {{"SAF", 1}, {"Type", 2}, {"ESN", 4}, {"Description", 6}}));
    if (!rebuild) return;
    ui::ComboCtrl cycles = d_.Combo(kFilterCombo);
    cycles.ResetContent();
    cycles.AddString("Select cycle");
    for (int cycle : {4, 8, 16, 32, 64}) cycles.AddString(std::to_string(cycle) + " second Cycle");
    // Entry 0 is the "Select cycle" prompt, followed by 4 to 64 seconds in doubling steps.
    cycles.SetCurSel(0);
  }
  int OptimiseRoute(int /*systemId*/) override { return -1; }
  void ShowRouteCycleStatus() override {
    d_.SetItemText(kSummary, "");
    d_.SetItemText(kSummary2, "");
  }
  void RefreshRouteChildList() override {}
  void FillOptimiseCombo() override {}
  void FillCycleCombo() override {}
  // Without a planner no cycle is known to be too small.
  int MinRouteCycle(int /*systemId*/) override { return 0; }
  int LoadRouteGroupTable(int /*systemId*/) override { return 0; }
  void ExportRouteFile(const CString& /*systemName*/, const CString& /*folder*/, const CString& /*text*/) override {}
  void RequestTreeRebuild() override {}

private:
  IoConfigDlg& d_;
};

// The system and unit settings dialogs of ioconfig/settings/.
class WindowSettingsDialogs final : public SettingsDialogs {
public:
  bool EditRadioCompliance(int systemId, sqlite3* user, sqlite3* catalogue) override {
    return settings::EditRadioCompliance(systemId, user, catalogue);
  }
  bool EditUnitSetup(int unitId, sqlite3* scratch, sqlite3* user, sqlite3* catalogue) override {
    // The three connections are reordered as catalogue, user, scratch for the settings dialog.
    return settings::EditUnitSetup(unitId, Connections{catalogue, user, scratch});
  }
  bool EditElgalCards(int systemId, sqlite3* user, sqlite3* catalogue) override {
    return EditElgalCardsOfSystem(systemId, user, catalogue);
  }
};

std::unique_ptr<RoutePage> MakeLeastRoutePage(IoConfigDlg& dialog) { return std::make_unique<LeastRoutePage>(dialog); }

std::unique_ptr<SettingsDialogs> MakeSettingsDialogs() { return std::make_unique<WindowSettingsDialogs>(); }

}  // namespace ioconfig
