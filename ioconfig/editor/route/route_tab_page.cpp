// The Route tab of the configuration tool's window (route_tab_page.h).
#include "ioconfig/editor/route/route_tab_page.h"

#include <algorithm>

#include "configdb/workingcopy/physical_ios.h"
#include "configdb/lookups/record_lookups.h"
#include "dialogs/prompt_dlg.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/route/route_parent_change.h"
#include "ioconfig/editor/route/route_planning_link.h"
#include "ioconfig/editor/route/route_tab_model.h"
#include "ioconfig/editor/tree/tree_menu.h"
#include "route/route_group_table.h"
#include "route/route_planner.h"
#include "resources/icons/icons.h"
#include "route/unit_queries.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// Outlive the window: the tree is built again once anything changed it
// while the tab was not looking.
bool& RouteTreeStale() {
  // Function-local statics, so every route page in the process shares the flag. It starts true, so
  // the first refresh always builds the tree. RequestTreeRebuild sets it; RefreshRouteTab and
  // ChangeParent clear it right after FillRouteTree.
  static bool stale = true;
  return stale;
}
// Set by the first refresh that builds the columns. While set, a refresh without force and with a
// fresh tree only resizes the Description column.
bool& RouteListBuilt() {
  static bool built = false;
  return built;
}

// kColumnMargin pads each measured header or sample text. kScrollAllowance is taken off
// Description while the list has more rows than a page. kDescriptionMinimum is the width before
// any refresh has measured one.
constexpr int kColumnMargin = 12;
constexpr int kScrollAllowance = 20;
constexpr int kDescriptionMinimum = 80;

std::string Upper(std::string text) {
  // Each byte goes through unsigned char, so bytes above 127 reach toupper as valid non-negative
  // values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// The caller inserts node's own item; this adds its descendants depth first, in the order of
// node.children.
void InsertSubtree(ui::TreeCtrl& tree, ui::TreeItem parent, const RouteTreeNode& node) {
  for (const RouteTreeNode& child : node.children) {
    const ui::TreeItem item = tree.InsertItem(child.label, parent);
    InsertSubtree(tree, item, child);
  }
}

}  // namespace

void ShowListAllUnitsState(ui::ButtonCtrl box) {
  box.SetTextColor(ui::Color{0, 0, 0});
  // The colour follows the check state after the click has changed it, so it is called again on
  // each toggle.
  box.SetBackgroundColor(box.GetCheck() ? ui::Color{255, 0, 0} : ui::Color{255, 255, 255});
}

