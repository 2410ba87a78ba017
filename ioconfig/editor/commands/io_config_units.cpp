// The unit commands of the tree: New Unit (and the missing base of a radio
// system), Delete Unit, Rename Unit with the two-wire id, and Add Partly
// Defined Unit. The working copy changes first; the system's item is then
// rebuilt from it, so the tree never shows a unit that a rollback took away.
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/commands/new_system_dlg.h"
#include "ioconfig/editor/commands/structure_edits.h"
#include "ioconfig/editor/tree/tree_labels.h"
#include "ioconfig/editor/commands/unit_rules.h"
#include "ioconfig/jobs/unit_names.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// Base of the per-statement trace numbers, kTrace + 1 to kTrace + 3, used in this file.
constexpr unsigned kTrace = 41370;

using configdb::IntToStr;

CString Trimmed(CString text) { return text.Trim(); }

// An OK-only warning box owned by the given dialog.
void Warn(ui::Dialog* owner, const std::string& text, const std::string& caption) {
  ui::MessageBox(text, caption, platform::kMbOk | platform::kMbIconWarning, owner);
}

}  // namespace

// The editing view holds one system as the first child of the tree root, so its name is read from
// there and not from the selection.
CString IoConfigDlg::TreeSystemOfEditingView() const {
  ui::TreeCtrl tree = Tree(kSystemTree);
  return ItemSystemName(tree.GetChild(tree.GetRoot()));
}

// The dialog opens with the platform and firmware last chosen. The two-wire id goes into spec only
// for a two-wire system and only when ParseTwoWireId accepts the text; otherwise spec.w2sId keeps
// its value. False means the dialog was cancelled or the name or ESN came back blank, and spec may
// be partly filled even then.
bool IoConfigDlg::AskForUnit(NewSystemMode mode, int systemId, NewUnitSpec& spec) {
  sqlite3* user = db_.CurrentUser();
  NewSystemDlg dlg(this);
  dlg.mode = mode;
  dlg.systemId = systemId;
  dlg.user = user;
  dlg.catalogue = db_.Catalogue();
  dlg.platformChoice = lastPlatformChoice_;
  dlg.firmwareChoice = lastFirmwareChoice_;
  dlg.aliasDialog = aliasDialog_.get();
  if (dlg.DoModal() != ui::IDOK) return false;
  spec.systemId = systemId;
  spec.name = Trimmed(dlg.name);
  spec.esn = Trimmed(dlg.esn);
  spec.unitType = dlg.cpu;
  spec.platformChoice = dlg.platformChoice;
  spec.firmwareChoice = dlg.firmwareChoice;
  int w2sId = 0;
  if (configdb::GetSystemTypeId(user, systemId) == configdb::kSystemTypeTwoWire && ParseTwoWireId(dlg.unitId, w2sId)) {
    spec.w2sId = w2sId;
  }
  return !spec.name.IsEmpty() && !spec.esn.IsEmpty();
}

// Returns true after warning about the first problem found, checked in this order: the same type
// and ESN in the system, then the name "Base" when the system already has a base (any case), then
// a name already used in the system.
bool IoConfigDlg::RefuseUnit(const NewUnitSpec& spec, bool baseTaken) {
  sqlite3* user = db_.CurrentUser();
  if (UnitExists(user, spec.unitType, spec.esn, spec.systemId)) {
    Warn(this, "Existing unit: type " + spec.unitType.str() + ", ESN: " + spec.esn.str(), "Existing unit");
  } else if (baseTaken && spec.name.EqualsNoCase("Base")) {
    Warn(this, "Invalid name, please enter again.", "Invalid name");
  } else if (FindUnitIdByName(user, spec.name, spec.systemId)) {
    Warn(this, "Existing name, please enter again.", "Existing name");
  } else {
    return false;
  }
  return true;
}

