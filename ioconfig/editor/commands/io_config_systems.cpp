// The system commands of the context menu: New System, Edit Name &
// Controller and Delete System(s), on the systems list (saved at once) or in
// the editing view (left unsaved, Save on). Whatever happens, the tree shows
// the working copy afterwards.
#include "configdb/workingcopy/host_records.h"
#include "configdb/userdb/modbus_predef.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/byte_show.h"
#include "ioconfig/addressing/connections.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/commands/new_system_dlg.h"
#include "ioconfig/editor/commands/structure_edits.h"
#include "ioconfig/editor/window/system_records.h"
#include <algorithm>

#include "ui/interaction.h"

namespace ioconfig {
namespace {

// Base of the per-statement trace numbers, kTrace + 1 to kTrace + 8, that this file passes to the
// SQL helpers.
constexpr unsigned kTrace = 41080;

using configdb::IntToStr;

// Works on its own copy, so the dialog's field keeps the text as typed.
CString Trimmed(CString text) { return text.Trim(); }

}  // namespace

// Used after every working-copy change that is not saved at once: Save becomes available and Edit
// is blocked until then.
void IoConfigDlg::MarkEdited() {
  Item(kSaveButton).Enable(true);
  Item(kEditButton).Enable(false);
}

// The systems-list path: the change is written from the working copy immediately and the list
// reloaded to show it.
void IoConfigDlg::SaveAndRefreshList() {
  SaveWorkingCopy(CString());
  RefreshSystemsList(false);
}

// Looks only at TempSystems in the current user database; any matching row means the name is
// taken.
bool IoConfigDlg::SystemNameExists(const CString& name) const {
  configdb::SqlRows rows(db_.CurrentUser(), "SELECT SystemID FROM TempSystems WHERE SystemName = ?", kTrace + 1,
                         {name});
  return rows.Next();
}

void IoConfigDlg::OnNewSystem() {
  CString selectedName;
  int row = -1;
  // GetSelectedSystemRow gives 0 when the command comes from the editing tree, -1 when nothing is
  // selected, and otherwise the number of selected list rows. Every non-zero value here, -1
  // included, takes the save-at-once path below.
  const int selection = GetSelectedSystemRow(selectedName, row);
  sqlite3* user = db_.CurrentUser();
  NewSystemDlg dlg(this);
  dlg.mode = NewSystemMode::kNewSystem;
  dlg.systemId = 0;
  dlg.user = user;
  dlg.catalogue = db_.Catalogue();
  dlg.aliasMode = -1;
  dlg.aliasDialog = aliasDialog_.get();
  if (dlg.DoModal() != ui::IDOK) return;

  NewSystemSpec spec;
  spec.name = Trimmed(dlg.name);
  spec.esn = Trimmed(dlg.esn);
  // Name and ESN are both required after trimming; if either is blank, nothing is created and
  // nothing is refreshed.
  if (spec.name.IsEmpty() || spec.esn.IsEmpty()) return;
  spec.busType = dlg.controller;
  spec.systemType = dlg.systemType;
  spec.baseType = dlg.cpu;
  spec.platformChoice = dlg.platformChoice;
  spec.firmwareChoice = dlg.firmwareChoice;
  spec.aliasMode = dlg.aliasMode;
  // The callback lets CreateSystem map the fixed block parameters through mappingCommands_ for the
  // system id it creates, using the chosen alias mode.
  const NewSystemResult result =
      CreateSystem(user, db_.Catalogue(), spec, [this](int systemId, int aliasMode) {
        mappingCommands_->MapFixedBlockParams(systemId, aliasMode);
      });
  // On failure only the editing view's item is rebuilt; nothing is marked edited or saved.
  if (result.errors != 0) {
    if (selection == 0) RebuildSystemItem(spec.name);
    return;
  }
  listSystem_ = spec.name;
  if (selection == 0) {
    RebuildSystemItem(spec.name);
    MarkEdited();
  } else {
    SaveAndRefreshList();
  }
}

void IoConfigDlg::OnEditSystem() {
  CString oldName;
  int row = -1;
  const int selection = GetSelectedSystemRow(oldName, row);
  ui::TreeCtrl tree = Tree(kSystemTree);
  // In the editing view the system comes from the selected tree item, not from the list.
  if (selection == 0) oldName = ItemSystemName(tree.GetSelected());
  sqlite3* user = db_.CurrentUser();
  const int systemId = configdb::GetSystemId(user, oldName);
  if (systemId == 0) return;
  const CString oldBus = configdb::SqlQueryText(user, "SELECT BusType FROM TempSystems WHERE SystemID = " +
                                                          IntToStr(systemId), kTrace + 2);

  NewSystemDlg dlg(this);
  dlg.mode = NewSystemMode::kEditSystem;
  dlg.systemId = systemId;
  dlg.user = user;
  dlg.catalogue = db_.Catalogue();
  dlg.aliasDialog = aliasDialog_.get();
  // The byte-range display setting is kept per system in BYTE_SHOW of the scratch database, keyed
  // by SysID.
  dlg.byteMapping = configdb::SqlQueryInt(db_.CurrentScratch(), "SELECT ShowByte FROM BYTE_SHOW WHERE SysID = " +
                                                                    IntToStr(systemId), kTrace + 3);
  if (dlg.DoModal() != ui::IDOK) return;

  // The subquery reuses the existing row's ID for this SysID when there is one, so a repeated
  // store replaces that row by its key instead of adding another.
  auto storeByteShow = [&] {
    configdb::SqlExec(db_.CurrentScratch(),
                      "INSERT OR REPLACE INTO BYTE_SHOW (ID, SysID, ShowByte) VALUES ((SELECT ID FROM BYTE_SHOW WHERE "
                      "SysID=" + IntToStr(systemId) + "), " + IntToStr(systemId) + ", " + IntToStr(dlg.byteMapping) + ")",
                      kTrace + 4);
  };
  // For a MODBUS system the byte setting is stored before the name and bus checks. It is therefore
  // kept even when the rename below is refused or declined.
  if (oldBus.EqualsNoCase("MODBUS")) {
    const int before = showByteRanges_;
    showByteRanges_ = dlg.byteMapping;
    storeByteShow();
    // The combos are emptied and the address ranges refilled only when the setting really changed
    // and the Save button's text is not "Activate".
    if (dlg.byteMapping != before && GetItemText(kSaveButton) != "Activate") {
      Combo(kRangeCombo).ResetContent();
      Combo(kBusCombo).ResetContent();
      mapping_->FillAddressRangeCombo(oldName);
    }
  }
  const CString newName = Trimmed(dlg.name);
  const CString newBus = dlg.controller;
  if (newName.IsEmpty()) return;
  // An unchanged name skips the lookup, since the system's own row would always match it.
  if (newName != oldName && SystemNameExists(newName)) {
    ui::MessageBox("Existing system name: " + newName.str() + "!", "Existing system name",
                   platform::kMbOk | platform::kMbIconWarning, this);
    return;
  }
  const bool playback = mappingCommands_->IsPlaybackEnabled(systemId);
  // Declining here abandons everything after this point, including the MODBUS alias-mode step; the
  // byte setting stored above stays.
  if (playback && newBus != oldBus &&
      ui::MessageBox("Changing bustype will cause all playback settings to be lost. Continue?", "Change bus type",
                     platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, this) != ui::IDYES) {
    return;
  }

  bool changed = false;
  CString shownName = oldName;
  // The confirmation and the UPDATE are needed only when the name or the bus differs. With both
  // unchanged, the flow goes straight to the alias-mode step.
  if (newName != oldName || newBus != oldBus) {
    const std::string question = "Change system from:\n" + oldName.str() + "    " + oldBus.str() + "\nto:\n" +
                                 newName.str() + "    " + newBus.str() + "?";
    if (ui::MessageBox(question, "Change system name", platform::kMbYesNo | platform::kMbIconQuestion, this) ==
        ui::IDYES) {
      const int failed = configdb::SqlExec(
          user, "UPDATE TempSystems SET SystemName = ?, BusType = ? WHERE SystemID = " + IntToStr(systemId), kTrace + 5,
          {newName, newBus});
      // If the UPDATE fails, shownName stays the old name and changed stays false, so the tree and
      // title keep the old system.
      if (failed == 0) {
        shownName = newName;
        if (newBus != oldBus) {
          // With playback on, a new bus whose name contains "Parallel" also clears the Playback
          // flag. The playback settings are cleared for any new bus.
          if (playback) {
            if (newBus.Find("Parallel") >= 0) {
              configdb::SqlExec(user, "UPDATE TempSystems SET Playback = 0 WHERE SystemID = " + IntToStr(systemId),
                                kTrace + 6);
            }
            mappingCommands_->ClearSystemPlayback(systemId);
          }
          Combo(kBusCombo).ResetContent();
          Combo(kRangeCombo).ResetContent();
        }
        currentBusType_ = newBus;
        mapping_->ResetIoFilterForBus();
        // The host record is recreated for every confirmed, successful update, even one that only
        // renamed the system.
        configdb::CreateHostRecord(user, db_.Catalogue(), systemId, newBus, dlg.aliasMode, 1, CString());
        changed = true;
      }
    }
  }
  // The new bus counts only once the UPDATE has succeeded; a declined or failed change leaves the
  // old bus in force.
  const CString busNow = changed ? newBus : oldBus;
  if (busNow.EqualsNoCase("MODBUS")) {
    const int oldMode = configdb::SqlQueryInt(user, "SELECT PreDef FROM TempHost WHERE SystemID = " +
                                                        IntToStr(systemId), kTrace + 7);
    // Example: TempHost holds PreDef 0 and the dialog returns 1. The predefined MODBUS mode is
    // then applied, both combos are emptied, and the edit counts as a change.
    if (oldMode != dlg.aliasMode) {
      configdb::ApplyModbusPredefMode(user, systemId, dlg.aliasMode);
      Combo(kBusCombo).ResetContent();
      Combo(kRangeCombo).ResetContent();
      changed = true;
    }
    showByteRanges_ = dlg.byteMapping;
    storeByteShow();
  }
  // Runs for every accepted dialog that gets this far, whether or not anything changed.
  mappingCommands_->MapFixedBlockParams(systemId, dlg.aliasMode);
  if (changed) {
    configdb::TouchSystemModified(user, systemId);
    MarkEdited();
    listSystem_ = shownName;
    SetCurrentMappingSystem(shownName);
    RebuildOptionalTabs(systemId);
    // The child system is forgotten under its old name once it has been renamed, since that name
    // no longer matches.
    if (db_.childSystem == oldName && shownName != oldName) db_.childSystem.Empty();
  }
  // The editing view rebuilds the item under its current name in place of the old one and always
  // updates the title. The list path saves only when something changed.
  if (selection == 0) {
    RebuildSystemItem(shownName, oldName);
    if (currentSystem_ == oldName) currentSystem_ = shownName;
    UpdateTitle(systemId);
  } else if (changed) {
    SaveAndRefreshList();
  }
}

// Returns 0 when nothing is selected, -9 when the user declines, and otherwise the error count of
// DeleteSystemsByName, which is 0 on success. A given name skips the question and leaves selection
// at 0, so that call follows the tree path. keepView leaves both the tree and the list untouched.
int IoConfigDlg::DeleteSystems(const CString& name, bool keepView) {
  std::vector<CString> names;
  int selection = 0;
  if (name.IsEmpty()) {
    CString last;
    int row = -1;
    selection = GetSelectedSystemRow(last, row);
    // Example: three selected list rows give count 3 and the plural question; a tree selection (0)
    // counts as one system.
    const int count = selection == 0 ? 1 : selection;
    if (selection == -1) return 0;
    const bool several = count > 1;
    const std::string question = several ? "Delete these " + std::to_string(count) +
                                               " systems and all units in the systems?"
                                         : "Delete this system and all units in the system?";
    if (ui::MessageBox(question, several ? "Delete systems" : "Delete system",
                       platform::kMbYesNo | platform::kMbIconQuestion, this) != ui::IDYES) {
      return -9;
    }
    if (selection == 0) {
      names.push_back(ItemSystemName(Tree(kSystemTree).GetSelected()));
    } else {
      ui::ReportCtrl list = Report(kSystemsList);
      // Column 1 of the systems list holds the system name.
      for (int selected : list.GetSelectedRows()) names.push_back(list.GetItemText(selected, 1));
    }
  } else {
    names.push_back(name);
  }
  // Checked before the rows are deleted, while the names can still be compared with the child
  // system.
  const bool childDeleted = std::find(names.begin(), names.end(), db_.childSystem) != names.end();
  const int errors = DeleteSystemsByName(db_.CurrentUser(), db_.Catalogue(), names);
  if (errors == 0) {
    // The list rows kept in the scratch database are removed only for deletions made from the
    // systems list.
    if (selection != 0) {
      for (const CString& deleted : names) {
        configdb::SqlExec(db_.CurrentScratch(), "DELETE FROM LIST1 WHERE System = ?", kTrace + 8, {deleted});
      }
    }
    MarkEdited();
    if (childDeleted && !db_.childSystem.IsEmpty()) db_.childSystem.Empty();
  }
  if (!keepView) {
    if (selection != 0) {
      SaveAndRefreshList();
    } else {
      // In the editing view each deleted system's item is rebuilt from the working copy.
      for (const CString& deleted : names) RebuildSystemItem(deleted);
    }
  }
  return errors;
}

}  // namespace ioconfig
