// The systems list of the System tab: its layout, its rows from LIST1, the
// order chosen by its headers and the reactions to clicks on it.
#include <cstdlib>

#include "configdb/workingcopy/host_records.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/window/system_records.h"
#include "ioconfig/editor/tree/tree_labels.h"
#include "ui/interaction.h"

namespace ioconfig {

// The rows of list 1004 while it shows the systems: one statement a page.
// Nothing is read while a job's worker has the connections, nor while the
// list serves another view.
class SystemsListRows final : public ui::RowSource {
public:
  // Keeps a reference to the dialog. The dialog owns this object through listRows_, so the
  // reference lives exactly as long as the row source does.
  explicit SystemsListRows(IoConfigDlg& dialog) : dialog_(dialog) {}
  // A page is the rows first to first+count-1, read from the scratch database in the order
  // orderClause_ gives. It returns false without reading while a job runs or while the Edit
  // button's caption is not "Edit". ApplyViewVisibility gives that button another caption on every
  // view, so the same list control is never read as systems while it serves a view.
  bool ReadRows(int first, int count, std::vector<ui::RowCells>* rows) override {
    if (dialog_.jobs_.Running() || dialog_.GetItemText(kEditButton) != "Edit") return false;
    return ReadSystemsListPage(dialog_.db_.CurrentScratch(), dialog_.orderClause_, first, count, rows);
  }

private:
  IoConfigDlg& dialog_;
};

// Caches the ORDER clause of listOrder_. It must run after every listOrder_.Click, or ReadRows and
// ReselectRememberedSystem would read pages in an order that no longer matches the header
// indicator.
void IoConfigDlg::BuildSystemsListOrder() { orderClause_ = listOrder_.Clause(); }

// Turns the window back into the systems list: it hides the view controls, rebuilds the columns,
// switches to the parent databases, rebuilds LIST1 through RebuildSystemsList, hands the list its
// row source, and then selects the remembered or first system.
void IoConfigDlg::RefreshSystemsList(bool typeMissing) {
  for (int id : {kViewTabs, kTabPageFrame, kSystemTree, kMapListLeft, kMapListMiddle, kMapListRight, kRouteList,
                 kRouteTree, kMapButton, kUnmapButton, kIoButton, kStatusText}) {
    Item(id).Show(false);
  }
  // A 1x1 rectangle at the origin takes the splitter out of the list's area. ApplyViewVisibility
  // does the same for every view but Route.
  Item(kSplitter).Move(ui::Rect{0, 0, 1, 1});
  for (int id : {kBusCombo, kSystemsCombo, kRangeCombo, kFilterCombo, kAddressKindCombo, kAutoMapRangeKindCombo,
                 kUsedAddressOnly, kReverseView, kDisplayEsn, kSupportedParams, kSortBy, kIoFilter, kShowAllInputs,
                 kNormalMapMode, kRangeMapMode, kRangeUnmapMode, kMapModeGroup}) {
    Item(id).Show(false);
  }
  Item(kSystemsList).Show(true);
  SetItemText(kLoadButton, "Load");
  Item(kLoadButton).Show(false);
  // The caption also serves as the mode: OnSave and OnSystemListClick test for "Activate", and the
  // picker's "Import" sends the chosen name back.
  SetItemText(kSaveButton, picker_ ? "Import" : "Activate");
  Item(kSaveButton).Show(true);
  // "Edit" is the caption that lets ReadRows, column clicks and double clicks act on the list, so
  // the rows can be read from here on.
  SetItemText(kEditButton, "Edit");
  Item(kEditButton).Show(true);
  Item(kExitButton).Show(true);
  reselectPending_ = false;

  const CString title = GetCaption();
  // Searches from index 1, so a caption that begins with " [" is not cut. For example, "Tool
  // [North]" becomes "Tool"; with no bracket, the stored caption_ is used instead.
  const int bracket = title.Find(" [", 1);
  SetCaption(bracket > 0 ? title.Left(bracket).str() : caption_.str());

  ui::ReportCtrl list = Report(kSystemsList);
  // The row source is detached before the items and columns are cleared, so nothing is read from a
  // half-built list.
  list.SetRowSource(nullptr);
  list.SetItemCount(0);
  list.DeleteAllItems();
  list.DeleteAllColumns();
  const int listWidth = list.GetRect().Width();
  for (int c = 0; c < kSystemsListColumns; ++c) {
    const SystemsListColumn& column = SystemsListColumnAt(c);
    list.InsertColumn(c, column.heading, column.centred ? ui::ReportCtrl::kAlignCenter : ui::ReportCtrl::kAlignLeft,
                      SystemsListColumnWidth(listWidth, c, picker_));
  }
  // SortColumn is 1-based and signed: the magnitude is the column plus one and the sign gives the
  // indicator's direction. 0 means no order has been chosen yet and is shown as column index 1,
  // positive. For example, -3 puts a negative indicator on column index 2.
  const int sort = listOrder_.SortColumn() == 0 ? 2 : listOrder_.SortColumn();
  list.SetSortIndicator(std::abs(sort) - 1, sort > 0);

  if (picker_) {
    const ui::Rect at = list.GetRect();
    ui::Control heading = Item(kHostSystemHeading);
    // The picker's heading sits 30 to 10 pixels above the list, inset 10 pixels on each side.
    heading.Move(ui::Rect{at.left + 10, at.top - 30, at.right - 10, at.top - 10});
    heading.SetFontPixels(16, 600);
    heading.SetText("Select a System to Import");
    heading.Show(true);
  }

  // Both branches switch to the parent databases. Auto-renamed systems are restored, after the
  // switch, only when a child database was in use.
  if (db_.UsingChild()) {
    db_.UseParentDatabases();
    RestoreAutoRenamedSystems(true);
  } else {
    db_.UseParentDatabases();
  }

  list.SetRedraw(false);
  systemFound = false;
  mappingViewBuilt_ = false;
  SystemsListInput input;
  input.user = db_.CurrentUser();
  input.scratch = db_.CurrentScratch();
  // Listed with their types whenever the table has them, also before the
  // database is prepared.
  input.typeMissing = typeMissing && !configdb::ColumnExists(input.user, "Systems", "SystemTypeID");
  // The system to keep selected is listSystem_, or the requested name when listSystem_ is empty.
  input.chosenSystem = listSystem_.IsEmpty() ? requestedName : listSystem_;
  input.requestedName = requestedName;
  input.requestedVersion = requestedVersion;
  input.referenceStamp = saveState_.modifyStamp;
  input.builderFinished = builder_.State() >= configdb::kAddressListFinished;
  // Without a scratch database nothing is rebuilt, and a default-constructed result is used.
  const SystemsListResult result = input.scratch != nullptr ? RebuildSystemsList(input) : SystemsListResult();
  systemFound = result.systemFound;
  listRowCount_ = result.rowCount;
  // activateEnabled is optional. Only when the rebuild sets it does it decide whether Save is
  // enabled at this point.
  if (result.activateEnabled) Item(kSaveButton).Enable(*result.activateEnabled);

  // Created once and reused by every later refresh.
  if (!listRows_) listRows_ = std::make_unique<SystemsListRows>(*this);
  list.SetRowSource(listRows_.get());
  list.SetItemCount(result.rowCount);
  // Scrolls so that a page starting at listTopIndex_ is in view, clamped to the last row. For
  // example, top 40 with 25 rows a page and 100 rows shows row 64; with 50 rows it shows row 49.
  // It is reset to -1 so this happens once.
  if (listTopIndex_ >= 0) {
    list.EnsureVisible(std::min(result.rowCount - 1, list.GetCountPerPage() + listTopIndex_ - 1));
    listTopIndex_ = -1;
  }
  list.SetRedraw(true);

  CString chosen = input.chosenSystem;
  // With a single row and no chosen row, that row's system name (column 1) becomes the one to
  // select.
  if (result.rowCount == 1 && result.chosenRow < 0) {
    std::vector<std::vector<std::string>> rows;
    ReadSystemsListPage(input.scratch, orderClause_, 0, 1, &rows);
    if (!rows.empty()) chosen = rows[0][1];
  }
  rememberedSystem_ = chosen;
  reselectPending_ = true;
  list.RefreshRows();
  ReselectRememberedSystem();

  // Without a requested name the first row is selected, whatever ReselectRememberedSystem did
  // above.
  if (requestedName.IsEmpty() && result.rowCount > 0) {
    list.SetSelected(0, true);
    list.SetSelectionMark(0);
  }
  const bool builderFinished = builder_.State() >= configdb::kAddressListFinished;
  // When no listed system was found and the builder has finished, Activate is enabled so a system
  // can still be chosen.
  if (!systemFound && builderFinished) Item(kSaveButton).Enable(true);
  Item(kEditButton).Enable(builderFinished);
  if (picker_) {
    // The picker offers only Import and Exit.
    for (int id : {kEditButton, kLoadButton, kMergeButton}) Item(id).Show(false);
  } else {
    // Merge belongs to the systems list from the tool's opening on, not only
    // after the return from a system.
    Item(kMergeButton).Show(true);
  }
  list.SetFocus();
}

// Reads all listRowCount_ rows in the current order and selects the first whose column 1 equals
// rememberedSystem_. The pending flag is cleared only on a match, so a name that is missing leaves
// it set.
void IoConfigDlg::ReselectRememberedSystem() {
  if (!reselectPending_) return;
  std::vector<std::vector<std::string>> rows;
  ReadSystemsListPage(db_.CurrentScratch(), orderClause_, 0, listRowCount_, &rows);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row][1] != rememberedSystem_.str()) continue;
    reselectPending_ = false;
    ui::ReportCtrl list = Report(kSystemsList);
    list.SetSelected(static_cast<int>(row), true);
    list.SetSelectionMark(static_cast<int>(row));
    list.EnsureVisible(static_cast<int>(row));
    return;
  }
}