// Searches only start's own subtree, never its siblings. An empty text matches the first item
// visited.
ui::TreeItem FindRouteTreeItem(const ui::TreeCtrl& tree, ui::TreeItem start, const std::string& text) {
  const std::string wanted = Upper(text);
  std::vector<ui::TreeItem> stack;
  ui::TreeItem first = start != ui::kNoItem ? start : tree.GetRoot();
  if (first != ui::kNoItem) stack.push_back(first);
  while (!stack.empty()) {
    const ui::TreeItem item = stack.back();
    stack.pop_back();
    // Matching is by substring. Callers pass RouteUnitLabel(esn, "") with its four trailing
    // spaces, so "Unit 12    " does not match "Unit 123    ...".
    if (Upper(tree.GetItemText(item)).find(wanted) != std::string::npos) return item;
    std::vector<ui::TreeItem> children;
    for (ui::TreeItem c = tree.GetChild(item); c != ui::kNoItem; c = tree.GetNextSibling(c)) children.push_back(c);
    // Children are pushed last to first, so the first child is popped next and the order matches
    // the tree from top to bottom.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return ui::kNoItem;
}

// Holds a reference to the window, which must outlive the page.
class RouteTabPage final : public RoutePage {
public:
  explicit RouteTabPage(IoConfigDlg& dialog) : d_(dialog) {}

  void RefreshRouteTab(bool force) override;
  void ShowRouteCycleStatus() override;
  void RefreshRouteChildList() override;
  void FillOptimiseCombo() override;
  void FillCycleCombo() override;
  // Only marks the tree; the next RefreshRouteTab rebuilds it.
  void RequestTreeRebuild() override { RouteTreeStale() = true; }
  void OnRouteTreeSelChanged() override {
    d_.Report(kRouteList).DeleteAllItems();
    RefreshRouteChildList();
  }
  void OnListAllUnits() override {
    ShowListAllUnitsState(d_.Button(kListAllUnits));
    RefreshRouteChildList();
  }
  void OnRouteCycleChange() override;
  void OnRouteListRightClick(int rowHit, int screenX, int screenY) override;
  void ChangeParent() override;

  // The planner and the export are the window's route page in front of
  // this one (route_planning_link.cpp), which never sends them here.
  int OptimiseRoute(int systemId) override { return d_.Route().OptimiseRoute(systemId); }
  // These forward to the window's route page and do no work here.
  int MinRouteCycle(int systemId) override { return d_.Route().MinRouteCycle(systemId); }
  int LoadRouteGroupTable(int systemId) override { return d_.Route().LoadRouteGroupTable(systemId); }
  void ExportRouteFile(const CString& systemName, const CString& folder, const CString& text) override {
    d_.Route().ExportRouteFile(systemName, folder, text);
  }

private:
  sqlite3* User() { return d_.Connections().CurrentUser(); }
  sqlite3* Catalogue() { return d_.Connections().Catalogue(); }
  // Reads the systems combo and looks the system up on every call. Callers treat a result of 0 or
  // less as no system.
  int SystemId() { return configdb::GetSystemId(User(), d_.ComboText(kSystemsCombo)); }
  void FillRouteTree(int systemId);
  void FillRouteChildren(const std::string& esn);
  // Description gets what is left after the other columns, minus the scroll-bar room while a
  // scroll bar shows.
  void SetDescriptionWidth() { d_.Report(kRouteList).SetColumnWidth(3, descWidth_ - scrollAllowance_); }
  // Stamps the system's modified time and enables Save; the working copy is not saved here.
  void MarkChanged(int systemId) {
    configdb::TouchSystemModified(User(), systemId);
    d_.Item(kSaveButton).Enable(true);
  }
  // Returns "" when nothing is selected or the item's text is not a unit label. FillRouteChildren
  // then lists the base's children.
  std::string SelectedRouteUnitEsn() {
    ui::TreeCtrl tree = d_.Tree(kRouteTree);
    const ui::TreeItem item = tree.GetSelected();
    return item == ui::kNoItem ? std::string() : RouteLabelEsn(tree.GetItemText(item));
  }
  // The wait cursor lasts until the list is refilled, since re-planning and both displays run on
  // the window's thread.
  void Replan(int systemId) {
    ui::WaitCursor busy;
    d_.Route().OptimiseRoute(systemId);
    ShowRouteCycleStatus();
    RefreshRouteChildList();
  }

  IoConfigDlg& d_;
  // routeBaseEsn_ is set by FillRouteTree and, if still empty, by ChangeParent from the database.
  int routeBaseId_ = 0;
  std::string routeBaseEsn_;
  // Starts at -1, so the first combo change is never dropped as a repeat. It is kept in step by
  // FillCycleCombo.
  int lastCycleSelection_ = -1;
  int descWidth_ = kDescriptionMinimum;
  // Either 0 or kScrollAllowance; FillRouteChildren changes it only when a scroll bar appears or
  // goes.
  int scrollAllowance_ = 0;
};

void RouteTabPage::RefreshRouteTab(bool force) {
  ui::ReportCtrl list = d_.Report(kRouteList);
  const ui::Control measure = d_.Item(kRouteList);
  const int widths[] = {measure.TextWidth("SAF") + kColumnMargin, measure.TextWidth("742 (Part Def)") + kColumnMargin,
                        measure.TextWidth("8888888888888888") + kColumnMargin};
  // The list's share of the route area: its width less the tree, the splitter and 6 pixels.
  const int room = d_.routeArea_.Width() - d_.routeTreeWidth_ - d_.splitterRect_.Width() - 6;
  // Description takes the rest but never less than its header. For example, with room 600 and the
  // three columns at 40, 110 and 150, it gets 300.
  descWidth_ = std::max(room - widths[0] - widths[1] - widths[2], measure.TextWidth("Description") + kColumnMargin);
  // Widths are measured on every call, so even the early return resizes Description to the current
  // area.
  if (RouteListBuilt() && !force && !RouteTreeStale()) {
    SetDescriptionWidth();
    return;
  }
  RouteListBuilt() = true;
  list.DeleteAllItems();
  // The columns are rebuilt from nothing so their widths follow the current measures.
  list.DeleteAllColumns();
  list.InsertColumn(0, "SAF", ui::ReportCtrl::kAlignCenter, widths[0]);
  list.InsertColumn(1, "Type", ui::ReportCtrl::kAlignLeft, widths[1]);
  list.InsertColumn(2, "ESN", ui::ReportCtrl::kAlignLeft, widths[2]);
  list.InsertColumn(3, "Description", ui::ReportCtrl::kAlignLeft, descWidth_ - scrollAllowance_);

  const int systemId = SystemId();
  configdb::AddRouteLookupIndexes(User());
  ui::TreeCtrl tree = d_.Tree(kRouteTree);
  // The tree is also rebuilt when it holds at most one item, for example only a root left from an
  // earlier state.
  if (systemId > 0 && (RouteTreeStale() || tree.GetCount() <= 1)) {
    FillRouteTree(systemId);
    RouteTreeStale() = false;
  }
  // 0 when there is no system, which skips the stored-cycle check below.
  const int minimum = systemId > 0 ? d_.Route().MinRouteCycle(systemId) : 0;
  RefreshRouteChildList();
  // Guarantees a selected item once the tree has a root.
  if (tree.GetSelected() == ui::kNoItem && tree.GetRoot() != ui::kNoItem) tree.Select(tree.GetRoot());
  if (systemId > 0 && minimum > 0) {
    const CycleCheck check = CheckStoredCycle(User(), systemId, minimum);
    if (!check.text.empty()) {
      ui::MessageBox(check.text, check.caption,
                     platform::kMbOk | (check.warning ? platform::kMbIconWarning : platform::kMbIconInformation), &d_);
    }
    // Marked as changed only when the check actually wrote a raised cycle, not when it only showed
    // a message.
    if (check.raisedTo != 0) MarkChanged(systemId);
  }
  // Combos 1143 and 1283 are the mapping tabs' filters elsewhere: a refresh
  // from another tab (after a unit was deleted) leaves them alone.
  if (d_.CurrentView() != EditorView::kRoute) return;
  FillCycleCombo();
  FillOptimiseCombo();
  // The address-kind combo doubles as the optimisation combo on this tab, so it is shown here.
  d_.Item(kAddressKindCombo).Show(true);
}

void RouteTabPage::FillRouteTree(int systemId) {
  ui::TreeCtrl tree = d_.Tree(kRouteTree);
  // The load may write: it gives orphaned units the base as their parent before the old items are
  // cleared.
  const RouteTree loaded = LoadRouteTree(User(), systemId);
  tree.DeleteAllItems();
  routeBaseId_ = loaded.baseId;
  routeBaseEsn_ = loaded.baseEsn;
  const ui::TreeItem root = tree.InsertItem(loaded.root.label);
  InsertSubtree(tree, root, loaded.root);
  // The whole tree opens below the root.
  tree.Expand(root, true);
}

void RouteTabPage::RefreshRouteChildList() { FillRouteChildren(SelectedRouteUnitEsn()); }

void RouteTabPage::FillRouteChildren(const std::string& esn) {
  ui::ReportCtrl list = d_.Report(kRouteList);
  // Cleared before the system check, so a missing system leaves an empty list.
  list.DeleteAllItems();
  const int systemId = SystemId();
  if (systemId <= 0) return;
  // With the box checked, every routed unit is listed whatever the tree selection.
  const bool listAll = d_.Button(kListAllUnits).GetCheck();
  const std::vector<RouteListRow> rows = LoadRouteListRows(User(), systemId, esn, listAll);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = list.InsertItem(static_cast<int>(i), rows[i].saf);
    list.SetItemText(row, 1, rows[i].type);
    list.SetItemText(row, 2, rows[i].esn);
    list.SetItemText(row, 3, rows[i].description);
  }
  // The Description column leaves room for the scroll bar while one shows.
  const int wanted = static_cast<int>(rows.size()) > list.GetCountPerPage() ? kScrollAllowance : 0;
  // Skipped before the columns exist, since column 3 would not be there yet.
  if (wanted != scrollAllowance_ && list.GetColumnCount() > 3) {
    scrollAllowance_ = wanted;
    SetDescriptionWidth();
  }
}