// Returns 1 when the system is at the unit limit, 2 when the route room is invalid, 3 when there
// is no free cycle left, and 4 for a radio system without a base. It returns 7, 5 and 6 for the
// identity checks, and otherwise zero or a negative pending cycle.
int IoConfigDlg::CheckAddUnit(int systemId, const CString& unitType, const CString& esn, const CString& name) {
  sqlite3* user = db_.CurrentUser();
  if (CountSystemUnits(user, systemId) >= kMaxOrdinaryUnits) return 1;
  const RouteRoom room = routeUnits_->LoadRouteRoom(systemId);
  // The route room reports its need negated; a need outside 0 to 32 marks the route table as
  // invalid. Example: room.result -6 gives needed 6.
  int needed = -room.result;
  if (needed < 0 || needed > 32) return 2;
  // With no unit slot free, the need becomes twice the current cycle. Example: cycle 5 gives
  // needed 10, while a cycle of 32 or more means the table is full.
  if (room.unitsFree == 0) {
    const int cycle = configdb::SqlQueryInt(user, "SELECT Cycle FROM TempRouteCycles WHERE SystemID = " +
                                                      IntToStr(systemId), kTrace + 1);
    if (cycle >= 32) return 3;
    needed = 2 * cycle;
  }
  // Example: needed 6 against a storedCycle of 6 gives 0. Against a storedCycle of 4 it gives -6,
  // a cycle still to be stored.
  const int pending = needed != room.storedCycle ? -needed : 0;
  const bool hasBase = configdb::SystemHasBaseUnit(user, systemId);
  if (configdb::GetSystemTypeId(user, systemId) == configdb::kSystemTypeRadio && !hasBase) return 4;
  // With an empty unit type the identity checks are skipped; AddUnit calls it that way to test
  // only the system and the route.
  if (!unitType.IsEmpty()) {
    if (UnitExists(user, unitType, esn, systemId)) return 7;
    if (hasBase && name.EqualsNoCase("Base")) return 5;
    if (FindUnitIdByName(user, name, systemId)) return 6;
  }
  return pending;
}

// kind 1 only adds the missing base of a radio system. Returns 0 when the unit was added and -1
// otherwise. Only codes 1 to 3 of CheckAddUnit stop a new unit here.
int IoConfigDlg::AddUnit(int kind) {
  const bool baseOnly = kind == 1;
  sqlite3* user = db_.CurrentUser();
  const CString systemName = TreeSystemOfEditingView();
  const int systemId = configdb::GetSystemId(user, systemName);
  const int systemType = configdb::GetSystemTypeId(user, systemId);
  if (!baseOnly) {
    const int check = CheckAddUnit(systemId, CString(), CString(), CString());
    const char* text = nullptr;
    const char* caption = nullptr;
    if (check == 1) {
      text = "Too many units in the system.";
      caption = "Too many units";
    } else if (check == 2) {
      text = "Route table is invalid and must be fixed before adding new units.";
      caption = "Route needs to be fixed";
    } else if (check == 3) {
      text = "No room for new unit in route table.  Please change route structure or delete units first.";
      caption = "Route table is full";
    }
    if (text != nullptr) {
      ui::MessageBox(text, caption, platform::kMbOk | platform::kMbIconError, this);
      return -1;
    }
  }
  // Read before any row is added; it decides the dialog mode, the "Base" name check and how
  // AddUnitRows treats the base.
  const bool hadBase = configdb::SystemHasBaseUnit(user, systemId);
  NewSystemMode mode = NewSystemMode::kNewUnit;
  // A radio system without a base adds the base directly when baseOnly, or when the user agrees.
  // Declining leaves the normal new-unit mode.
  if (systemType == configdb::kSystemTypeRadio && !hadBase) {
    if (baseOnly ||
        ui::MessageBox("There is no Base in this system, do you want to add it now?", "Add base",
                       platform::kMbYesNo | platform::kMbIconQuestion, this) == ui::IDYES) {
      mode = NewSystemMode::kNewBaseunit;
    }
  } else if (baseOnly) {
    // A base-only request for a system that is not a radio system, or that already has its base,
    // does nothing.
    return -1;
  }

  NewUnitSpec spec;
  if (!AskForUnit(mode, systemId, spec)) return -1;
  // The choices are remembered as soon as the dialog is accepted, even when RefuseUnit turns the
  // unit down afterwards.
  lastPlatformChoice_ = spec.platformChoice;
  lastFirmwareChoice_ = spec.firmwareChoice;
  if (RefuseUnit(spec, hadBase)) return -1;
  // The current bus type is refreshed from the editing view's system item before the rows are
  // written.
  UpdateCurrentBusType(Tree(kSystemTree).GetChild(Tree(kSystemTree).GetRoot()));
  const NewUnitResult result = AddUnitRows(user, db_.Catalogue(), spec, hadBase, *routeUnits_);
  // The item, the cleared route tree and the type counts are refreshed whatever AddUnitRows
  // returned.
  RebuildSystemItem(systemName);
  Tree(kRouteTree).DeleteAllItems();
  ShowUnitTypeCounts(systemId);
  if (result.errors != 0) return -1;
  MarkEdited();
  // The new unit in view.
  ui::TreeCtrl tree = Tree(kSystemTree);
  // Walks every system under the root for the one with this name, then its units for the new unit
  // id, and scrolls that unit into view.
  for (ui::TreeItem system = tree.GetChild(tree.GetRoot()); system != ui::kNoItem; system = tree.GetNextSibling(system)) {
    if (ItemSystemName(system) != systemName) continue;
    for (ui::TreeItem unit = tree.GetChild(system); unit != ui::kNoItem; unit = tree.GetNextSibling(unit)) {
      if (ItemUnitId(unit) == result.unitId) tree.EnsureVisible(unit);
    }
  }
  return 0;
}