void IoConfigDlg::OnSystemListColumnClick(int column) {
  // Ignored whenever the list does not show systems, which is the same test ReadRows makes.
  if (GetItemText(kEditButton) != "Edit") return;
  reselectPending_ = false;
  ui::ReportCtrl list = Report(kSystemsList);
  const int selected = ui::GetFirstSelectedItem(list);
  // The name is taken before the order changes, because row indexes will then refer to other
  // systems.
  if (selected >= 0) rememberedSystem_ = list.GetItemText(selected, 1);
  listOrder_.Click(column);
  BuildSystemsListOrder();
  list.SetSortIndicator(std::abs(listOrder_.SortColumn()) - 1, listOrder_.SortColumn() > 0);
  // The old selection is cleared, since its row numbers are stale under the new order.
  for (int row : list.GetSelectedRows()) list.SetSelected(row, false);
  // A reselection is needed only if a system was selected before the click.
  reselectPending_ = selected >= 0;
  list.RefreshRows();
  ReselectRememberedSystem();
}

void IoConfigDlg::OnSystemListClick() {
  ui::ReportCtrl list = Report(kSystemsList);
  const std::vector<int> selectedRows = list.GetSelectedRows();
  // Uses the selection mark only while something is selected, and -1 otherwise.
  const int row = selectedRows.empty() ? -1 : list.GetSelectionMark();
  const CString caption = GetItemText(kSaveButton);
  ui::ComboCtrl systems = Combo(kSystemsCombo);
  // Combo index 0 counts as no system, the same as no selection.
  const CString systemName = systems.GetCurSel() > 0 ? CString(systems.GetItemText(systems.GetCurSel())) : CString();

  // Outside Activate mode, the picker and Mapping View, a clicked row is a mapping row. Columns 0,
  // 1 and 2 give the unit, the card and the I/O, which are then found in the system tree.
  if (caption != "Activate" && !picker_ && CurrentView() != EditorView::kMappingView && row >= 0) {
    // A mapping row: its unit, card and I/O are found in the tree.
    CString unit = list.GetItemText(row, 0);
    // With Display ESN checked, column 0 holds an ESN, which is turned back into the unit's
    // description for the tree search.
    if (Button(kDisplayEsn).GetCheck()) {
      unit = UnitDescriptionByEsn(db_.CurrentUser(), unit, configdb::GetSystemId(db_.CurrentUser(), systemName));
    }
    const CString card = list.GetItemText(row, 1);
    // Only the first character is read: "3" gives 3 and "12" gives 1. An empty card gives -1.
    const int cardNumber = card.IsEmpty() ? -1 : card[0] - '0';
    const int ioNumber = LeadingNumber(list.GetItemText(row, 2).c_str());
    if (!systemName.IsEmpty()) {
      ui::TreeCtrl tree = Tree(kSystemTree);
      // Searches only the direct children of parent and returns the first whose label matches, or
      // kNoItem.
      auto findChild = [&tree](ui::TreeItem parent, const auto& matches) {
        for (ui::TreeItem child = tree.GetChild(parent); child != ui::kNoItem; child = tree.GetNextSibling(child)) {
          if (matches(CString(tree.GetItemText(child)))) return child;
        }
        return ui::kNoItem;
      };
      const ui::TreeItem system =
          findChild(tree.GetRoot(), [&](const CString& label) { return SystemNameOfLabel(label) == systemName; });
      // Descends from system to unit, card and I/O, selecting each level it finds. It stops at the
      // first level not found, so the deepest match stays selected.
      if (system != ui::kNoItem) {
        tree.Select(system);
        const ui::TreeItem unitItem =
            findChild(system, [&](const CString& label) {
              // Host entries are skipped, so only unit labels are parsed.
              return !configdb::IsHostTreeItem(label) && ParseUnitLabel(label).name == unit;
            });
        if (unitItem != ui::kNoItem) {
          tree.Select(unitItem);
          const ui::TreeItem cardItem =
              findChild(unitItem, [&](const CString& label) { return CardNumberOfLabel(label) == cardNumber; });
          if (cardItem != ui::kNoItem) {
            tree.Select(cardItem);
            tree.EnsureVisible(cardItem);
            const ui::TreeItem ioItem =
                findChild(cardItem, [&](const CString& label) { return IONumberOfLabel(label) == ioNumber; });
            if (ioItem != ui::kNoItem) {
              tree.Select(ioItem);
              tree.EnsureVisible(ioItem);
            }
          }
        }
      }
    }
  } else {
    // The user's click stands.
    reselectPending_ = false;
    // Enabled here only if a row was clicked and the builder has finished. The count below has the
    // final word.
    if (row >= 0 && builder_.State() >= configdb::kAddressListFinished) Item(kSaveButton).Enable(true);
  }
  // Save and Edit need exactly one selected row. Merge needs two, and only in Activate mode.
  const std::size_t count = list.GetSelectedRows().size();
  Item(kSaveButton).Enable(count == 1);
  Item(kEditButton).Enable(count == 1);
  Item(kMergeButton).Enable(count == 2 && caption == "Activate");
}

void IoConfigDlg::OnSystemListDoubleClick() {
  // A double click acts only on the systems list outside the picker, and only after the builder
  // has finished.
  if (picker_ || GetItemText(kEditButton) != "Edit" || builder_.State() < configdb::kAddressListFinished) return;
  OnEditOrManifest();
}

void IoConfigDlg::OnLoad() {
  ui::MessageBox("Surprised?", "Surprise", platform::kMbYesNo, this);
}

}  // namespace ioconfig