void RouteTabPage::FillCycleCombo() {
  ui::ComboCtrl combo = d_.Combo(kFilterCombo);
  combo.ResetContent();
  const CycleChoices choices = LoadCycleChoices(Catalogue());
  for (const std::string& entry : choices.entries) combo.AddString(entry);
  // Entry 0, "Select cycle", stays selected unless the stored cycle matches an entry.
  combo.SetCurSel(0);
  const int systemId = SystemId();
  if (systemId <= 0) return;
  // A system without a TempRouteCycles row gets cycle 8 and optimisation 1 before the stored cycle
  // is read.
  EnsureRouteCycleRow(User(), systemId, 8, 1);
  const int entry = CycleEntryOf(choices, route::StoredRouteCycle(User(), systemId));
  // For -1 (no match) the combo stays on entry 0, and lastCycleSelection_ and the view bits are
  // left as they were.
  if (entry > 0) {
    combo.SetCurSel(entry);
    lastCycleSelection_ = entry;
    // Only the low two bits change; the upper bits of RouteViewIndex are kept. For example, entry
    // 3 gives (3-1)&3 = 2.
    RouteViewIndex() = (RouteViewIndex() & ~3) | ViewIndexOfEntry(entry);
  }
}

void RouteTabPage::FillOptimiseCombo() {
  int option = 1;
  const int systemId = SystemId();
  if (systemId > 0) {
    // The row is ensured even off the Route view, so this call can write even when the combo is
    // not filled.
    EnsureRouteCycleRow(User(), systemId, 8, 1);
    option = route::StoredOptimisation(User(), systemId);
  }
  if (d_.CurrentView() != EditorView::kRoute) return;
  const OptimiseChoices choices = LoadOptimiseChoices(Catalogue());
  ui::ComboCtrl combo = d_.Combo(kAddressKindCombo);
  combo.ResetContent();
  for (const std::string& entry : choices.entries) combo.AddString(entry);
  // An option that no catalogue row has selects entry 1.
  combo.SetCurSel(OptimiseEntryOf(choices, option));
}