void IoConfigDlg::OnDeleteUnit() {
  ui::TreeCtrl tree = Tree(kSystemTree);
  const ui::TreeItem item = tree.GetSelected();
  if (ui::MessageBox("Delete this unit and all cards in the unit?", "Delete unit",
                     platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, this) != ui::IDYES) {
    return;
  }
  sqlite3* user = db_.CurrentUser();
  const CString systemName = ItemSystemName(item);
  const int systemId = configdb::GetSystemId(user, systemName);
  const int unitId = ItemUnitId(item);
  // A non-positive id means the selected item is not a unit.
  if (unitId <= 0) return;
  if (IsBaseUnit(user, unitId)) {
    ui::MessageBox("This is the Base unit and it is essential to the system.\nBase cannot be deleted.", "Delete unit",
                   platform::kMbOk | platform::kMbIconInformation, this);
    return;
  }
  // A unit with child units needs a second confirmation, because its children move to its parent.
  if (routeUnits_->HasChildUnits(unitId) &&
      ui::MessageBox("This is a SAF unit. Deleting it will move all its children to this unit's parent.\nContinue?",
                     "Delete unit", platform::kMbYesNo | platform::kMbIconInformation | platform::kMbDefButton2,
                     this) != ui::IDYES) {
    return;
  }
  // The parent is looked up before the rows go, since DeleteUnitRows needs it to take over the
  // children.
  const int parentId = routeUnits_->ParentUnitId(unitId);
  Tree(kRouteTree).DeleteAllItems();
  const int errors = DeleteUnitRows(user, db_.Catalogue(), systemId, unitId, parentId);
  RebuildSystemItem(systemName);
  // The tree is rebuilt even on error. The unit counts as deleted, with the system touched and the
  // route tab rebuilt, only when no error came back.
  if (errors != 0) return;
  MarkEdited();
  configdb::TouchSystemModified(user, systemId);
  route_->RequestTreeRebuild();
  route_->RefreshRouteTab(true);
  ShowUnitTypeCounts(systemId);
}

