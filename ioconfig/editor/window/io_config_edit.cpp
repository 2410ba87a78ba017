// Opening a system for editing (its copy into the editing database, its
// tree and tabs), the output of the current view, the copy back into the
// user database, and the two settings commands of the tree.
#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/utilities/file_utils.h"
#include "ioconfig/addressing/buses/byte_show.h"
#include "ioconfig/addressing/connections.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/window/system_records.h"
#include "ioconfig/jobs/child_exchange.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// Base of the trace codes passed to SqlExec; the three transaction statements in ShowEditingView
// use kTrace + 1 to + 3, so each one can be told apart in the trace.
constexpr unsigned kTrace = 11140;
// The manifest of the Mapping Edit tab lists this many rows at most.
constexpr int kManifestLimit = 2560;

}  // namespace

// The button's caption selects its job. While it reads "Edit", it opens the system named in column
// 1 of the selected list row for editing. With any other caption, such as the "Manifest" set by
// ShowEditingView, it writes the current view's output. Either way the merge button is hidden and
// the route tree is rebuilt.
void IoConfigDlg::OnEditOrManifest() {
  if (GetItemText(kEditButton) != "Edit") {
    WriteViewOutput();
  } else {
    ui::WaitCursor busy;
    ui::ReportCtrl list = Report(kSystemsList);
    // When the child database is already in use, the system open there is reopened instead of the
    // list selection, and no import runs.
    const bool editing = db_.UsingChild();
    CString name;
    if (editing) {
      name = currentSystem_;
    } else {
      const int row = ui::GetFirstSelectedItem(list);
      if (row >= 0) name = list.GetItemText(row, 1);
    }
    // With no selection or an empty name, it returns before any member is changed.
    if (name.IsEmpty()) return;
    listTopIndex_ = list.GetTopIndex();
    currentSystem_ = name;
    // Redraw stays off until ShowEditingView empties the list and turns it back on, so a failed
    // import must restore it here or the list stays frozen.
    list.SetRedraw(false);
    if (!editing && !ImportParent2Child(name)) {
      list.SetRedraw(true);
      return;
    }
    ShowEditingView();
  }
  Item(kMergeButton).Show(false);
  route_->RequestTreeRebuild();
}

// Builds the editing view for currentSystem_, which must already be in the current user database.
// It reads the system's mapping record and bus type and fills the tree. It then swaps the systems
// list for the tree and tabs, and turns the Edit button into a hidden "Manifest" button.
void IoConfigDlg::ShowEditingView() {
  const CString& name = currentSystem_;
  SetCurrentMappingSystem(name);
  listSystem_ = name;
  currentBusType_ = mappingSystem_.busType;
  // 1 is the default; only MODBUS systems read their own byte-range setting.
  showByteRanges_ = 1;
  if (currentBusType_ == "MODBUS") {
    showByteRanges_ = GetShowByte(ioconfig::Connections{db_.Catalogue(), db_.CurrentUser(), db_.CurrentScratch()},
                                  mappingSystem_.systemId);
  }
  UpdateTitle(mappingSystem_.systemId);

  sqlite3* user = db_.CurrentUser();
  // For ELGAL the tree is filled without a transaction. For any other bus the fill is one
  // transaction, and a COMMIT returning nonzero is followed by a ROLLBACK.
  const bool elgal = currentBusType_.EqualsNoCase("ELGAL");
  if (!elgal) configdb::SqlExec(user, "BEGIN TRANSACTION", kTrace + 1);
  FillSystemTree(currentSystem_, true);
  route_->FillOptimiseCombo();
  if (!elgal && configdb::SqlExec(user, "COMMIT TRANSACTION", kTrace + 2) != 0) {
    configdb::SqlExec(user, "ROLLBACK TRANSACTION", kTrace + 3);
  }

  ui::ReportCtrl list = Report(kSystemsList);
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
  // Save starts disabled; a confirmed edit such as EditRadioCompliance or EditUnitSetup enables
  // it.
  Item(kSaveButton).Enable(false);
  Item(kEditButton).Show(false);
  SetItemText(kEditButton, "Manifest");
  for (int id : {kHostSystemName, kHostSystemVersion, kHostSystemHeading}) Item(id).Show(false);
  CheckRadio(kNormalMapMode, 0);
  LayoutControls();

  const int systemId = mappingSystem_.systemId;
  // A radio-type system without a base unit offers to add one, and AddUnit(1) runs only on Yes.
  if (configdb::GetSystemTypeId(user, systemId) == configdb::kSystemTypeRadio &&
      !configdb::SystemHasBaseUnit(user, systemId) &&
      ui::MessageBox("There is no Base in this system, do you want to add it now?", "Add base",
                     platform::kMbYesNo | platform::kMbIconQuestion, this) == ui::IDYES) {
    AddUnit(1);
  }
  mapping_->SortMappingView();
}

