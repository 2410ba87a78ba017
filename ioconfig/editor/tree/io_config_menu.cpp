// The context menu of the system tree and the systems list, the dispatch of
// its commands by the chosen item's text, Enter and the double click on the
// tree, and the I/O Configuration of a card or I/O item.
#include "configdb/lookups/catalogue_lookups.h"
#include "configdb/workingcopy/host_records.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/tree/tree_labels.h"
#include "ioconfig/editor/commands/unit_rules.h"
#include "ioconfig/jobs/unit_names.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// Base of the trace codes passed with the queries of this file; each query adds its own offset
// (kTrace + 1 to kTrace + 4), so every statement carries a distinct code.
constexpr unsigned kTrace = 41280;

using configdb::IntToStr;

// Takes its argument by value and upper-cases that copy. DispatchMenuCommand compares item texts
// through it, so a label matches whatever its letter case in the menu.
CString Upper(CString text) { return text.MakeUpper(); }

}  // namespace

// Returns 0 when the Edit button does not read "Edit" (name empty, row -1), -1 when no list row is
// selected, otherwise the number of selected rows, with `row` the last of them and `name` its
// column 1. Callers treat only 0 as "take the system from the tree"; on -1 the name stays empty.
int IoConfigDlg::GetSelectedSystemRow(CString& name, int& row) const {
  name.Empty();
  row = -1;
  if (GetItemText(kEditButton) != "Edit") return 0;
  const std::vector<int> selected = Report(kSystemsList).GetSelectedRows();
  if (selected.empty()) return -1;
  row = selected.back();
  name = Report(kSystemsList).GetItemText(row, 1);
  return static_cast<int>(selected.size());
}

// Collects what ApplyTreeMenu needs to show, hide and relabel the tree menu. A plain node's kind
// is below kNodeSystemSettings, so the modulo keeps it; any settings node ends as -1. Unit, card
// and I/O facts are filled only for kinds 2 to 4 with at least three labels on the path.
TreeMenuFacts IoConfigDlg::GatherMenuFacts(ui::TreeItem item) {
  ui::TreeCtrl tree = Tree(kSystemTree);
  sqlite3* user = db_.CurrentUser();
  sqlite3* catalogue = db_.Catalogue();
  TreeMenuFacts f;
  f.hasChildren = tree.GetChild(item) != ui::kNoItem;
  f.expanded = tree.IsExpanded(item);
  f.kind = ItemNodeKind(item) % kNodeSystemSettings;
  if (ItemNodeKind(item) >= kNodeSystemSettings) f.kind = -1;
  // Counted through the working-copy connection, which has SysDB attached; any row there turns the
  // flag on.
  f.catalogueHasTemplates = configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM SysDB.SysTemplates", kTrace + 1) != 0;

  const CString systemName = ItemSystemName(item);
  const int systemId = configdb::GetSystemId(user, systemName);
  f.radio = configdb::GetSystemTypeId(user, systemId) == configdb::kSystemTypeRadio;
  const CString bus = configdb::SqlQueryText(user, "SELECT BusType FROM TempSystems WHERE SystemID = " +
                                                       IntToStr(systemId), kTrace + 2);
  // The root item has no system, so its empty bus leaves the last known bus type in place rather
  // than clearing it.
  if (!bus.IsEmpty()) currentBusType_ = bus;
  // Any item below the root resets the mapping's I/O filter to the bus just read.
  if (item != tree.GetRoot()) mapping_->ResetIoFilterForBus();
  f.elgal = bus.EqualsNoCase("ELGAL");
  // Exact, case-sensitive comparisons, unlike the ELGAL test above; "Parallel" is a case-sensitive
  // substring test.
  f.proOr64 = bus == "IVC PRO" || bus == "IVC 64";
  f.parallel = bus.Find("Parallel") >= 0;
  if (f.kind == 1) {
    // A parallel controller plays nothing back: what the working copy holds is switched off.
    if (f.parallel && mappingCommands_->IsPlaybackEnabled(systemId)) mappingCommands_->PlaybackSupport();
    // Read after the switch-off above, so a parallel system always reports playback off here.
    f.playbackOn = mappingCommands_->IsPlaybackEnabled(systemId);
  }

  const CString label = tree.GetItemText(item);
  const ItemPath path = PathOf(item);
  if (f.kind >= 2 && path.size() > 2) {
    // path[2] is the label at unit depth, so the host test looks at the unit an item sits under,
    // whatever its kind.
    f.hostItem = configdb::IsHostTreeItem(path[2]);
    const int unitId = ItemUnitId(item);
    f.baseUnit = IsBaseUnit(user, unitId);
    f.templateUnit = IsTemplateUnit(user, unitId);
    f.description = configdb::GetUnitDescription(user, unitId);
    f.ordinaryUnits = CountSystemUnits(user, systemId);
    if (f.kind == 2) {
      // The platform is the type of the unit's card 1 (UnitPlatformType); an empty result means
      // the unit has no card 1.
      const CString platform = UnitPlatformType(item);
      f.hasPlatform = !platform.IsEmpty();
      f.expansionCards = CountUnitCards(item);
      f.platformMaxCards = PlatformMaxCards(catalogue, platform);
    }
    if (f.kind == 3) {
      f.cardRest = ParseCardLabel(label).rest;
      f.virtualIO = VirtualIOSupport(user, catalogue, unitId, label) != 0;
      f.script = ScriptSupport(user, catalogue, unitId, label) != 0;
      f.serArray = SerArraySupport(catalogue, label) != 0;
    }
    if (f.kind == 4) f.physicalIO = IsPhysicalIO(user, catalogue, ItemIOId(item));
  }
  return f;
}