void RouteTabPage::ShowRouteCycleStatus() {
  // A new planner is built on each call, reading the working copy and catalogue afresh.
  const route::RoutePlanner planner(User(), Catalogue(), nullptr);
  // The copy of the cycle the combo shows.
  const RouteStatusText status =
      FormatRouteStatus(planner.CycleTable(RouteViewIndex() & 3), planner.Table().totalUnits);
  d_.SetItemText(kSummary, status.first);
  d_.SetItemText(kSummary2, status.second);
  d_.Picture(kRouteStatus)
      .SetImage(ui::Image(resources::RouteImagePng(status.fits ? resources::RouteImage::Good : resources::RouteImage::Bad)));
}

void RouteTabPage::OnRouteCycleChange() {
  ui::ComboCtrl combo = d_.Combo(kFilterCombo);
  const int selection = combo.GetCurSel();
  // The same entry chosen again does nothing: no write and no re-plan.
  if (selection == lastCycleSelection_) return;
  lastCycleSelection_ = selection;
  const int systemId = SystemId();
  if (systemId <= 0) return;
  const int stored = route::StoredRouteCycle(User(), systemId);
  int chosen = 0;
  int index = 0;
  if (selection > 0) {
    chosen = CycleOfEntryText(combo.GetItemText(selection));
    index = ViewIndexOfEntry(selection);
  } else {
    // With "Select cycle" chosen, the stored cycle is kept, or 8 when none is stored. The index is
    // the first whose cycle is at least that, capped at the last one.
    chosen = stored != 0 ? stored : 8;
    while (index < route::kRouteCycleCount - 1 && route::CycleOfIndex(index) < chosen) ++index;
  }
  RouteViewIndex() = (RouteViewIndex() & ~3) | index;
  // Writes only a real change, so picking "Select cycle" with a cycle stored writes nothing. A
  // text that parses to 0 is never stored.
  if (chosen > 0 && (stored == 0 || chosen != stored)) {
    if (StoreRouteCycle(User(), systemId, chosen) == 0) MarkChanged(systemId);
  }
  Replan(systemId);
  // Refilling selects the entry of the stored cycle, which also updates lastCycleSelection_.
  FillCycleCombo();
}