void IoConfigDlg::OnRenameUnit() {
  ui::TreeCtrl tree = Tree(kSystemTree);
  const ui::TreeItem item = tree.GetSelected();
  sqlite3* user = db_.CurrentUser();
  const int unitId = ItemUnitId(item);
  if (unitId <= 0) return;
  const CString systemName = ItemSystemName(item);
  const int systemId = configdb::GetSystemId(user, systemName);
  const int systemType = configdb::GetSystemTypeId(user, systemId);
  CString current, esn, w2sId;
  {
    configdb::SqlRows rows(user, "SELECT ESN, Description, W2sID FROM TempBaseUnit WHERE UnitID = " + IntToStr(unitId),
                           kTrace + 2);
    if (rows.Next()) {
      esn = rows.Text(0);
      current = rows.Text(1);
      w2sId = rows.Text(2);
    }
  }
  // An empty ESN means no TempBaseUnit row was found for this unit, so the command ends.
  if (esn.IsEmpty()) return;

  CString answer;
  // The loop prompts again after each refusal and ends on an empty answer or an acceptable name.
  // The current name in a different case skips the duplicate check, since only the unit itself
  // could match it.
  for (;;) {
    answer = InputBox("Please enter the new name of this unit:", current);
    if (answer.IsEmpty()) break;
    if (answer.EqualsNoCase("Base")) {
      Warn(this, "Invalid unit name, please enter again.", "Invalid name");
      continue;
    }
    if (!answer.EqualsNoCase(current) && FindUnitIdByName(user, answer, systemId)) {
      Warn(this, "Existing unit name, please enter again.", "Existing name");
      continue;
    }
    break;
  }
  bool changed = false;
  // The rename counts only when the answer is not empty, the user confirms it and RenameUnitRow
  // returns 0; a failure at any step leaves changed false.
  if (!answer.IsEmpty() &&
      ui::MessageBox("Rename this unit from: " + current.str() + " to: " + answer.str(), "Rename unit",
                     platform::kMbYesNo | platform::kMbIconQuestion, this) == ui::IDYES &&
      RenameUnitRow(user, unitId, answer) == 0) {
    changed = true;
    route_->RequestTreeRebuild();
  }

  // For two-wire systems the W2sID question follows whether or not the rename happened or
  // succeeded.
  if (systemType == configdb::kSystemTypeTwoWire &&
      ui::MessageBox("The current W2sID is " + w2sId.str() + ", do you want change the ID?", "Change W2sID",
                     platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, this) == ui::IDYES) {
    const CString typed = InputBox("Please enter the new W2sID:", w2sId);
    int id = 0;
    if (typed.IsEmpty() || typed == w2sId) {
      // Nothing to change.
    } else if (!configdb::IsNumericText(typed, false) || !configdb::ParseIntStrict(typed, id)) {
      Warn(this, "This ID number should be numeric!", "ID is not numeric");
    } else if (!ParseTwoWireId(typed, id)) {
      // The ids a two-wire bus carries are those the new-unit dialog offers,
      // 1 to 255; 0 and 256 would collide with the host and the bus limit.
      Warn(this, "ID out of range!", "Out of range");
    } else if (configdb::SqlQueryInt(user, "SELECT COUNT(*) FROM TempBaseUnit WHERE SystemID = " + IntToStr(systemId) +
                                               " AND W2sID = " + IntToStr(id), kTrace + 3) != 0) {
      Warn(this, "This ID number is already existing!", "Existing ID number");
    } else if (ChangeUnitW2sId(user, unitId, id) == 0) {
      changed = true;
    }
  }
  if (changed) {
    // The system is found again from the unit id before it is marked modified.
    configdb::TouchSystemModified(user, configdb::GetUnitSystemId(user, unitId));
    MarkEdited();
  }
  // The system item is rebuilt even when nothing changed, so it always shows the working copy.
  RebuildSystemItem(systemName);
}

void IoConfigDlg::AddPartlyDefinedUnit() {
  sqlite3* user = db_.CurrentUser();
  const CString systemName = TreeSystemOfEditingView();
  const int systemId = configdb::GetSystemId(user, systemName);
  // Only the unit limit is checked here; the route room and base checks of CheckAddUnit do not
  // apply to a partly defined unit.
  if (CountSystemUnits(user, systemId) >= kMaxOrdinaryUnits) {
    ui::MessageBox("Too many units in the system.", "Too many units", platform::kMbOk | platform::kMbIconError, this);
    return;
  }
  // The platform and firmware chosen are not used, and not remembered.
  NewUnitSpec spec;
  // A partly defined unit is never the base, whether or not the system has one.
  if (!AskForUnit(NewSystemMode::kPartlyDefined, systemId, spec) || RefuseUnit(spec, true)) return;
  UpdateCurrentBusType(Tree(kSystemTree).GetChild(Tree(kSystemTree).GetRoot()));
  const NewUnitResult result = AddPartlyDefinedUnitRows(user, db_.Catalogue(), spec, *routeUnits_);
  RebuildSystemItem(systemName);
  Tree(kRouteTree).DeleteAllItems();
  ShowUnitTypeCounts(systemId);
  // The view is refreshed either way, but the edit is marked only when no error came back.
  if (result.errors == 0) MarkEdited();
}

}  // namespace ioconfig
