// The window's timers and its part in the automatic sequences the main
// program starts: once the address lists are ready the window goes on with
// the sequence the shared record names (re-exporting a system, replacing a
// unit, importing a fetched archive or a transcript, loading a route table)
// and closes itself when the sequence asks for it.
#include "configdb/lookups/record_lookups.h"
#include "ioconfig/addressing/ranges/range_tables.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/window/systems_list.h"
#include "sysdef/state/automation.h"
#include "ui/interaction.h"

namespace ioconfig {
namespace {

// Steps and flags of the sequences as this window reads them.
constexpr int kStepListsReady = 2;
constexpr int kStepSystemShown = 3;
constexpr int kStepUpdateStarted = 4;
constexpr int kStepUpdateFailed = 6;
constexpr int kStepRouteTablePending = 10;
constexpr unsigned kFlagCloseWhenDone = 0x1;
constexpr unsigned kFlagThenAutoUpdate = 0x4;
constexpr unsigned kFlagStepPending = 0x8;
constexpr unsigned kFlagKeepModeAndStep = 0x80;

}  // namespace

void IoConfigDlg::OnTimer(int id) {
  if (id != 0 && id == pollTimer_) {
    OnPollTimer();
  } else if (id != 0 && id == refreshTimer_) {
    KillTimer(refreshTimer_);
    refreshTimer_ = 0;
    mapping_->RefreshMappingPage();
  } else if (id != 0 && id == settleTimer_) {
    KillTimer(settleTimer_);
    settleTimer_ = 0;
  }
}

void IoConfigDlg::OnPollTimer() {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  if (builder_.State() >= configdb::kAddressListFinished) {
    Item(kBanner).Show(false);
    Item(kSaveButton).Enable(false);
    Item(kEditButton).Enable(false);
    Item(kLoadButton).Show(false);
    if (GetItemText(kSaveButton) == "Activate") Item(kSaveButton).Enable(true);
    if (!rangeTablesFilled_ && db_.CurrentScratch() != nullptr) {
      FillRangeTables(db_.CurrentScratch());
      rangeTablesFilled_ = true;
    }
    if (automation.mode == sysdef::kAutoUpdateFiles && automation.step == 1) {
      // The poll timer keeps running: the next steps follow on its ticks.
      automation.step = kStepListsReady;
      Report(kSystemsList).SetFocus();
      if (!systemFound) {
        automation.step = kStepUpdateFailed;
        ui::MessageBox("Couldn't find specified tavix system in the database.", "Error",
                       platform::kMbOk | platform::kMbIconWarning, this);
        OnCancel();
        return;
      }
      ShowRequestedSystem();
    } else if (automation.mode == sysdef::kAutoReplaceUnit && (automation.step == 0 || automation.step == 1)) {
      if (automation.step == 1) ShowAutoReplaceStep();
    } else {
      Item(kEditButton).Enable(true);
      KillTimer(pollTimer_);
      pollTimer_ = 0;
      settleTimer_ = StartTimerFrom(kSettleTimerAsk, kSettlePeriodMs, kTimerIdStep);
      if (automation.mode == sysdef::kAutoImportTranscript || automation.mode == sysdef::kAutoAddRadioUnit) {
        if (!automation.text.empty()) {
          if (automation.step == kStepRouteTablePending) automation.mode = sysdef::kAutoLoadRouteTable;
          import_->ImportSystem(CString(automation.text), CString());
          if (automation.mode == sysdef::kAutoLoadRouteTable) {
            ++automation.step;
          } else {
            automation.text.clear();
            automation.mode = sysdef::kAutoNone;
          }
        } else {
          // No file was named: there is nothing to import.
          automation.mode = sysdef::kAutoNone;
        }
      }
    }
    Item(kExitButton).Enable(true);
    Item(kSystemsList).Enable(true);
    // A load job whose worker is done but whose window is still up is
    // closed through our own runner, never by looking for a window title.
    if (jobs_.Running() && jobs_.Code() == kJobLoadSystems && jobs_.WorkerFinished()) {
      jobs_.EndJob(loadParams_.result);
    }
  }
  OnAutomationStep();
}

// The systems list shows the requested system, selected: an automatic update
// goes on from there.
void IoConfigDlg::ShowRequestedSystem() {
  std::vector<std::vector<std::string>> rows;
  ReadSystemsListPage(db_.CurrentScratch(), orderClause_, 0, listRowCount_, &rows);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row][1] != requestedName.str()) continue;
    ui::ReportCtrl list = Report(kSystemsList);
    for (int selected : list.GetSelectedRows()) list.SetSelected(selected, false);
    list.SetSelected(static_cast<int>(row), true);
    list.SetSelectionMark(static_cast<int>(row));
    list.EnsureVisible(static_cast<int>(row));
    sysdef::AutomationRecord& automation = sysdef::Automation();
    if (automation.mode == sysdef::kAutoUpdateFiles && automation.step == kStepListsReady) {
      automation.step = kStepSystemShown;
    }
    return;
  }
}