// A right-click on an item selects it and syncs the systems combo before the menu is built; a
// click on empty space uses the current selection. With no item at all the facts stay default and
// the kind is -1. The list rebuild is requested even when the menu is dismissed.
void IoConfigDlg::OnTreeRightClick(ui::Notify& n) {
  ui::TreeCtrl tree = Tree(kSystemTree);
  const ui::TreeItem hit = n.treeItem;
  ui::TreeItem item = hit;
  if (hit != ui::kNoItem) {
    tree.Select(hit);
    SyncSystemSelection();
  } else {
    item = tree.GetSelected();
  }
  TreeMenuFacts facts = item != ui::kNoItem ? GatherMenuFacts(item) : TreeMenuFacts{};
  if (item == ui::kNoItem) facts.kind = -1;
  facts.itemHit = hit != ui::kNoItem;
  facts.rootExpanded = tree.IsExpanded(tree.GetRoot());
  const TreeMenuChanges changes = ApplyTreeMenu(menu_, facts);
  const int chosen = TrackPopupMenu(menu_, n.point, false);
  // The chosen item was shown, so it keeps its text through the restore;
  // the command is read from the restored popup, as it is afterwards.
  RestoreTreeMenu(menu_, changes);
  if (chosen != 0) DispatchMenuCommand(chosen);
  mapping_->RequestListRebuild();
  n.result = 0;
}

// `n.result` is set first so every early return below reports the click as handled. A
// right-clicked row that is not selected is added to the selection, not put in its place.
// `listSystem_` ends as the name of the last named selected row.
void IoConfigDlg::OnSystemListRightClick(ui::Notify& n) {
  n.result = 0;
  if (picker_) return;
  ui::ReportCtrl list = Report(kSystemsList);
  if (n.item >= 0 && !list.IsSelected(n.item)) list.SetSelected(n.item, true);
  // No menu until the address list is finished and the window is in browse mode, the Edit button
  // reading "Edit".
  if (builder_.State() < configdb::kAddressListFinished) return;
  if (GetItemText(kEditButton) != "Edit") return;
  bool anyNamed = false;
  const std::vector<int> selected = list.GetSelectedRows();
  for (int row : selected) {
    const CString name = list.GetItemText(row, 1);
    if (!name.IsEmpty()) {
      listSystem_ = name;
      anyNamed = true;
    }
  }
  ApplyListMenu(menu_, anyNamed, static_cast<int>(selected.size()));
  const int chosen = TrackPopupMenu(menu_, n.point, false);
  RestoreListMenu(menu_);
  if (chosen != 0) DispatchMenuCommand(chosen);
}

