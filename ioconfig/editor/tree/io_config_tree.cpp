// The system tree of the configuration tool: filling it from the working
// copy, finding an item's system, unit, card and I/O again from its labels,
// and keeping the chosen system in step between the tree, the systems combo
// and the mapping views.
#include "configdb/workingcopy/host_records.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/statements/statement_reuse.h"
#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/tree/system_tree_fill.h"
#include "ioconfig/editor/tree/tree_labels.h"

namespace ioconfig {
namespace {

// Tree pictures, in the order of the tree's image list.
constexpr int kPictureOfDepth[] = {0, 0, 1, 2, 3};

// Converts a label tree recursively, its picture chosen by depth (0 for the root, capped at entry
// 4). Only a depth-2 host label gets a key.
ui::TreeNode ToTreeNode(const LabelNode& node, int depth) {
  ui::TreeNode tree;
  tree.text = node.label.str();
  tree.image = kPictureOfDepth[depth < 4 ? depth : 4];
  // The host item keeps the selection when the system's bus changes its label.
  if (depth == 2 && configdb::IsHostTreeItem(node.label)) tree.key = "Host";
  tree.children.reserve(node.children.size());
  for (const LabelNode& child : node.children) tree.children.push_back(ToTreeNode(child, depth + 1));
  return tree;
}

}  // namespace

// An empty `systemName` reads every system of the working copy. Each system is repaired before it
// is read, so filling also writes to the working copy. Redraw stays off until the combos are reset
// and the system tab is shown. Always returns 0.
int IoConfigDlg::FillSystemTree(const CString& systemName, bool rebuild) {
  ui::TreeCtrl tree = Tree(kSystemTree);
  sqlite3* user = db_.CurrentUser();
  // Each system, unit and card of the tree asks the same texts.
  configdb::StatementReuse reuseUser(user), reuseCatalogue(db_.Catalogue());
  tree.SetRedraw(false);
  if (!db_.UsingChild()) {
    // The modify stamp is taken only when no child connection is in use.
    saveState_.modifyStamp = configdb::GetLatestModifyStamp(user);
  }

  // A rebuild, or a tree without a root, names the root "Systems"; otherwise the present root text
  // is kept.
  LabelNode root{rebuild || tree.GetRoot() == ui::kNoItem ? CString("Systems") : CString(tree.GetItemText(tree.GetRoot())),
                 {}};
  bool elgalSeen = false;
  for (const TreeSystemRow& system : ReadTreeSystems(user, systemName)) {
    if (system.busType.EqualsNoCase("ELGAL")) elgalSeen = true;
    RepairSystemForTree(user, db_.Catalogue(), system);
    root.children.push_back(ReadSystemNode(user, system));
  }
  // Built anew: the selection made below is a change the tree reports.
  tree.DeleteAllItems();
  tree.RebuildChildren(ui::kNoItem, {ToTreeNode(root, 0)});

  const ui::TreeItem rootItem = tree.GetRoot();
  tree.Expand(rootItem, true);
  ui::TreeItem chosen = ui::kNoItem;
  for (ui::TreeItem system = tree.GetChild(rootItem); system != ui::kNoItem; system = tree.GetNextSibling(system)) {
    tree.Expand(system, true);
    // The first system named currentSystem_ is selected, or the first system when none is
    // remembered.
    if (chosen == ui::kNoItem && (currentSystem_.IsEmpty() || ItemSystemName(system) == currentSystem_)) chosen = system;
  }
  if (chosen != ui::kNoItem) {
    tree.Select(chosen);
    tree.EnsureVisible(chosen);
  }

  Combo(kRangeCombo).ResetContent();
  Combo(kBusCombo).ResetContent();
  Tab(kViewTabs).SetCurSel(tabs_.system);
  SwitchView();
  tree.SetRedraw(true);
  // The ELGAL address list is built only when some system read has an ELGAL bus, after redraw is
  // back on.
  if (elgalSeen) BuildElgalAddrList(ioconfig::Connections{db_.Catalogue(), user, db_.CurrentScratch()});
  return 0;
}

// Finds the item by `oldName` when given (a rename), else by `name`. An empty name, or one with no
// row in the working copy, deletes the item. Otherwise the item is inserted when missing,
// relabelled, and its children rebuilt from depth 2.
void IoConfigDlg::RebuildSystemItem(const CString& name, const CString& oldName) {
  ui::TreeCtrl tree = Tree(kSystemTree);
  const ui::TreeItem root = tree.GetRoot();
  if (root == ui::kNoItem) return;
  const CString wanted = oldName.IsEmpty() ? name : oldName;
  ui::TreeItem item = ui::kNoItem;
  for (ui::TreeItem system = tree.GetChild(root); system != ui::kNoItem; system = tree.GetNextSibling(system)) {
    if (ItemSystemName(system) == wanted) {
      item = system;
      break;
    }
  }
  sqlite3* user = db_.CurrentUser();
  const std::vector<TreeSystemRow> rows = name.IsEmpty() ? std::vector<TreeSystemRow>() : ReadTreeSystems(user, name);
  if (rows.empty()) {
    if (item != ui::kNoItem) tree.DeleteItem(item);
    return;
  }
  const LabelNode node = ReadSystemNode(user, rows.front());
  if (item == ui::kNoItem) item = tree.InsertItem(node.label.str(), root);
  tree.SetItemText(item, node.label.str());
  std::vector<ui::TreeNode> children;
  for (const LabelNode& child : node.children) children.push_back(ToTreeNode(child, 2));
  tree.RebuildChildren(item, children);
  tree.SetItemImage(item, kPictureOfDepth[1]);
}

// Labels from the root down; kNoItem gives an empty path. Every Item* lookup below rebuilds this
// path and resolves it by label, so each call walks to the root and, for ids, queries the working
// copy.
ItemPath IoConfigDlg::PathOf(ui::TreeItem item) const {
  ui::TreeCtrl tree = Tree(kSystemTree);
  ItemPath path;
  for (ui::TreeItem at = item; at != ui::kNoItem; at = tree.GetParent(at)) path.insert(path.begin(), tree.GetItemText(at));
  return path;
}

int IoConfigDlg::ItemDepth(ui::TreeItem item) const { return PathDepth(PathOf(item)); }

int IoConfigDlg::ItemNodeKind(ui::TreeItem item) const {
  const ItemPath path = PathOf(item);
  // An empty path passes an empty label.
  return NodeKindOf(PathDepth(path), path.empty() ? CString() : path.back());
}

CString IoConfigDlg::ItemSystemName(ui::TreeItem item) const { return SystemNameOfPath(PathOf(item)); }
int IoConfigDlg::ItemUnitId(ui::TreeItem item) const { return UnitIdOfPath(db_.CurrentUser(), PathOf(item)); }
int IoConfigDlg::ItemCardId(ui::TreeItem item) const { return CardIdOfPath(db_.CurrentUser(), PathOf(item)); }
int IoConfigDlg::ItemIOId(ui::TreeItem item) const { return IOIdOfPath(db_.CurrentUser(), PathOf(item)); }

int IoConfigDlg::ItemIONumber(ui::TreeItem item) const {
  // kNoItem gives 0, the same as a label with no I/O number.
  return item == ui::kNoItem ? 0 : IONumberOfLabel(Tree(kSystemTree).GetItemText(item));
}

// With exactly one system, that system is the target whatever is selected.
CString IoConfigDlg::EditTargetSystemName() const {
  ui::TreeCtrl tree = Tree(kSystemTree);
  const ui::TreeItem root = tree.GetRoot();
  if (CountChildItems(root) == 1) return ItemSystemName(tree.GetChild(root));
  return ItemSystemName(tree.GetSelected());
}

// -1 for kNoItem, so callers can tell a missing item from one without children.
int IoConfigDlg::CountChildItems(ui::TreeItem item) const {
  if (item == ui::kNoItem) return -1;
  ui::TreeCtrl tree = Tree(kSystemTree);
  int count = 0;
  for (ui::TreeItem child = tree.GetChild(item); child != ui::kNoItem; child = tree.GetNextSibling(child)) ++count;
  return count;
}

void IoConfigDlg::DeleteChildItems(ui::TreeItem item) {
  ui::TreeCtrl tree = Tree(kSystemTree);
  if (item != ui::kNoItem) tree.RebuildChildren(item, {});
}

// Recurses only into children that have children of their own, so leaves are never expanded.
void IoConfigDlg::ExpandSubtree(ui::TreeItem item) {
  ui::TreeCtrl tree = Tree(kSystemTree);
  tree.Expand(item, true);
  for (ui::TreeItem child = tree.GetChild(item); child != ui::kNoItem; child = tree.GetNextSibling(child)) {
    if (tree.GetChild(child) != ui::kNoItem) ExpandSubtree(child);
  }
}

void IoConfigDlg::AddIOItems(ui::TreeItem cardItem) {
  const int unitId = ItemUnitId(cardItem);
  const int cardId = ItemCardId(cardItem);
  std::vector<ui::TreeNode> nodes;
  // Built at depth 4, so the I/O picture is used.
  for (const LabelNode& io : ReadIONodes(db_.CurrentUser(), unitId, cardId)) nodes.push_back(ToTreeNode(io, 4));
  Tree(kSystemTree).RebuildChildren(cardItem, nodes);
}

void IoConfigDlg::OnTreeKeyDown(ui::Notify& n) {
  if (n.key != ui::VK_SPACE) return;
  ui::TreeCtrl tree = Tree(kSystemTree);
  const ui::TreeItem selected = tree.GetSelected();
  if (selected != ui::kNoItem) tree.Expand(selected, !tree.IsExpanded(selected));
}

// Selecting the root stands for its first system. The bus type is read only when none is known.
// After the combo is refilled, its first entry whose start equals the name case-insensitively is
// chosen. An empty name matches entry 0, "(System Name)", because Left(0) is empty. No match
// selects 0 and clears the route tree. A change from the index chosen before the refill also
// clears the route tree and the mapping view.
void IoConfigDlg::SyncSystemSelection() {
  ui::TreeCtrl tree = Tree(kSystemTree);
  const ui::TreeItem root = tree.GetRoot();
  const ui::TreeItem selected = tree.GetSelected();
  CString name;
  if (selected != ui::kNoItem && selected != root) {
    name = ItemSystemName(selected);
  } else if (selected != ui::kNoItem) {
    name = ItemSystemName(tree.GetChild(root));
  }
  if (selected != ui::kNoItem && currentBusType_.IsEmpty()) {
    currentBusType_ = configdb::SqlQueryText(db_.CurrentUser(), "SELECT BusType FROM TempSystems WHERE SystemName = ?",
                                             41030, {name});
    mapping_->ResetIoFilterForBus();
  }
  const int remembered = Combo(kSystemsCombo).GetCurSel();
  RefreshSystemsCombo(name);

  ui::ComboCtrl combo = Combo(kSystemsCombo);
  int found = -1;
  for (int i = 0; i < combo.GetCount(); ++i) {
    if (CString(combo.GetItemText(i)).Left(name.GetLength()).EqualsNoCase(name)) {
      found = i;
      break;
    }
  }
  if (found < 0) {
    found = 0;
    Tree(kRouteTree).DeleteAllItems();
  }
  combo.SetCurSel(found);
  systemsComboIndex_ = found;
  if (found != remembered) {
    Tree(kRouteTree).DeleteAllItems();
    mapping_->ClearMappingView();
  }
  mapping_->FillAddressRangeCombo(CString());
}

// Entry 0 is always the placeholder. With several systems all are listed, the combo stays enabled
// and the bus type is left alone. With one or none, only `name` (if any) is added and selected,
// the bus type follows it, and the combo is disabled because there is nothing to choose.
void IoConfigDlg::RefreshSystemsCombo(const CString& name) {
  ui::TreeCtrl tree = Tree(kSystemTree);
  ui::ComboCtrl combo = Combo(kSystemsCombo);
  combo.ResetContent();
  combo.AddString("(System Name)");
  const ui::TreeItem root = tree.GetRoot();
  if (CountChildItems(root) > 1) {
    for (ui::TreeItem system = tree.GetChild(root); system != ui::kNoItem; system = tree.GetNextSibling(system)) {
      combo.AddString(ItemSystemName(system).str());
    }
    combo.Enable(true);
    return;
  }
  if (name.IsEmpty()) {
    currentBusType_.Empty();
    combo.SetCurSel(0);
  } else {
    combo.AddString(name.str());
    combo.SetCurSel(1);
    currentBusType_ = configdb::SqlQueryText(db_.CurrentUser(), "SELECT BusType FROM TempSystems WHERE SystemName = ?",
                                             41031, {name});
  }
  mapping_->ResetIoFilterForBus();
  combo.Enable(false);
}

}  // namespace ioconfig
