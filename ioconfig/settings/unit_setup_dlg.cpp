/*
 * Lays out the unit setup window and connects its controls to UnitSetupModel, which keeps all the
 * state and does every database read and write. OnInitDialog opens the model, fills the tab
 * control from the model's tabs and shows the first one. After that, each tab switch, row choice
 * or tick change goes to the model, and the window redraws from CurrentPage(). Ticks are synced
 * before any tab switch or save, so the scratch tick tables match what is checked. OnOK and
 * OnCancel both drop the tick tables before ending the dialog.
 */
#include "ioconfig/settings/unit_setup_dlg.h"

#include <string>
#include <vector>

#include "ioconfig/settings/design_layout.h"
#include "ui/interaction.h"

namespace ioconfig::settings {

ui::DialogTemplate UnitSetupDlg::MakeTemplate() {
  using ui::ControlKind;
  using ui::Ctl;
  std::vector<ui::ControlTemplate> c;
  // No default button: Enter is then the OK command, which closes without
  // saving. The tab control first, so that it lies below every other control.
  c.push_back(Ctl(kUsTabs, ControlKind::Tab, "", 10, 10, 290, 220));
  c.push_back(Ctl(kUsCaption, ControlKind::Static, "", 30, 50, 250, 20));
  // The four rows sit 30 pixels apart, at y 90, 120, 150 and 180, and stay hidden until ShowRows
  // shows the ones the page uses.
  for (int n = 0; n < 4; ++n) {
    const int y = 60 + 30 * (n + 1);
    c.push_back(Ctl(kUsRowLabels[n], ControlKind::Static, "", 30, y, 100, 20, ui::kHidden));
    c.push_back(Ctl(kUsRowLists[n], ControlKind::Combo, "", 130, y, 120, 20, ui::kHidden));
    c.push_back(Ctl(kUsRowUnits[n], ControlKind::Static, "", 260, y, 30, 20, ui::kHidden));
  }
  // The tick list covers the same area as the rows; ShowRows shows one or the other.
  c.push_back(Ctl(kUsTicks, ControlKind::CheckList, "", 20, 75, 270, 145, ui::kHidden | ui::kVScroll));
  c.push_back(Ctl(kUsSave, ControlKind::PushButton, "OK", 130, 240, 80, 23));
  c.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 220, 240, 80, 23));
  ui::DialogTemplate t{158, "Setup Tavix Unit", 8, 310, 275, std::move(c)};
  t.pixels = true;
  return t;
}

UnitSetupDlg::UnitSetupDlg(int unitId, const Connections& connections, ui::Dialog* parent)
    : Dialog(MakeTemplate(), parent, "CUnitSetupDlg"), model_(unitId, connections) {
  On(ui::TCN_SELCHANGE, kUsTabs, [this] { OnTabChange(); });
  for (int n = 0; n < 4; ++n) {
    // The model numbers rows 1 to 4, hence n + 1. Both a selection change and a close-up land
    // here, and ChooseRow returns false for an unchanged value, so the second call does nothing.
    On(ui::CBN_SELCHANGE, kUsRowLists[n], [this, n] { OnRowChange(n + 1); });
    On(ui::CBN_CLOSEUP, kUsRowLists[n], [this, n] { OnRowChange(n + 1); });
  }
  On(ui::BN_CLICKED, kUsSave, [this] { OnSave(); });
  On(ui::LBN_SELCHANGE, kUsTicks, [this] { SyncTicks(); });
  OnNotify(ui::CLBN_CHKCHANGE, kUsTicks, [this](ui::Notify&) { SyncTicks(); });
}

bool UnitSetupDlg::OnInitDialog() {
  PlaceAtDesignWidths(*this);
  model_.Open();
  // A unit with no kind has no tabs, so no tick tables were made and the dialog can end without
  // OnCancel.
  if (model_.Kind() == UnitKind::kNone) {
    ui::MessageBox("The unit is not in the working copy of its system; there is nothing to set up.",
                   "Setup Tavix Unit", platform::kMbOk | platform::kMbIconError, this);
    EndDialog(ui::IDCANCEL);
    return true;
  }
  ui::TabCtrl tabs = Tab(kUsTabs);
  for (const UnitSetupModel::Tab& tab : model_.Tabs()) tabs.InsertItem(tabs.GetItemCount(), tab.name);
  tabs.SetCurSel(0);
  // False means the dialog has already been cancelled for want of a region.
  if (!ShowSettingsTab(0)) return true;
  Item(kUsSave).Enable(false);
  // A unit seen for the first time gets its defaults written at once.
  if (model_.NeedsFirstSave()) model_.Save();
  return true;
}