// The output of the view: the configuration files and route file of the
// System tab's system, the manifest (or Elgal texts) of Mapping Edit, the
// route file elsewhere.
void IoConfigDlg::WriteViewOutput() {
  const EditorView view = CurrentView();
  if (view == EditorView::kSystem) {
    const CString name = EditTargetSystemName();
    const CString folder = files_->GenerateSystemFiles(name);
    route_->ExportRouteFile(name, folder, CString());
    configdb::ReplaceWithTempFolder(folder);
  } else if (view == EditorView::kMappingEdit) {
    if (currentBusType_.EqualsNoCase("ELGAL")) {
      ui::ComboCtrl systems = Combo(kSystemsCombo);
      const int selected = systems.GetCurSel();
      // Passes the selected systems-combo text, or an empty name when GetCurSel reports no
      // selection (below 0).
      import_->ExportElgalConfigText(selected >= 0 ? CString(systems.GetItemText(selected)) : CString());
    } else {
      files_->WriteManifest(currentBusType_, kManifestLimit);
    }
  } else {
    route_->ExportRouteFile(CString(), CString(), CString());
  }
}

// Parks the system in the parent databases, then switches to the child ones. If the child already
// holds it by name and id, it returns true with no job. Otherwise the load job must end with
// kExchangeDone, the child in use and the system found there. Any other outcome restores
// auto-renamed systems in the parent and reports the failure.
bool IoConfigDlg::ImportParent2Child(const CString& name) {
  configdb::TraceLabelInt("ImportParent2Child", 0);
  db_.UseParentDatabases();
  ParkSystemInParent(db_, name);
  db_.UseChildDatabases();
  if (db_.childSystem == name && db_.CurrentUser() != nullptr && configdb::GetSystemId(db_.CurrentUser(), name) != 0) {
    // The editing copy holds the system already.
    return true;
  }
  JobSpec spec = SpecOfJob(kJobImport);
  spec.title = "Loading System";
  spec.status = "Importing from main DB...";
  // Starts as a failure value, so a worker that never sets it counts as failed.
  int result = kExchangeNoChild;
  const ExchangeContext context = MakeExchangeContext(&jobs_);
  // The lambda captures locals by reference, and result is read as soon as Run returns.
  jobs_.Run(spec, [&context, &name, &result] { RunLoadIntoChildWorker(context, name, result); });
  configdb::TraceLabelInt("ImportP2CRet", result);
  if (result == kExchangeDone && db_.UsingChild() && configdb::GetSystemId(db_.CurrentUser(), name) != 0) return true;

  // The system stays in the user database, under its own name.
  db_.UseParentDatabases();
  RestoreAutoRenamedSystems(true);
  ui::MessageBox("The system " + name.str() + " could not be opened for editing. Nothing was changed.",
                 "Edit failed", platform::kMbOk | platform::kMbIconError, this);
  return false;
}

bool IoConfigDlg::ImportChild2Parent(const CString& name) {
  configdb::TraceLabelInt("ImportChild2Parent", 0);
  // The running job's runner is used only while a job runs, otherwise null; true only for
  // kExchangeDone.
  return CopyEditedSystemBack(MakeExchangeContext(jobs_.Running() ? &jobs_ : nullptr), name) == kExchangeDone;
}

// Besides the database set, builder and runner, it gives two callbacks into this dialog. One
// restores auto-renamed systems in temp; the other saves the working copy under kNoExportName and
// reports whether it was saved.
ExchangeContext IoConfigDlg::MakeExchangeContext(JobRunner* runner) {
  ExchangeContext context;
  context.set = &db_;
  context.builder = &builder_;
  context.runner = runner;
  context.restoreAutoRenamedSystems = [this] { RestoreAutoRenamedSystems(true); };
  context.saveParent = [this] { return SaveWorkingCopy(kNoExportName).result == SaveResult::kSaved; };
  return context;
}

// Every call ends the job with IDOK; only kind 1 re-enables Load (left hidden) and Edit and
// refreshes the list.
void IoConfigDlg::OnImportDone(std::uintptr_t kind) {
  jobs_.EndJob(ui::IDOK);
  if (kind == 1) {
    Item(kLoadButton).Enable(true);
    Item(kLoadButton).Show(false);
    Item(kEditButton).Enable(true);
    RefreshSystemsList(false);
  }
}

void IoConfigDlg::EditRadioCompliance() {
  // The system is named by the tree's selected item and its id looked up in the user database;
  // only a confirmed edit enables Save and touches its modified stamp.
  const CString name = ItemSystemName(Tree(kSystemTree).GetSelected());
  const int systemId = configdb::GetSystemId(db_.CurrentUser(), name);
  if (settings_->EditRadioCompliance(systemId, db_.CurrentUser(), db_.Catalogue())) {
    Item(kSaveButton).Enable(true);
    configdb::TouchSystemModified(db_.CurrentUser(), systemId);
  }
}

void IoConfigDlg::EditUnitSetup() {
  // The stamp touched belongs to the system that owns the selected unit, looked up from the unit
  // id.
  const int unitId = ItemUnitId(Tree(kSystemTree).GetSelected());
  if (settings_->EditUnitSetup(unitId, db_.CurrentScratch(), db_.CurrentUser(), db_.Catalogue())) {
    configdb::TouchSystemModified(db_.CurrentUser(), configdb::GetUnitSystemId(db_.CurrentUser(), unitId));
    Item(kSaveButton).Enable(true);
  }
}

}  // namespace ioconfig
