// The designer's page, point, the free and activated lists and their buttons.
#include <algorithm>

#include "hostcfg/tavix_ivc_dlg.h"
#include "platform/message_box.h"
#include "ui/interaction.h"

namespace hostcfg {

// A negative index means no tab is selected and is ignored. The page is set first because
// RefreshLabels and the list refresh both read Page().
void TavixIVCDlg::OnTab(int index) {
  if (index < 0) return;
  // Tabs are numbered from firstPage_. For example, with firstPage_ 2, tab 1 selects page 3.
  designer_->SetPage(firstPage_ + index);
  RefreshLabels();
  RefreshAll();
}

void TavixIVCDlg::RefreshLabels() {
  const bool playback = designer_->Mode().playback;
  const bool outputs = designer_->Page() == kPageOutputs;
  // Playback takes precedence over the page: in playback mode both labels read the playback texts
  // on either page.
  SetItemText(kIvcActivatedLabel, playback ? "Input to Playback:" : outputs ? "Outputs Activated:" : "Inputs Activated:");
  SetItemText(kIvcFreeLabel, playback ? "Available Mapped Inputs:" : outputs ? "Free Outputs:" : "Free Inputs:");
  if (playback) {
    // The wider label ends just left of where the count now starts.
    ui::Rect label = Item(kIvcFreeLabel).GetRect();
    ui::Rect count = Item(kIvcFreeCount).GetRect();
    const ui::Rect list = Item(kIvcFreeSingle).GetRect();
    const int countWidth = count.Width();
    // The count keeps its width but is right-aligned to the list. For example, list.right 300 and
    // width 40 give a count at 260..300 and a label ending at 258.
    count.right = list.right;
    count.left = count.right - countWidth;
    label.right = count.left - 2;
    Item(kIvcFreeLabel).Move(label);
    Item(kIvcFreeCount).Move(count);
  }
  // ShowView runs after the label change because the page and mode decide which free list and
  // labels are visible.
  ShowView();
}

int TavixIVCDlg::FreeListId() const {
  // Only the outputs page outside playback uses the multi-select free list. Every other case uses
  // the single-select list.
  return designer_->Page() == kPageOutputs && !designer_->Mode().playback ? kIvcFreeMulti : kIvcFreeSingle;
}

ui::ListBoxCtrl TavixIVCDlg::FreeList() const { return ListBox(FreeListId()); }

std::vector<int> TavixIVCDlg::SelectedFree() const {
  // The list sorts without regard to case; its items carry their place in
  // the designer's list.
  std::vector<int> selected;
  ui::ListBoxCtrl list = FreeList();
  for (int row : list.GetSelItems()) selected.push_back(static_cast<int>(list.GetItemData(row)));
  // Sorting turns the display order into the designer's order. For example, selected rows carrying
  // 5 and 2 yield {2, 5}. The result is empty when nothing is selected.
  std::sort(selected.begin(), selected.end());
  return selected;
}

void TavixIVCDlg::OnPointChanged() {
  const int comboIndex = Combo(kIvcPoint).GetCurSel();
  // The channel matters only in Mux mode. A channel combo with no selection (-1) is clamped to
  // channel 0.
  const int channel = designer_->Mode().Mux() ? std::max(0, Combo(kIvcMuxChannel).GetCurSel()) : 0;
  designer_->SetPoint(designer_->ComboPoint(comboIndex, channel));
  // The spin runs opposite to the combo. For example, with n 8, combo index 3 puts the spin at 5
  // and index 0 puts it at 8.
  if (comboIndex >= 0) Spin(kIvcSpin).SetPos(designer_->Mode().n - comboIndex);
  RefreshAll();
}

void TavixIVCDlg::OnSpin(int delta) {
  // Spin notifications that arrive while RefreshLists has refreshing_ set are dropped, and so are
  // zero steps.
  if (refreshing_ || delta == 0) return;
  const int n = designer_->Mode().n;
  // With no combo selection the step starts from index 0.
  const int from = Combo(kIvcPoint).GetCurSel();
  // The spin runs against the combo: up is the previous point.
  const int to = designer_->SpinStep(from < 0 ? 0 : from, delta);
  Combo(kIvcPoint).SetCurSel(to);
  // The combo and spin are both updated before OnPointChanged, which reads the point back from the
  // combo.
  Spin(kIvcSpin).SetPos(n - to);
  OnPointChanged();
}

void TavixIVCDlg::ShowPoint() {
  // In Elgal mode the point is chosen from the card tree, so the combo and spin are left alone.
  if (designer_->Mode().Elgal()) return;
  const int point = designer_->Point();
  // In Mux mode the remainder by kMuxPoints is the combo index within the channel; the channel
  // combo itself is not touched here. A negative point clears the combo selection.
  const int inChannel = point < 0 ? -1 : (designer_->Mode().Mux() ? point % kMuxPoints : point);
  Combo(kIvcPoint).SetCurSel(inChannel);
  if (inChannel >= 0) Spin(kIvcSpin).SetPos(designer_->Mode().n - inChannel);
}

void TavixIVCDlg::RefreshAll() {
  const int point = designer_->Point();
  std::string name;
  // Names are numbered from 1, so point 0 shows name 1. The name stays empty in Elgal mode or when
  // no point is set.
  if (!designer_->Mode().Elgal() && point >= 0) name = names_.Name(designer_->Page(), point + 1);
  SetItemText(kIvcName, name);
  RefreshLists();
}

void TavixIVCDlg::RefreshLists() {
  // refreshing_ stays set while the lists are rebuilt, so OnSpin ignores notifications during the
  // rebuild. It is cleared before RefreshButtons.
  refreshing_ = true;
  designer_->Refresh();
  ui::ListBoxCtrl free = FreeList();
  // The text of the selected free row is kept so that the same entry can be reselected after the
  // refill. The match is by exact text, so with duplicate texts the first matching row is
  // selected.
  const std::string keep = free.GetCurSel() >= 0 ? free.GetItemText(free.GetCurSel()) : std::string();
  free.ResetContent();
  const std::vector<IoRef>& freeRefs = designer_->FreeList();
  for (std::size_t i = 0; i < freeRefs.size(); ++i) {
    const int row = free.AddString(freeRefs[i].text);
    // Each row stores its index in the designer's list, because the list box can sort rows into
    // another order.
    free.SetItemData(row, static_cast<std::intptr_t>(i));
  }
  if (!keep.empty()) {
    const int row = free.FindStringExact(keep);
    if (row >= 0) free.SetSel(row, true);
  }
  SetItemText(kIvcFreeCount, std::to_string(freeRefs.size()));

  ui::ListBoxCtrl activated = ListBox(kIvcActivated);
  activated.ResetContent();
  const std::vector<IoRef>& activeRefs = designer_->ActivatedList();
  for (std::size_t i = 0; i < activeRefs.size(); ++i) {
    const int row = activated.AddString(activeRefs[i].text);
    activated.SetItemData(row, static_cast<std::intptr_t>(i));
  }
  // In playback mode the activated count is left showing its previous value.
  if (!designer_->Mode().playback) SetItemText(kIvcActivatedCount, std::to_string(designer_->ActivatedCount()));
  refreshing_ = false;
  RefreshButtons();
}

void TavixIVCDlg::RefreshButtons() {
  // The designer decides the Attach and OneToOne states from the number of selected free rows.
  const ButtonStates b = designer_->Buttons(FreeList().GetSelCount());
  Item(kIvcAttach).Enable(b.attach);
  Item(kIvcOneToOne).Enable(b.oneToOne);
}

void TavixIVCDlg::RenewItems(const std::vector<sysdef::TreeIoEntry*>& changed) {
  ui::TreeCtrl tree = Tree(kIvcTree);
  // Entries whose tree item is 0 or no longer exists in the tree are skipped.
  for (sysdef::TreeIoEntry* io : changed)
    if (io->item != 0 && tree.Exists(io->item)) tree.SetItemText(io->item, IoItemText(designer_->Mode(), *io));
}

void TavixIVCDlg::Attach() {
  const std::vector<int> selected = SelectedFree();
  // Attach is a no-op with no selection or while its button is disabled.
  if (selected.empty() || !Item(kIvcAttach).IsEnabled()) return;
  std::vector<sysdef::TreeIoEntry*> changed;
  const AttachResult result = designer_->Attach(selected, &changed);
  // On a warning the attach is abandoned: the free selection is cleared and the buttons updated,
  // but the lists and tree are not refreshed.
  if (!result.warning.empty()) {
    ui::MessageBox(result.warning, "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
    FreeList().SetCurSel(-1);
    RefreshButtons();
    return;
  }
  RenewItems(changed);
  RefreshLists();
  // Repeated attaches walk down the list.
  if (result.selectFree >= 0) {
    ui::ListBoxCtrl free = FreeList();
    free.SetCurSel(-1);
    // Rows are matched by item data, the designer index, because the display order can differ from
    // the designer's order.
    for (int row = 0; row < free.GetCount(); ++row)
      if (free.GetItemData(row) == result.selectFree) free.SetSel(row, true);
  }
  RefreshButtons();
}

void TavixIVCDlg::Detach() {
  ui::ListBoxCtrl activated = ListBox(kIvcActivated);
  std::vector<int> selected;
  // Selected activated rows become designer indexes in ascending order, as in SelectedFree.
  for (int row : activated.GetSelItems()) selected.push_back(static_cast<int>(activated.GetItemData(row)));
  std::sort(selected.begin(), selected.end());
  // The point is remembered so that a point change made by Detach can be shown in the combo and
  // spin.
  const int pointBefore = designer_->Point();
  std::vector<sysdef::TreeIoEntry*> changed;
  designer_->Detach(selected, &changed);
  // Nothing was activated: the designer stepped to the next point.
  if (designer_->Point() != pointBefore) ShowPoint();
  RenewItems(changed);
  RefreshAll();
}

void TavixIVCDlg::OneToOne() {
  std::vector<sysdef::TreeIoEntry*> changed;
  const AttachResult result = designer_->OneToOne(SelectedFree(), &changed);
  if (!result.warning.empty()) {
    ui::MessageBox(result.warning, "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
    return;
  }
  // A positive moved count means the designer changed the point, so the combo and spin are updated
  // to follow it.
  if (result.moved > 0) ShowPoint();
  RenewItems(changed);
  // Clearing the free selection before the refresh means RefreshLists has no text to reselect.
  FreeList().SetCurSel(-1);
  RefreshAll();
}

void TavixIVCDlg::ClearSettings() {
  designer_->ClearSettings();
  if (!designer_->Mode().playback) {
    // Outside playback, the file name shown is reset to "Blank".
    fileName_ = "Blank";
    SetItemText(kIvcFilename, fileName_);
  }
  InsertTree("Tavix System (Captured view)");
  FreeList().SetCurSel(-1);
  // Both selections are cleared so that RefreshLists keeps no old entry selected.
  ListBox(kIvcActivated).SetCurSel(-1);
  RefreshAll();
}

void TavixIVCDlg::ShowView() {
  // The tree view is used only when MappingViewState() is 2 outside playback. It then hides every
  // list control and shows only kIvcTree.
  const bool tree = MappingViewState() == 2 && !designer_->Mode().playback;
  const bool elgal = designer_->Mode().Elgal();
  for (int id : {kIvcAttach, kIvcDetach, kIvcActivated, kIvcActivatedLabel, kIvcActivatedCount, kIvcFreeLabel,
                 kIvcFreeCount, kIvcNameLabel, kIvcPointLabel, kIvcPointGroup})
    Item(id).Show(!tree && !(elgal && (id == kIvcNameLabel || id == kIvcPointLabel)));
  Item(kIvcFreeMulti).Show(!tree && FreeListId() == kIvcFreeMulti);
  // Exactly one of the two free lists is shown, the one FreeListId picks.
  Item(kIvcFreeSingle).Show(!tree && FreeListId() == kIvcFreeSingle);
  Item(kIvcPoint).Show(!tree && !elgal);
  Item(kIvcName).Show(!tree && !elgal);
  // The Elgal card tree takes the place of the point combo and name.
  Item(kIvcElgalTree).Show(!tree && elgal);
  Item(kIvcTree).Show(tree);
}

}  // namespace hostcfg