// Enter arrives as IDOK and is always consumed. A menu id is dispatched here only when no control
// of the dialog has it, so a button sharing an id goes on to the base class.
bool IoConfigDlg::OnCommand(int id, int code) {
  if (code == ui::BN_CLICKED && id == ui::IDOK) {
    // Enter: never closes the window.
    if (Item(kSystemTree).HasFocus()) OnTreeEnter();
    UpdateWindow();
    return true;
  }
  if (code == ui::BN_CLICKED && menu_.Find(id) != nullptr && !HasControl(id)) {
    DispatchMenuCommand(id);
    UpdateWindow();
    return true;
  }
  return Dialog::OnCommand(id, code);
}

// One id stands for several commands: ApplyTreeMenu and ApplyListMenu relabel the same items by
// node kind, so the upper-cased text picks the action. Every known id returns true even when no
// text matched; only unknown ids return false.
bool IoConfigDlg::DispatchMenuCommand(int id) {
  const CString text = Upper(menu_.TextOf(id));
  ui::TreeCtrl tree = Tree(kSystemTree);
  sqlite3* user = db_.CurrentUser();
  const ui::TreeItem selected = tree.GetSelected();
  switch (id) {
    case kCmdNew:
      if (text == "NEW SYSTEM") OnNewSystem();
      if (text == "NEW UNIT") AddUnit(0);
      if (text == "NEW PLATFORM") structure_->NewPlatform();
      if (text == "NEW CARD") structure_->NewCard();
      // "NEW VIRTUAL IO" is offered and gated; choosing it adds nothing.
      if (text == "CONFIGURE HOST") launch_->ConfigureHost();
      if (text == "RADIO COMPLIANCE") EditRadioCompliance();
      return true;
    case kCmdNewScript:
      if (text == "IMPORT SYSTEM") import_->ImportSystem(CString(), CString());
      if (text == "PLAYBACK SUPPORT") mappingCommands_->PlaybackSupport();
      if (text == "UNIT SETUP") EditUnitSetup();
      if (text == "MOVE CARD") structure_->MoveCard();
      if (text == "NEW SCRIPT") structure_->NewScript();
      return true;
    case kCmdSerArray:
      if (text == "COPY SYSTEM") launch_->CopySystem();
      if (text == "COPY UNIT") launch_->CopyUnits();
      if (text == "NEW SERIAL ARRAY") structure_->NewSerialArray();
      return true;
    case kCmdNewIO:
      if (text == "EDIT SYSTEM") OnEditOrManifest();
      if (text == "RENAME UNIT") OnRenameUnit();
      if (text == "CONFIG IO") OnConfigIO();
      if (text == "CONFIG ELGAL CARDS") {
        mappingCommands_->ConfigElgalCards(configdb::GetSystemId(user, ItemSystemName(selected)));
      }
      return true;
    case kCmdEdit:
      if (text == "EDIT NAME && CONTROLLER") OnEditSystem();
      if (text == "REPLACE ESN") structure_->ReplaceEsn();
      if (text == "CHANGE CARD") structure_->ChangeCard();
      if (text == "EDIT IO") OnConfigIO();
      return true;
    case kCmdDelete:
      // A prefix test, so every label that starts with "DELETE SYSTEM" reaches the same call.
      if (text.StartsWith("DELETE SYSTEM")) DeleteSystems(CString(), false);
      if (text == "DELETE UNIT") OnDeleteUnit();
      if (text == "DELETE PLATFORM") structure_->DeletePlatform();
      if (text == "DELETE CARD") structure_->DeleteCard();
      if (text == "DELETE IO") structure_->DeleteIO(ItemIOId(selected));
      if (text == "CONVERT MAPPING TO MODBUS") {
        CString name;
        int row = -1;
        // In edit mode (result 0) the tree's system is converted. Otherwise the last selected list
        // row's name is used, which is empty when no row is selected.
        if (GetSelectedSystemRow(name, row) == 0) name = ItemSystemName(selected);
        mappingCommands_->ConvertMappingToModbus(configdb::GetSystemId(user, name), "MODBUS");
      }
      return true;
    case kCmdExpand:
      // "EXPAND ALL" opens the whole tree from the root. Any other text of this id toggles the
      // selected item: collapse if open, otherwise expand its subtree.
      if (text == "EXPAND ALL") {
        ExpandSubtree(tree.GetRoot());
      } else if (selected != ui::kNoItem) {
        ToggleOrExpand(selected);
      }
      return true;
    case kCmdGoto:
      // In the route view this id changes a unit's parent; elsewhere it switches to the system
      // tab.
      if (CurrentView() == EditorView::kRoute) {
        routeUnits_->ChangeParent();
      } else {
        Tab(kViewTabs).SetCurSel(tabs_.system);
        SwitchView();
      }
      return true;
    case kCmdClearMap: {
      CString name;
      int row = -1;
      // Only in edit mode is the tree's system passed; in browse mode ClearMap receives an empty
      // name.
      mappingCommands_->ClearMap(GetSelectedSystemRow(name, row) == 0 ? ItemSystemName(selected) : CString());
      return true;
    }
    case kCmdChangePlatform:
      structure_->ChangePlatform();
      return true;
    case kCmdChangeFirmware:
      structure_->ChangeFirmware();
      return true;
    case kCmdPartlyDefined:
      // In browse mode this id requests activation and saves; in edit mode it adds a partly
      // defined unit.
      if (GetItemText(kEditButton) == "Edit") {
        activateRequested_ = true;
        OnSave();
      } else {
        AddPartlyDefinedUnit();
      }
      return true;
    case kCmdNewUnit:
      AddUnit(0);
      return true;
    case kCmdManageTemplates:
      mappingCommands_->ManageTemplates();
      return true;
    case kCmdImportTemplates:
      mappingCommands_->ImportTemplates();
      return true;
    default:
      return false;
  }
}