void RouteTabPage::OnRouteListRightClick(int rowHit, int screenX, int screenY) {
  ui::TreeCtrl tree = d_.Tree(kRouteTree);
  // Selecting the root first leaves ChangeParent a parent to start from.
  if (tree.GetSelected() == ui::kNoItem && tree.GetRoot() != ui::kNoItem) tree.Select(tree.GetRoot());
  ui::Menu popup;
  popup.Append(kCmdGoto, "Change Parent");
  // The item stays listed but is greyed when the click hit no row.
  popup.Gray(kCmdGoto, rowHit < 0);
  const int chosen = d_.TrackPopupMenu(popup, ui::Point{screenX, screenY}, false);
  // The command goes through the window's own dispatch rather than calling ChangeParent directly.
  if (chosen == kCmdGoto) d_.DispatchMenuCommand(kCmdGoto);
}

void RouteTabPage::ChangeParent() {
  sqlite3* user = User();
  const int systemId = SystemId();
  if (systemId <= 0) return;
  // With nothing selected in the tree, the units are taken to sit under the base.
  const std::string currentParentOrEmpty = SelectedRouteUnitEsn();
  if (routeBaseEsn_.empty()) routeBaseEsn_ = route::BaseUnitEsn(user, systemId).str();
  const std::string currentParent = currentParentOrEmpty.empty() ? routeBaseEsn_ : currentParentOrEmpty;
  const bool listAll = d_.Button(kListAllUnits).GetCheck();

  ui::ReportCtrl list = d_.Report(kRouteList);
  const std::vector<int> selectedRows = list.GetSelectedRows();
  std::vector<std::string> moving;
  // Column 2 holds each selected row's ESN.
  for (int row : selectedRows) moving.push_back(list.GetItemText(row, 2));

  dialogs::PromptDlg prompt(&d_);
  // The base is offered in both orders unless it is already the parent, or whenever all units are
  // listed.
  if (currentParent != routeBaseEsn_ || listAll) {
    const std::string base = RouteUnitLabel(routeBaseEsn_, "(Base)");
    prompt.choices.push_back(base);
    prompt.choicesByName.push_back(base);
  }
  // The current parent is left out of the candidates, except when listing all units, whose rows
  // may have different parents.
  const std::string exclude = listAll ? std::string() : currentParent;
  for (const SafCandidate& c : ListSafUnits(user, systemId, exclude, SafSort::kEsn, moving)) prompt.choices.push_back(c.label);
  for (const SafCandidate& c : ListSafUnits(user, systemId, exclude, SafSort::kName, moving)) {
    prompt.choicesByName.push_back(c.label);
  }
  if (prompt.choices.empty()) {
    ui::MessageBox("There are no Store and Forward units available for routing.", "Cannot Change Parent",
                   platform::kMbOk | platform::kMbIconInformation, &d_);
    return;
  }
  prompt.prompt = "Please select new parent ESN:";
  prompt.sortOptions = true;
  if (selectedRows.size() > 1) {
    prompt.caption = "Change parent for " + std::to_string(selectedRows.size()) + " units";
  } else {
    const int mark = list.GetSelectionMark();
    // A mark of -1, meaning no mark, leaves the caption without an ESN.
    prompt.caption = "Change parent for " + (mark >= 0 ? list.GetItemText(mark, 2) : std::string());
  }
  if (prompt.DoModal() != ui::IDOK || prompt.choiceText.empty()) return;
  const std::string answer = prompt.choiceText;
  if (ui::MessageBox("Move selected units to\n" + answer + " ?", "Move Units",
                     platform::kMbYesNo | platform::kMbIconQuestion, &d_) != ui::IDYES) {
    return;
  }
  // Checked again after the two modal boxes, since the list can change while they are open.
  if (list.GetItemCount() == 0) return;
  ui::WaitCursor busy;
  const std::string newParent = RouteLabelEsn(answer);
  const int newParentId = route::UnitIdByEsn(user, newParent, systemId);
  // -1 when no cycle entry is selected; std::max lifts it to 0 in the call below.
  const int cycleEntry = d_.Combo(kFilterCombo).GetCurSel();
  ParentChange change(user, Catalogue(), systemId);
  const ParentChangeAsk ask = change.Move(moving, newParentId, newParent, 2 << std::max(cycleEntry, 0));
  // Only kNothing keeps the move without asking. A question keeps it on Yes and also raises the
  // cycle. Any other answer shows its error and is undone.
  bool keep = ask == ParentChangeAsk::kNothing;
  bool raise = false;
  const ParentChangeBox box = ParentChangeMessage(ask);
  if (box.question) {
    raise = ui::MessageBox(box.text, box.caption,
                           platform::kMbYesNo | (box.error ? platform::kMbIconError : platform::kMbIconQuestion),
                           &d_) == ui::IDYES;
    keep = raise;
  } else if (!box.text.empty()) {
    ui::MessageBox(box.text, box.caption, platform::kMbOk | platform::kMbIconError, &d_);
  }
  if (!keep) {
    change.Undo();
    return;
  }
  // A failed Keep shows the fixed failure message and returns without enabling Save or
  // re-planning.
  if (!change.Keep(raise)) {
    const ParentChangeBox failed = ParentChangeMessage(ParentChangeAsk::kFailed);
    ui::MessageBox(failed.text, failed.caption, platform::kMbOk | platform::kMbIconError, &d_);
    return;
  }
  // After a raise the combo is refilled so it shows the new stored cycle.
  if (raise) FillCycleCombo();
  d_.Item(kSaveButton).Enable(true);
  d_.Route().OptimiseRoute(systemId);
  ShowRouteCycleStatus();

  // The tree again, the old parent selected (its list shows what is left
  // under it) and the new one opened.
  ui::TreeCtrl tree = d_.Tree(kRouteTree);
  // Redraw stays off while the tree is rebuilt and searched, then is switched back on.
  tree.SetRedraw(false);
  FillRouteTree(systemId);
  RouteTreeStale() = false;
  // RouteUnitLabel with an empty rest ends in four spaces, so only the exact ESN matches.
  const ui::TreeItem oldItem = FindRouteTreeItem(tree, ui::kNoItem, RouteUnitLabel(currentParent, ""));
  if (oldItem != ui::kNoItem) {
    tree.Select(oldItem);
    tree.Expand(oldItem, true);
    tree.EnsureVisible(oldItem);
  }
  const ui::TreeItem newItem = FindRouteTreeItem(tree, ui::kNoItem, RouteUnitLabel(newParent, ""));
  if (newItem != ui::kNoItem) tree.Expand(newItem, true);
  tree.SetRedraw(true);
  // The list is filled from the old parent's ESN, which is the base's ESN when the base was the
  // parent.
  FillRouteChildren(currentParent);
}

std::unique_ptr<RoutePage> MakeRouteTabPage(IoConfigDlg& dialog) { return std::make_unique<RouteTabPage>(dialog); }

}  // namespace ioconfig
