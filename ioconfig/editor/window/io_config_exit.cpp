// Leaving: back to the systems list from a system (saving or discarding its
// changes), or closing with the launcher's results.
#include "configdb/statements/nested_transaction.h"
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/workingcopy/temp_tables.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/window/system_records.h"
#include "sysdef/state/automation.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 11150;

// Modes of the automatic sequences that leaving looks at.
constexpr int kStepUpdateDone = 4;
constexpr int kStepUpdateFailed = 6;

// The working-copy tables a discarded edit is rebuilt from, in this order.
// W2SHost is among them: two-wire host settings the user discarded must not
// come back at the next opening of the system, nor be saved with it.
constexpr const char* kWorkingTables[] = {
    "Systems",         "BaseUnit",      "Cards",          "IOs",          "IOParams",
    "RouteCycles",     "Host",          "RadioSetting",   "UnitSetting",  "W2SHost",
    "ELGALCards",      "ELGALMap",      "MODBUSMap",      "IVC_64Map",    "IVC_PROMap",
    "IVC_MUXMap",      "Parallel_ControllerMap", "MODBUSDirectMap", "ELGALDirectMap", "IVC_64DirectMap",
    "IVC_MUXDirectMap", "IVC_PRODirectMap", "Parallel_ControllerDirectMap", "DirectMap", "DirectMapping",
    "Automap",         "Playback",      "Templates",      "TemplateParams"};

}  // namespace

void IoConfigDlg::RestoreAutoRenamedSystems(bool inTemp) {
  sqlite3* user = db_.CurrentUser();
  sqlite3* catalogue = db_.Catalogue();
  ioconfig::RestoreAutoRenamedSystems(user, inTemp,
                                      [user, catalogue](const CString& name) { DeleteSystemByName(user, catalogue, name); });
}

void IoConfigDlg::MarkActiveSystem(const CString& name) { ioconfig::MarkActiveSystem(db_.CurrentUser(), name); }

void IoConfigDlg::OnCancel() {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  if (automation.mode == sysdef::kAutoUpdateFiles && automation.step != kStepUpdateDone) automation.step = kStepUpdateFailed;
  if (db_.CurrentUser() == nullptr) {
    ShowAutoMapControls(false);
    db_.CloseAllDatabases();
    DeleteTempDbFiles(db_.programFolder);
    EndDialog(ui::IDCANCEL);
    return;
  }
  const CString saveCaption = GetItemText(kSaveButton);
  if (saveCaption == "Activate" || picker_) Item(kSaveButton).Enable(false);
  if (Item(kSaveButton).IsEnabled()) {
    const int answer = automation.mode == sysdef::kAutoLoadRouteTable
                           ? ui::IDYES
                           : ui::MessageBox("Changes have been made, save before exit?", "Save before exit?",
                                            platform::kMbYesNoCancel | platform::kMbIconQuestion, this);
    ui::WaitCursor busy;
    if (answer == ui::IDCANCEL) return;
    if (answer == ui::IDYES) {
      saveForExit_ = 1;
      OnSave();
    } else {
      DiscardWorkingCopy();
    }
  }
  addressColumnState_ = -1;
  ShowAutoMapControls(false);
  Item(kMergeButton).Show(false);
  Item(kMergeButton).Enable(false);
  for (int id : {kSummary, kSummary2, kListAllUnits, kRouteStatus}) Item(id).Show(false);
  builder_.Stop();

  if (saveCaption != "Activate" && !picker_ && automation.mode != sysdef::kAutoLoadRouteTable) {
    ReturnToSystemsList();
  } else {
    CloseDialog();
  }
  mapping_->RequestListRebuild();
}

// The working copy made again from the saved tables. All of it or none: a
// copy that fails leaves the working copy as it was (and is reported), never
// without a table.
void IoConfigDlg::DiscardWorkingCopy() {
  sqlite3* user = db_.CurrentUser();
  configdb::NestedTransaction discard(user, {kTrace + 5, kTrace + 6, kTrace + 7, kTrace + 8});
  int errors = 0;
  for (const char* table : kWorkingTables) {
    errors += configdb::SqlExec(user, CString("DROP Table IF EXISTS Temp") + table, kTrace + 4);
  }
  configdb::CopyStepMarker = 1;
  for (const char* table : kWorkingTables) {
    if (CString(table) == "DirectMap" || !configdb::TableExists(user, table)) continue;
    errors += configdb::CopyTableToTemp(user, user, table, true);
  }
  if (errors != 0) {
    discard.Rollback();
  } else {
    discard.Commit();
  }
}

void IoConfigDlg::ReturnToSystemsList() {
  SetItemText(kMergeButton, "Merge");
  if (saveForExit_ == 1) {
    // The save did not complete: the system stays open.
    saveForExit_ = 0;
    return;
  }
  RefreshSystemsList(false);
  Item(kLoadButton).Enable(true);
  Item(kLoadButton).Show(false);
  Item(kEditButton).Enable(true);
  Item(kMergeButton).Show(true);
}

void IoConfigDlg::CloseDialog() {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  // A picker only names its choice: nothing is loaded from, or marked in,
  // the file it reads.
  CString toLoad;
  bool load = false;
  if (!picker_ && automation.mode == sysdef::kAutoNone) {
    std::vector<std::vector<std::string>> rows;
    ReadSystemsListPage(db_.CurrentScratch(), orderClause_, 0, listRowCount_, &rows);
    for (const std::vector<std::string>& row : rows) {
      const CString name = row[1];
      const CString modStatus = row[5];
      if (modStatus.Find("Newer") < 0 && modStatus.Find("Older") < 0) continue;
      int answer;
      if (CString(row[3]).Find("Active") >= 0) {
        if (reloadRequested[0] && reloadRequested[1]) break;
        answer = ui::MessageBox("Tavix system " + name.str() + " has been modified.\nDo you want Corvane to re-load the "
                                "Tavix system:\n\n" + name.str() + "\n",
                                "Re-load Modified System?", platform::kMbYesNoCancel | platform::kMbIconQuestion, this);
      } else {
        answer = ui::MessageBox("Tavix system " + name.str() + " has been modified.\nDo you want Corvane to load the "
                                "Tavix system:\n\n" + name.str() + "\n",
                                "Load Modified System?", platform::kMbYesNoCancel | platform::kMbIconQuestion, this);
      }
      if (answer == ui::IDCANCEL) return;
      if (answer == ui::IDYES) {
        toLoad = name;
        load = true;
        break;
      }
    }
  } else if (!picker_) {
    if (automation.mode == sysdef::kAutoActivateHostSystem) automation.mode = sysdef::kAutoNone;
    if ((automation.flags & 0x8) != 0) {
      sysdef::ReloadMask() |= sysdef::kReloadActivated;
      toLoad = requestedName;
      load = true;
    }
  }
  if (load) {
    requestedName = toLoad;
    systemFound = true;
    reloadRequested = {true, true};
    requestedVersion = configdb::GetSystemModifyStamp(db_.CurrentUser(), toLoad);
    MarkActiveSystem(toLoad);
    if (!toLoad.IsEmpty()) {
      import_->EnsureTvzBackup(programFolder.IsEmpty() ? db_.programFolder : programFolder, toLoad, requestedVersion);
    }
  }
  ui::WaitCursor busy;
  HideTabControls();
  if (!picker_) {
    ShowBanner("Closing systems......");
    db_.CloseAllDatabases();
    DeleteTempDbFiles(programFolder.IsEmpty() ? db_.programFolder : programFolder);
  }
  EndDialog(ui::IDCANCEL);
}

}  // namespace ioconfig