// Replacing a unit: the requested system opens, and the user is told what
// to do next. The step moves on before the box shows, so it shows once.
void IoConfigDlg::ShowAutoReplaceStep() {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  automation.step = kStepListsReady;
  Item(kEditButton).Enable(true);
  ShowRequestedSystem();
  OnEditOrManifest();
  ui::MessageBox("Please select the unit to be replaced by unit " + automation.text +
                     ".\nThen right-click it with the mouse and choose 'Replace ESN'.\nAuto Replace will assist you.",
                 "Auto Replace", platform::kMbOk | platform::kMbIconWarning, this);
}

void IoConfigDlg::OnAutomationStep() {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  switch (automation.mode) {
    case sysdef::kAutoUpdateFiles:
      if (automation.step != kStepSystemShown) return;
      automation.step = kStepUpdateStarted;
      Item(kEditButton).Enable(true);
      StartSaveExportJob(requestedName);
      reloadRequested[0] = true;
      Item(kSaveButton).Enable(false);
      requestedVersion = configdb::GetSystemModifyStamp(db_.CurrentUser(), requestedName);
      FinishAutomationStep();
      if (HasWindow() && db_.CurrentUser() != nullptr) OnCancel();
      return;
    case sysdef::kAutoReplaceUnit:
      if (automation.step == 1) ShowAutoReplaceStep();
      return;
    case sysdef::kAutoImportHostArchive:
      if (automation.step >= kStepListsReady) return;
      automation.step = kStepListsReady;
      if (!automation.text.empty() && import_->ImportSystem(CString(automation.text), CString()) != 0) {
        // A failed import must not be programmed into the host.
        automation.flags &= ~sysdef::kAutoFlagProgramHost;
      }
      RefreshSystemsList(false);
      SetItemText(kSaveButton, "Activate");
      FinishAutomationStep();
      return;
    case sysdef::kAutoLoadRouteTable:
      if (automation.step <= kStepRouteTablePending) return;
      SetItemText(kSaveButton, "Save");
      OnCancel();
      return;
    case sysdef::kAutoActivateHostSystem:
      if ((automation.flags & kFlagCloseWhenDone) != 0) FinishAutomationStep();
      return;
    default:
      return;
  }
}

void IoConfigDlg::FinishAutomationStep() {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  if ((automation.flags & kFlagThenAutoUpdate) != 0) {
    automation.flags &= ~(kFlagThenAutoUpdate | kFlagStepPending);
    automation.mode = sysdef::kAutoUpdateFiles;
    automation.step = kStepSystemShown;
    OnAutomationStep();
    return;
  }
  const unsigned flags = automation.flags;
  if ((flags & kFlagCloseWhenDone) != 0) {
    automation.step = 0;
    OnCancel();
    if ((flags & sysdef::kAutoFlagProgramHost) != 0) {
      if (automation.mode == sysdef::kAutoImportHostArchive) automation.mode = sysdef::kAutoActivateHostSystem;
      return;
    }
  }
  automation.flags &= ~kFlagStepPending;
  if ((flags & kFlagKeepModeAndStep) == 0) {
    automation.mode = sysdef::kAutoNone;
    automation.step = 0;
  }
}

}  // namespace ioconfig