// Collapsing closes only this item, but expanding opens every descendant that has children.
void IoConfigDlg::ToggleOrExpand(ui::TreeItem item) {
  ui::TreeCtrl tree = Tree(kSystemTree);
  if (tree.IsExpanded(item)) {
    tree.Expand(item, false);
  } else {
    ExpandSubtree(item);
  }
}

// Cards and I/Os (depth 3 and deeper) open the I/O configuration. Shallower items toggle only
// themselves, not their subtree.
void IoConfigDlg::OnTreeEnter() {
  ui::TreeCtrl tree = Tree(kSystemTree);
  const ui::TreeItem selected = tree.GetSelected();
  if (selected == ui::kNoItem) return;
  if (ItemDepth(selected) >= 3) {
    OnConfigIO();
  } else {
    tree.Expand(selected, !tree.IsExpanded(selected));
  }
}

// `settings` is the kind rounded down to a multiple of kNodeSystemSettings, and 0 for plain nodes.
// Only plain cards and I/Os open the I/O configuration. A host item opens the host configuration
// by its label, whatever its kind.
void IoConfigDlg::OnTreeDoubleClick() {
  ui::TreeCtrl tree = Tree(kSystemTree);
  const ui::TreeItem selected = tree.GetSelected();
  if (selected == ui::kNoItem) return;
  const int kind = ItemNodeKind(selected);
  const int settings = kind >= kNodeSystemSettings ? kind - kind % kNodeSystemSettings : 0;
  if (settings == 0 && (kind == 3 || kind == 4)) {
    OnConfigIO();
  } else if (settings == kNodeSystemSettings || configdb::IsHostTreeItem(tree.GetItemText(selected))) {
    launch_->ConfigureHost();
  } else if (settings == kNodeRadioSettings) {
    EditRadioCompliance();
  } else if (settings == kNodeUnitSettings) {
    EditUnitSetup();
  }
}

// A negative card id becomes 0, the same card id ReadIONodes uses, and nothing happens when no I/O
// of that unit and card exists. On a change the system's modify stamp is touched. An I/O item is
// relabelled only when its name changed, keeping its number and type; a card item gets its I/O
// children rebuilt. An unchanged run that wants a save only enables Save.
void IoConfigDlg::OnConfigIO() {
  ui::TreeCtrl tree = Tree(kSystemTree);
  const ui::TreeItem item = tree.GetSelected();
  sqlite3* user = db_.CurrentUser();
  IoConfigRequest request;
  request.catalogue = db_.Catalogue();
  request.user = user;
  request.unitId = ItemUnitId(item);
  request.cardId = ItemCardId(item);
  if (request.cardId < 0) request.cardId = 0;
  if (configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM TempIOs WHERE CardID = " + IntToStr(request.cardId) +
                                      " AND UnitID = " + IntToStr(request.unitId),
                            kTrace + 3) == 0) {
    return;
  }
  request.ioId = ItemIOId(item);
  request.headIoId = SerialArrayHeadIOId(user, request.ioId);
  const IoConfigOutcome outcome = ioConfig_->Run(request);
  if (outcome.changed) {
    configdb::TouchSystemModified(user, configdb::GetUnitSystemId(user, request.unitId));
    MarkEdited();
    if (ItemIONumber(item) != 0) {
      const IOLabelParts io = ParseIOLabel(tree.GetItemText(item));
      if (io.name != outcome.ioName) tree.SetItemText(item, FormatIOLabel(io.number, io.type, "", outcome.ioName).str());
    } else {
      AddIOItems(item);
    }
  } else if (outcome.wantsSave) {
    Item(kSaveButton).Enable(true);
  }
}

