// Opening a system from the systems list, taking a system (the picker's
// Import), and leaving: back to the systems list from a system, or closing
// with the launcher's results.
#include "configdb/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/temp_tables.h"
#include "ioconfig/addressing/byte_show.h"
#include "ioconfig/addressing/connections.h"
#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/editor/io_config_ids.h"
#include "ioconfig/editor/system_records.h"
#include "sysdef/automation.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 11110;

// Modes of the automatic sequences that leaving looks at.
constexpr int kStepUpdateDone = 4;
constexpr int kStepUpdateFailed = 6;

// The working-copy tables a discarded edit is rebuilt from, in this order.
constexpr const char* kWorkingTables[] = {
    "Systems",         "BaseUnit",      "Cards",          "IOs",          "IOParams",
    "RouteCycles",     "Host",          "RadioSetting",   "UnitSetting",  "ELGALCards",
    "ELGALMap",        "MODBUSMap",     "IVC_64Map",      "IVC_PROMap",   "IVC_MUXMap",
    "Parallel_ControllerMap", "MODBUSDirectMap", "ELGALDirectMap", "IVC_64DirectMap", "IVC_MUXDirectMap",
    "IVC_PRODirectMap", "Parallel_ControllerDirectMap", "DirectMap", "DirectMapping", "Automap",
    "Playback",        "Templates",     "TemplateParams"};

}  // namespace

void IoConfigDlg::RestoreAutoRenamedSystems(bool inTemp) {
  sqlite3* user = db_.CurrentUser();
  sqlite3* catalogue = db_.Catalogue();
  ioconfig::RestoreAutoRenamedSystems(user, inTemp,
                                      [user, catalogue](const CString& name) { DeleteSystemByName(user, catalogue, name); });
}

void IoConfigDlg::MarkActiveSystem(const CString& name) { ioconfig::MarkActiveSystem(db_.CurrentUser(), name); }

// The editing view of one system: its tree and the tabs. The system is
// edited in the working copy of the user database itself here; the copy
// into an editing database of its own, and the question about a missing
// base, come with the system commands.
void IoConfigDlg::OnEditOrManifest() {
  if (GetItemText(kEditButton) != "Edit") {
    // The view's output (configuration files, manifest, route file) comes
    // with the system definition and the route planner.
    Item(kMergeButton).Show(false);
    return;
  }
  ui::WaitCursor busy;
  ui::ReportCtrl list = Report(kSystemsList);
  CString name;
  if (db_.UsingChild()) {
    name = currentSystem_;
  } else {
    const int row = ui::GetFirstSelectedItem(list);
    if (row >= 0) name = list.GetItemText(row, 1);
  }
  if (name.IsEmpty()) return;
  listTopIndex_ = list.GetTopIndex();
  currentSystem_ = name;
  list.SetRedraw(false);

  SetCurrentMappingSystem(name);
  listSystem_ = name;
  currentBusType_ = mappingSystem_.busType;
  showByteRanges_ = 1;
  if (currentBusType_ == "MODBUS") {
    showByteRanges_ = GetShowByte(ioconfig::Connections{db_.Catalogue(), db_.CurrentUser(), db_.CurrentScratch()},
                                  mappingSystem_.systemId);
  }
  UpdateTitle(mappingSystem_.systemId);

  sqlite3* user = db_.CurrentUser();
  const bool elgal = currentBusType_.EqualsNoCase("ELGAL");
  if (!elgal) configdb::SqlExec(user, "BEGIN TRANSACTION", kTrace + 1);
  FillSystemTree(currentSystem_, true);
  route_->FillOptimiseCombo();
  if (!elgal && configdb::SqlExec(user, "COMMIT TRANSACTION", kTrace + 2) != 0) {
    configdb::SqlExec(user, "ROLLBACK TRANSACTION", kTrace + 3);
  }

  Item(kViewTabs).Show(true);
  Item(kTabPageFrame).Show(true);
  Item(kSystemTree).Show(true);
  Item(kSystemTree).Enable(true);
  Item(kSystemsList).Show(false);
  Tree(kRouteTree).DeleteAllItems();
  list.SetRowSource(nullptr);
  list.SetItemCount(0);
  list.DeleteAllColumns();
  list.SetRedraw(true);
  Item(kLoadButton).Show(false);
  SetItemText(kSaveButton, "Save");
  Item(kSaveButton).Show(true);
  Item(kSaveButton).Enable(false);
  Item(kEditButton).Show(false);
  SetItemText(kEditButton, "Manifest");
  for (int id : {kHostSystemName, kHostSystemVersion, kHostSystemHeading}) Item(id).Show(false);
  CheckRadio(kNormalMapMode, 0);
  LayoutControls();
}

void IoConfigDlg::OnSave() {
  if (GetItemText(kSaveButton) == "Activate" || activateRequested_ || picker_) {
    activateRequested_ = false;
    ui::ReportCtrl list = Report(kSystemsList);
    const std::vector<int> selected = list.GetSelectedRows();
    if (selected.size() != 1) return;
    if (picker_) {
      // The picker's Import: the chosen system goes back to the import.
      requestedName = list.GetItemText(selected[0], 1);
      OnCancel();
    }
    // Activating a system outside the picker is the export-and-save job.
  }
  // Saving the working copy is the save job.
}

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
      sqlite3* user = db_.CurrentUser();
      for (const char* table : kWorkingTables) {
        configdb::SqlExec(user, CString("DROP Table IF EXISTS Temp") + table, kTrace + 4);
      }
      configdb::CopyStepMarker = 1;
      for (const char* table : kWorkingTables) {
        if (CString(table) != "DirectMap") configdb::CopyTableToTemp(user, user, table, true);
      }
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
    // The archive check of the system to load comes with the system export.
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
