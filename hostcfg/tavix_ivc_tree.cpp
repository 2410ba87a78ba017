// The designer's tree view: the item menus, the edit dialog, and the copy
// of the Elgal card tree that chooses the Elgal point.
#include "hostcfg/edit_list_name_dlg.h"
#include "hostcfg/logic/text_format.h"
#include "hostcfg/tavix_ivc_dlg.h"
#include "monitor/engine/common/monitor_view.h"
#include "platform/message_box.h"
#include "ui/interaction.h"
#include "ui/menu.h"

namespace hostcfg {

namespace {

// Returns true only for Yes. Because the second button (No) is the default, pressing Enter
// declines.
bool AskYesNo(ui::Dialog& owner, const std::string& text) {
  return ui::MessageBox(text, "Corvane",
                        platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, &owner) ==
         platform::kIdYes;
}

// Copies the items that carry data, each with its point code + 1 as its data
// (0 for groups and cards).
void CopyItems(ui::TreeCtrl& tree, ui::TreeItem parent, const std::vector<ElgalTreeItem>& items,
               const std::string& parentText, const ElgalMapContext& context) {
  for (const ElgalTreeItem& item : items) {
    // An item without data is skipped together with its whole subtree.
    if (!item.hasData) continue;
    const ui::TreeItem at = tree.InsertItem(item.text, parent);
    const std::optional<int> code = ElgalLeafCode(item.text, parentText, context);
    // The code is stored plus one so that 0 can mark groups and cards. For example, code 0 is
    // stored as 1.
    tree.SetItemData(at, code ? *code + 1 : 0);
    // Children are copied with this item's text as their parent text, which ElgalLeafCode uses to
    // derive their codes.
    CopyItems(tree, at, item.children, item.text, context);
    tree.Expand(at, true);
  }
}

}  // namespace

void TavixIVCDlg::CopyElgalTree() {
  ui::TreeCtrl tree = Tree(kIvcElgalTree);
  // The tree is emptied first so that repeated calls do not duplicate items.
  tree.DeleteAllItems();
  // Without a source tree the copy stays empty, but the codes are still collected.
  if (elgal->tree) CopyItems(tree, ui::kNoItem, elgal->tree->Items(), "", *elgal);
  CollectElgalCodes(*elgal, designer_->Elgal());
}

void TavixIVCDlg::OnElgalPoint() {
  if (!designer_ || !designer_->Mode().Elgal()) return;
  ui::TreeCtrl tree = Tree(kIvcElgalTree);
  const std::intptr_t data = tree.GetItemData(tree.GetSelected());
  // No selection, or a group or card (data 0), clears the point.
  if (data <= 0) {
    designer_->SetPoint(-1);
  } else {
    // This undoes the plus one applied in CopyItems.
    const int code = static_cast<int>(data - 1);
    // A relay is driven by Tavix outputs, a Din fed by a Tavix input.
    const int page = ElgalRelay(code) ? kPageOutputs : kPageInputs;
    // The page changes only when the point's kind requires it. The labels are refreshed then
    // because they depend on the page.
    if (page != designer_->Page()) {
      designer_->SetPage(page);
      RefreshLabels();
    }
    designer_->SetPoint(code);
  }
  RefreshAll();
}

void TavixIVCDlg::OnTreeRightClick(ui::Notify& n) {
  ui::TreeCtrl tree = Tree(kIvcTree);
  ui::TreeItem item = tree.GetDropHilight();
  // The drop-highlighted item is the one under the right click. Otherwise the current selection is
  // used.
  if (item == ui::kNoItem) item = tree.GetSelected();
  if (item == ui::kNoItem || !engine_) return;
  // The item is selected so that the menu's target stays highlighted.
  tree.Select(item);
  monitor::ItemRecord* record = engine_->RecordOf(monitor::kCapturedView, item);
  if (!record) return;
  ui::Menu menu;
  // I/O items offer Edit and Clear; every other item offers only Clear.
  if (record->kind == monitor::kItemIo) menu = ui::Menu{{kIvcMenuEdit, "&Edit"}, {kIvcMenuClear, "&Clear"}};
  else menu = ui::Menu{{kIvcMenuClear, "&Clear"}};
  const int command = TrackPopupMenu(menu, n.point, false);
  // A dismissed menu, or any other command, does nothing.
  if (command != kIvcMenuClear && command != kIvcMenuEdit) return;
  // Only cards and I/Os act; "&Clear" on a unit, network or the root changes nothing.
  if (record->kind == monitor::kItemCard) {
    auto* card = static_cast<sysdef::CardNode*>(record->node);
    // A card is cleared only if its tree parent is recorded as a unit.
    const monitor::ItemRecord* unitRecord = engine_->RecordOf(monitor::kCapturedView, tree.GetParent(item));
    if (unitRecord && unitRecord->kind == monitor::kItemUnit)
      ClearCardAsked(*card, *static_cast<sysdef::UnitNode*>(unitRecord->node));
  } else if (record->kind == monitor::kItemIo && record->card) {
    auto* io = static_cast<sysdef::TreeIoEntry*>(record->node);
    const monitor::ItemRecord* unitRecord =
        engine_->RecordOf(monitor::kCapturedView, tree.GetParent(tree.GetParent(item)));
    if (!unitRecord || unitRecord->kind != monitor::kItemUnit) return;
    auto& unit = *static_cast<sysdef::UnitNode*>(unitRecord->node);
    if (command == kIvcMenuEdit) EditIo(*io, *record->card, unit);
    else ClearIoAsked(*io, *record->card, unit);
  }
}

void TavixIVCDlg::ClearCardAsked(sysdef::CardNode& card, sysdef::UnitNode& unit) {
  if (!AskYesNo(*this, FormatText("Clear settings of all I/O ports in %u Card %d in unit %s.\nAre you sure?",
                                  static_cast<unsigned>(card.code), card.number, unit.esnText.c_str())))
    return;
  designer_->ClearCard(card);
  std::vector<sysdef::TreeIoEntry*> changed;
  // ClearCard affects every I/O of the card, so each of their tree texts is renewed.
  for (int i = 0; i < card.IoCount(); ++i) changed.push_back(&card.Io(i));
  RenewItems(changed);
  RefreshLists();
}

void TavixIVCDlg::ClearIoAsked(sysdef::TreeIoEntry& io, sysdef::CardNode& card, sysdef::UnitNode& unit) {
  if (!AskYesNo(*this, FormatText("Clear settings of I/O %d in %u Card %d in unit %s.\nAre you sure?", io.number + 1,
                                  static_cast<unsigned>(card.code), card.number, unit.esnText.c_str())))
    return;
  designer_->ClearIo(io);
  RenewItems({&io});
  RefreshLists();
}

void TavixIVCDlg::EditIo(sysdef::TreeIoEntry& io, sysdef::CardNode& card, sysdef::UnitNode& unit) {
  // An I/O that is not mappable opens no dialog.
  if (!Mappable(io)) return;
  EditListNameDlg edit(this);
  edit.caption = FormatText("Edit I/O %d on Card %d, unit %s", io.number + 1, card.number, unit.esnText.c_str());
  edit.choices = designer_->EditChoices(io, &edit.current);
  edit.elgal = designer_->Mode().ElgalCodes();
  // Kind 1 counts as a relay, and its names come from the outputs page.
  edit.relay = io.kind == 1;
  if (!edit.elgal) {
    const int page = io.kind == 1 ? kPageOutputs : kPageInputs;
    // Names are filled only outside Elgal code mode, one per choice. A value of 0 or less gets an
    // empty name.
    for (const EditChoice& c : edit.choices) edit.names.push_back(c.value > 0 ? names_.Name(page, c.value) : "");
  }
  // Cancelling leaves the mapping unchanged.
  if (edit.DoModal() != ui::IDOK) return;
  // The tree text and lists are refreshed only when StoreEdit reports a stored change.
  if (designer_->StoreEdit(io, edit.chosenValue)) {
    RenewItems({&io});
    RefreshLists();
  }
}

}  // namespace hostcfg