bool UnitSetupDlg::ShowSettingsTab(int index) {
  // Checked on every tab switch, not only on opening. Clearing the modified flag makes the opener
  // see no change, even after a first save in OnInitDialog.
  if (model_.RegionMaxPower() <= 0) {
    ui::MessageBox("Please select region in radio compliance setup under base unit.", "Set region", platform::kMbOk,
                   this);
    model_.ClearModified();
    OnCancel();
    return false;
  }
  model_.ShowTab(index);
  ShowRows();
  return true;
}

void UnitSetupDlg::ShowRows() {
  const UnitSetupModel::Page& page = model_.CurrentPage();
  SetItemText(kUsCaption, page.caption);
  for (int n = 0; n < 4; ++n) {
    const UnitSetupModel::Row& row = page.rows[static_cast<std::size_t>(n)];
    SetItemText(kUsRowLabels[n], row.label);
    SetItemText(kUsRowUnits[n], row.unit);
    ui::ComboCtrl list = Combo(kUsRowLists[n]);
    list.ResetContent();
    for (const std::string& entry : row.entries) list.AddString(entry);
    list.SetCurSel(row.selected);
    // Rows beyond those the catalogue lists for the tab stay hidden.
    for (int id : {kUsRowLabels[n], kUsRowLists[n], kUsRowUnits[n]}) Item(id).Show(row.shown);
  }
  ui::CheckListCtrl ticks = CheckList(kUsTicks);
  ticks.ResetContent();
  // AddString returns the new entry's index, so each check lands on its own entry, in page order.
  for (const UnitSetupModel::Tick& tick : page.ticks) ticks.SetCheck(ticks.AddString(tick.text), tick.ticked);
  ticks.Show(page.tickList);
}

void UnitSetupDlg::SyncTicks() {
  ui::CheckListCtrl ticks = CheckList(kUsTicks);
  std::vector<bool> checks;
  for (int i = 0; i < ticks.GetCount(); ++i) checks.push_back(ticks.GetCheck(i));
  // OK is enabled only when a tick actually differs from the page's.
  if (model_.SyncTicks(checks)) Item(kUsSave).Enable(true);
}

void UnitSetupDlg::OnTabChange() {
  // The ticks of the tab being left reach its table before the next shows.
  SyncTicks();
  // Tab control positions match the model's tab order, because OnInitDialog inserted them in that
  // order.
  ShowSettingsTab(Tab(kUsTabs).GetCurSel());
}

void UnitSetupDlg::OnRowChange(int row) {
  ui::ComboCtrl list = Combo(kUsRowLists[row - 1]);
  const int selected = list.GetCurSel();
  if (selected < 0) return;
  // An unchanged or unknown choice leaves OK as it was.
  if (!model_.ChooseRow(row, list.GetItemText(selected))) return;
  // Every row is redrawn, since a battery choice rebuilds all four battery lists.
  ShowRows();
  Item(kUsSave).Enable(true);
}

void UnitSetupDlg::OnSave() {
  SyncTicks();
  // On failure the model has already reported the error and cleared its modified flag, so the
  // dialog closes as a cancel.
  if (!model_.Save()) {
    OnCancel();
    return;
  }
  OnOK();
}

void UnitSetupDlg::OnOK() {
  model_.DropTickTables();
  EndDialog(ui::IDOK);
}

void UnitSetupDlg::OnCancel() {
  model_.DropTickTables();
  EndDialog(ui::IDCANCEL);
}

bool EditUnitSetup(int unitId, const Connections& connections) {
  UnitSetupDlg dlg(unitId, connections);
  dlg.DoModal();
  // True only when the last Save succeeded, including the first save in OnInitDialog.
  return dlg.Modified();
}

}  // namespace ioconfig::settings