// Lists the catalogue's physical I/Os of the card's type, labelled without version or name. The
// version is the one given, or, for a type with a platform factory id, the platform version
// matching the unit's firmware, or else the card's stored version falling back to the latest
// catalogue version. The card's current children are replaced.
void IoConfigDlg::AddCatalogueIOItems(ui::TreeItem cardItem, const CString& version) {
  ui::TreeCtrl tree = Tree(kSystemTree);
  sqlite3* user = db_.CurrentUser();
  sqlite3* catalogue = db_.Catalogue();
  const CString type = ParseCardLabel(tree.GetItemText(cardItem)).type;
  CString wanted = version;
  if (wanted.IsEmpty()) {
    if (configdb::GetLatestPlatformFactoryId(catalogue, type)) {
      CString name, firmwareVersion;
      if (configdb::GetUnitFirmware(user, ItemUnitId(cardItem), name, firmwareVersion)) {
        wanted = configdb::GetPlatformVersionForFirmware(catalogue, name, firmwareVersion, type);
      }
    } else {
      wanted = configdb::GetCardVersion(user, ItemCardId(cardItem));
      if (wanted.IsEmpty()) wanted = configdb::GetLatestCatalogueVersion(catalogue, type);
    }
  }
  std::vector<ui::TreeNode> nodes;
  configdb::SqlRows rows(catalogue,
                         "SELECT IONumber, IOType, IOVersion FROM CardIO_View WHERE CardType = ? AND CardVersion = ? "
                         "AND PhysicalIO = 1",
                         kTrace + 4, {type, wanted});
  while (rows.Next()) {
    ui::TreeNode node;
    node.text = FormatIOLabel(rows.Int(0), rows.Text(1), "", "").str();
    node.image = 3;
    nodes.push_back(node);
  }
  tree.RebuildChildren(cardItem, nodes);
}

// -1 for any item not at unit depth; otherwise the child labels are counted by
// CountExpansionCards, which also fills `typeList` when given.
int IoConfigDlg::CountUnitCards(ui::TreeItem unitItem, CString* typeList) const {
  if (ItemDepth(unitItem) != 2) return -1;
  ui::TreeCtrl tree = Tree(kSystemTree);
  std::vector<CString> labels;
  for (ui::TreeItem child = tree.GetChild(unitItem); child != ui::kNoItem; child = tree.GetNextSibling(child)) {
    labels.push_back(tree.GetItemText(child));
  }
  return CountExpansionCards(labels, typeList);
}

int IoConfigDlg::ItemCardNumber(ui::TreeItem cardItem) const {
  return CardNumberOfId(db_.CurrentUser(), ItemCardId(cardItem));
}

// Climbs to the unit item, then returns the first word of the first child label whose text after "
// Card " trims to "1". Example: "X10 Card 1" has " Card " at 3, Mid(9) is "1", the first blank is
// at 3, so "X10". Items above unit depth give "".
CString IoConfigDlg::UnitPlatformType(ui::TreeItem item) const {
  ui::TreeCtrl tree = Tree(kSystemTree);
  int depth = ItemDepth(item);
  if (depth < 2) return CString();
  ui::TreeItem unit = item;
  for (; depth > 2; --depth) unit = tree.GetParent(unit);
  for (ui::TreeItem child = tree.GetChild(unit); child != ui::kNoItem; child = tree.GetNextSibling(child)) {
    const CString label = tree.GetItemText(child);
    const int card = label.Find(" Card ");
    if (card < 0) continue;
    CString rest = label.Mid(card + 6);
    rest.Trim();
    if (rest == "1") {
      const int blank = label.Find(' ');
      return blank >= 0 ? label.Left(blank) : label;
    }
  }
  return CString();
}

}  // namespace ioconfig
