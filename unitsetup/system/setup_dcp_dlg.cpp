// The capture and unit setup CSetupDCPDlg (setup_dcp_dlg.h), opened by
// "Tavix System in &Host" and "Chec&k Plug-in Cards && Config": the host
// face, whose capture write is unitsetup/capture/'s. The data-collection
// face is in setup_dcp_unit_face.cpp.
#include "unitsetup/system/setup_dcp_dlg.h"

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/unit/host_restart.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "dialogs/action_choice_dlg.h"
#include "dialogs/saving_dlg.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/host/host_capture_decision.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"
#include "ui/interaction.h"
#include "ui/ui_calls.h"
#include "unitsetup/capture/capture_read_import.h"
#include "unitsetup/capture/capture_write.h"
#include "unitsetup/capture/capture_write_model.h"
#include "unitsetup/capture/capture_write_prog_log.h"

namespace unitsetup {

using ui::ControlKind;
using ui::Ctl;

// Control ids per card slot. Type ids run on from kSdType0. The ESN of slot 0 has its own id, and
// slots from 1 count on from kSdEsn1. The status of slot 5 has its own id, and the others count on
// from kSdStatus0.
int CardTypeId(int slot) { return kSdType0 + slot; }
int CardEsnId(int slot) { return slot == 0 ? kSdEsn0 : kSdEsn1 + slot - 1; }
int CardStatusId(int slot) { return slot == 5 ? kSdStatus5 : kSdStatus0 + slot; }

namespace {

// Sixteen edits of the I/O detail area, laid out in one row by MakeTemplate and hidden by
// OnInitDialog.
constexpr int kIoDetailIds[] = {4287, 4302, 4303, 4304, 4305, 4306, 4307, 4308, 4309,
                                4320, 4321, 4322, 4323, 4324, 4325, 4326};

// The Saving dialog as the write reports to it, from the worker.
class SavingProgress final : public capture::CaptureWriteProgress {
public:
  // Keeps a reference, so the Saving dialog must outlive this object, as it does in
  // OnWriteCapture, where the box is declared first.
  explicit SavingProgress(dialogs::SavingDlg& box) : box_(box) {}
  void Text(const std::string& text) override { box_.SetTexts(text, ""); }
  void Range(int steps) override { box_.SetStepRange(steps); }
  void Step() override { box_.StepProgress(); }

private:
  dialogs::SavingDlg& box_;
};

// The main dialog's part of a write. The worker calls it; everything that
// touches windows or the identification runs on the UI thread.
class MainDialogHost final : public capture::CaptureWriteHost {
public:
  // Holds the opening by reference, and each callback in it is optional.
  explicit MainDialogHost(const SetupDcpOpening& opening) : opening_(opening) {}
  void ShowHostSystem(const std::string& name, const std::string& version) override {
    // Skipped when there is no callback.
    if (opening_.showHostSystem) ui::SendToUiThread([&] { opening_.showHostSystem(name, version); });
  }
  bool ReconnectAndIdentify() override {
    bool identified = false;
    // Without a reconnect callback, the answer stays false.
    if (opening_.reconnectAndIdentify) ui::SendToUiThread([&] { identified = opening_.reconnectAndIdentify(); });
    return identified;
  }
  // Asked of the link directly, with no hop to the UI thread.
  bool ConnectedHostV3() override { return devicelink::LinkDeviceType() == devicelink::DeviceType::HostV3; }
  std::string ConnectedEsn() override {
    std::string esn;
    // Without a callback, the ESN stays empty.
    if (opening_.connectedEsn) ui::SendToUiThread([&] { esn = opening_.connectedEsn(); });
    return esn;
  }

private:
  const SetupDcpOpening& opening_;
};

constexpr const char* kUserDatabaseFile = "TavixIOUser.TVX";

// Both capture commands and the host face apply only when the link is to a HostV1 device.
bool LinkToHost() { return devicelink::LinkLinkType() == devicelink::DeviceType::HostV1; }

}  // namespace

// Builds the full set of controls for both faces; OnInitDialog hides and moves whatever the
// current face does not use. Card rows sit 16 units apart from y 22, so slot 2 is at 54. The
// button rows are at 132 and 150.
ui::DialogTemplate CSetupDCPDlg::MakeTemplate() {
  ui::DialogTemplate t{kSetupDcpDlgId, "Setup Data Collection Platform", 8, 330, 250, {}};
  t.controls.push_back(Ctl(kSdUnitGroup, ControlKind::GroupBox, "Data Collection Platform Unit", 7, 7, 316, 118));
  for (int slot = 0; slot < kCardSlots; ++slot) {
    const int y = 22 + slot * 16;
    t.controls.push_back(Ctl(CardTypeId(slot), ControlKind::Static, "", 14, y, 150, 10));
    t.controls.push_back(Ctl(CardEsnId(slot), ControlKind::Static, "2000000000000000", 168, y, 78, 10));
    t.controls.push_back(Ctl(CardStatusId(slot), ControlKind::Static, "", 250, y, 68, 10));
  }
  const int row = 132;
  t.controls.push_back(Ctl(kSdReadSystem, ControlKind::PushButton, "&Read System", 7, row, 50, 14));
  t.controls.push_back(Ctl(kSdWriteSystem, ControlKind::PushButton, "&Write System", 60, row, 50, 14));
  t.controls.push_back(Ctl(kSdLoadSystem, ControlKind::PushButton, "&Load System", 113, row, 50, 14));
  t.controls.push_back(Ctl(kSdSaveSystem, ControlKind::PushButton, "&Save System", 166, row, 50, 14));
  t.controls.push_back(Ctl(kSdUpdateCfg, ControlKind::PushButton, "&Update Cfg", 219, row, 50, 14));
  t.controls.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "&OK", 273, row, 50, 14));
  t.controls.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "&Cancel", 273, row + 18, 50, 14));
  t.controls.push_back(Ctl(kSdConfigFile, ControlKind::PushButton, "&Config File", 7, row + 18, 50, 14));
  t.controls.push_back(Ctl(kSdMapFile, ControlKind::PushButton, "&Map File", 60, row + 18, 50, 14));
  t.controls.push_back(Ctl(kSdSaveUnit, ControlKind::PushButton, "Save Unit", 113, row + 18, 50, 14));
  t.controls.push_back(Ctl(kSdDeleteUnit, ControlKind::PushButton, "Delete Unit", 166, row + 18, 50, 14));
  t.controls.push_back(Ctl(kSdUnitList, ControlKind::ListBox, "Available Units:", 219, row + 18, 50, 14));
  // The I/O detail area below: nothing reads its edits, so both faces hide it.
  int x = 7;
  // Edits sit 19 units apart from x 7: 7, 26, 45 and so on.
  for (int id : kIoDetailIds) {
    t.controls.push_back(Ctl(id, ControlKind::Edit, "", x, 170, 16, 12));
    x += 19;
  }
  return t;
}

bool CSetupDCPDlg::OnInitDialog() {
  devicelink::CommsAbortFlag().store(0);
  // The face is chosen here from the link type and kept for the dialog's life.
  hostFace_ = LinkToHost();
  const int unused[] = {kSdReadSystem, kSdLoadSystem, ui::IDCANCEL, kSdConfigFile,
                        kSdMapFile,    kSdSaveUnit,   kSdDeleteUnit, kSdUnitList};
  for (int id : unused) Item(id).Show(false);
  for (int id : kIoDetailIds) Item(id).Show(false);
  // With Cancel hidden, OK is the only way to close, and its label says so.
  SetItemText(ui::IDOK, "&Close");
  if (hostFace_)
    LayoutHostFace();
  else
    LayoutUnitFace();

  // The host face first sends a carriage return, turns the host's debug output off and flushes.
  // The results are ignored.
  if (hostFace_) {
    devicelink::LinkSession link;
    static_cast<void>(link.WriteChar('\r'));
    static_cast<void>(link.Send("host dbg=0", devicelink::SendFlag::Echo));
    static_cast<void>(link.Flush());
  } else if (!OpenUnitFace()) {
    // The unit face could not open, so focus and the automatic write are skipped.
    return true;
  }
  Item(ui::IDOK).SetFocus();
  // The main dialog's automatic update opened the dialog only to write.
  if (sysdef::Automation().mode == sysdef::kAutoProgramCapture) Post([this] { RunAutomaticWrite(); });
  // Returns false because focus was set by hand above.
  return false;
}

// Hides the card area, re-places the capture buttons in one row at the first card row's position,
// then shrinks the dialog around them.
void CSetupDCPDlg::LayoutHostFace() {
  SetCaption("Tavix System Definition");
  SetItemText(kSdWriteSystem, "&Write Capture");
  SetItemText(kSdSaveSystem, "&Read Capture");
  Item(kSdUnitGroup).Show(false);
  for (int slot = 0; slot < kCardSlots; ++slot)
    for (int id : {CardTypeId(slot), CardEsnId(slot), CardStatusId(slot)}) Item(id).Show(false);
  Item(kSdUpdateCfg).Show(false);

  // One row of buttons where the first card row was.
  const ui::Rect first = Item(CardTypeId(0)).GetRect();
  const ui::Rect button = Item(kSdWriteSystem).GetRect();
  const int width = button.right - button.left, height = button.bottom - button.top;
  // Example: a first card row at left 14 gives a gap of 9 between buttons.
  const int gap = first.left / 2 + 2;
  int x = first.left;
  auto place = [&](int id) {
    Item(id).Move({x, first.top, x + width, first.top + height});
    x += width + gap;
  };
  place(kSdWriteSystem);
  // Read Capture is shown and placed only in advanced mode; otherwise the buttons after it close
  // up.
  Item(kSdSaveSystem).Show(opening_.advancedMode);
  if (opening_.advancedMode) place(kSdSaveSystem);
  place(ui::IDOK);
  // By now x has moved one gap past the last button. Removing that gap and adding the left margin
  // again gives equal side margins, and the height likewise repeats the top margin below.
  Resize(x - gap + first.left, first.top * 2 + height);

  const sysdef::SystemCompiler* activated = sysdef::ModelInSlot(sysdef::kSlotActivated);
  // Writing needs an activated model whose system was located at least as far as its version
  // folder.
  Item(kSdWriteSystem).Enable(activated && activated->locatedResult >= sysdef::kVersionFolderFound);
}

void CSetupDCPDlg::LayoutUnitFace() {
  Item(kSdWriteSystem).Show(false);
  Item(kSdSaveSystem).Show(false);
  Item(kSdUpdateCfg).Enable(false);
  const ui::Rect client = GetClientRect();
  // Cuts the dialog off at the top of the I/O detail area, keeping the card area and the buttons.
  Resize(client.right - client.left, Item(kIoDetailIds[0]).GetRect().top);
}

// Runs the write without the confirmation. If this is still a capture sequence, it marks the step
// with bit 2, then makes the activated model current again before closing with Cancel.
void CSetupDCPDlg::RunAutomaticWrite() {
  OnWriteCapture();
  sysdef::AutomationRecord& a = sysdef::Automation();
  if (a.mode == sysdef::kAutoProgramCapture) a.step |= 2;
  sysdef::SetCurrentSystemModel(sysdef::ModelInSlot(sysdef::kSlotActivated));
  EndDialog(ui::IDCANCEL);
}

int CSetupDCPDlg::Box(const std::string& text, const std::string& caption, unsigned style) {
  return ui::MessageBox(text, caption, style, this);
}

bool CSetupDCPDlg::ReadyToWrite(unsigned& restartFlags) {
  sysdef::AutomationRecord& a = sysdef::Automation();
  // In any automatic sequence other than the capture one, no write happens.
  if (a.mode != sysdef::kAutoNone) {
    // A sequence that has already had its write does not get a second one.
    if (a.step == sysdef::kAutoStepCaptureDone) {
      a.step = 0;
      return false;
    }
    if (a.mode != sysdef::kAutoProgramCapture) return false;
  }
  // The host now gets this model: the main dialog works on the host's from here.
  sysdef::EditSource() = sysdef::kEditHost;
  sysdef::ReloadMask() = sysdef::kReloadHost;
  sysdef::SystemCompiler* model = sysdef::CurrentSystemModel();
  if (!model) return false;
  // Nothing loaded stops the write, loaded goes on, and any other state asks first, with No as the
  // default button.
  if (model->loadState == sysdef::kNothingLoaded) {
    Box("No system has been successfully loaded into Corvane, so you cannot write a capture into the host.",
        "Warning", platform::kMbOk | platform::kMbIconWarning);
    return false;
  }
  if (model->loadState != sysdef::kLoaded &&
      Box("System Capture is faulty.\n\nAre you sure you want to store it in the host?", "Warning",
          platform::kMbYesNo | platform::kMbIconWarning | platform::kMbDefButton2) != ui::IDYES)
    return false;
  // Cleared as soon as the model is accepted, even when the packet check below then stops the
  // write.
  model->reloadFlag = 0;
  if (model->capturePackets.empty()) {
    Box("System Capture is invalid.\nIt will not be stored into the host.", "Warning",
        platform::kMbOk | platform::kMbIconWarning);
    return false;
  }
  const sysdef::ControlModeWords& modes = sysdef::ControlModes();
  const int wanted = modes.controlMode.load();
  // A wanted mode of 0 or more that differs from the host's, or the Elgal mode in any case, runs
  // the control-mode dialog and asks the host to keep its settings across the restart.
  if ((wanted >= 0 && wanted != modes.hostControlMode.load()) || wanted == devicelink::kControlElgal) {
    if (opening_.runControlModeDialog) opening_.runControlModeDialog();
    restartFlags |= devicelink::kRestartKeepSettings;
  }
  return true;
}

void CSetupDCPDlg::OnWriteCapture() {
  if (!LinkToHost()) return;
  if (!capture::ChooseWriteModel()) return;
  // The automatic sequence writes without asking.
  if (sysdef::Automation().mode != sysdef::kAutoProgramCapture &&
      Box("Store Capture into Host\nAre you sure?", "Confirm",
          platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2) != ui::IDYES)
    return;
  // Stays 0 until a write has run; KeepWriteResult then stores 2 or 3.
  writeResult_ = 0;
  // The host's monitor output stops first, whether the write then goes on
  // or not (a finished sequence, a model that did not load): a host left
  // talking would fill whatever the user does next with its lines.
  {
    devicelink::LinkSession link;
    (void)link.Send("host monitor = 0", devicelink::SendFlag::Echo);
  }
  // The model is made and loaded anew from the system's files, so what
  // goes out is the system as it stands now, not as it was at connection.
  sysdef::SystemCompiler* model = capture::ReloadWriteModel(opening_.captureLink);
  unsigned restartFlags = 0;
  // ReadyToWrite can still refuse; by then the monitor is off and a reloaded model is in place.
  if (!model || !ReadyToWrite(restartFlags)) return;

  capture::CaptureWriteJob job;
  job.packets = &model->capturePackets;
  job.systemName = model->systemName;
  job.systemVersion = model->systemVersion;
  job.hostVersion = opening_.unitVersion;
  job.health = opening_.health;
  job.restartFlags = restartFlags;
  job.tree = model->systemTree.get();
  job.playbackSlots = model->playbackSlots;
  job.programFolder = opening_.programFolder;
  // The log entry is made before the write starts, so it exists whatever the outcome. The ESN is
  // empty when there is no callback.
  capture::AppendProgLog({model->systemFolder, opening_.connectedEsn ? opening_.connectedEsn() : std::string(),
                          model->systemName, model->systemVersion, "Write host", platform::GetClock().Now(),
                          sysdef::Automation().mode});

  dialogs::SavingDlg box(this);
  box.captionText = "Writing Tavix Host Capture";
  box.statusText = " ";
  box.canCancel = false;
  SavingProgress progress(box);
  MainDialogHost host(opening_);
  capture::CaptureWriteResult result;
  // The write runs as the Saving dialog's worker, referencing the local job, host, progress and
  // result. The worker closes the box when the write returns.
  box.worker = [&](dialogs::SavingDlg& saving) {
    result = capture::WriteHostCapture(job, host, progress);
    saving.EndDialog(ui::IDOK);
  };
  if (!box.RunForOwner()) {
    // Closed from outside while the write ran: the opener still learns the
    // outcome; there is no window left to tell it in.
    KeepWriteResult(result);
    return;
  }
  ReportWrite(result);
}

void CSetupDCPDlg::KeepWriteResult(const capture::CaptureWriteResult& result) {
  // Written or not, the host's store has changed: the dialog has done its part.
  writeResult_ = result.outcome == capture::WriteOutcome::Written ? 2u : 3u;
}

// Stores the result, then tells the user. A write that was not acknowledged and a failed reconnect
// each warn. A manual write, or an automatic one to a non-V3 host, just reports success. An
// automatic write to a V3 host offers the route table. The dialog closes with Cancel in every
// case.
void CSetupDCPDlg::ReportWrite(const capture::CaptureWriteResult& result) {
  KeepWriteResult(result);
  if (result.outcome == capture::WriteOutcome::NotAcknowledged) {
    Box(capture::kWriteProblemText, "Warning", platform::kMbOk | platform::kMbIconWarning);
  } else if (result.outcome == capture::WriteOutcome::ReconnectFailed) {
    Box(capture::kProgrammingFailedText, "Warning", platform::kMbOk | platform::kMbIconWarning);
  } else if (sysdef::Automation().mode != sysdef::kAutoProgramCapture || !result.hostV3) {
    Box(capture::kWrittenText, "Corvane", platform::kMbOk | platform::kMbIconInformation);
  } else if (Box(capture::kWrittenRouteQuestion, "Capture written successfully",
                 platform::kMbYesNo | platform::kMbIconQuestion) == ui::IDYES) {
    OpenRouteTable();
  }
  EndDialog(ui::IDCANCEL);
}

void CSetupDCPDlg::OpenRouteTable() {
  // Moves the sequence on to radio setup before the route table opens.
  sysdef::Automation().mode = sysdef::kAutoSetupDcpRadio;
  routedlg::RouteTableOpening opening = opening_.routeOpening;
  // With a current model, the table's file is the safe system name plus "_route.txt" in the system
  // folder; otherwise the opening's own name stays.
  if (const sysdef::SystemCompiler* model = sysdef::CurrentSystemModel())
    opening.fileName =
        platform::JoinInside(model->systemFolder, platform::MakeFileNameSafe(model->systemName) + "_route.txt");
  routedlg::RouteTableDlg route(this, std::move(opening));
  route.DoModal();
}

void CSetupDCPDlg::OnReadCapture() {
  if (!LinkToHost()) return;
  // The import needs the user database file in the program folder.
  if (!platform::FileExists(platform::JoinInside(opening_.programFolder, kUserDatabaseFile))) {
    Box("No database was found.\n\nPlease restart Corvane.", "Warning", platform::kMbOk | platform::kMbIconWarning);
    return;
  }
  sysdef::SystemCompiler* host = sysdef::ModelInSlot(sysdef::kSlotHost);
  if (!host) {
    Box("Please reconnect to Host and try again.", "Corvane", platform::kMbOk | platform::kMbIconInformation);
    return;
  }
  // The host model becomes current even if the checks below stop the import.
  sysdef::SetCurrentSystemModel(host);
  // A negative archive index means the host holds no capture.
  if (host->hostArchiveIndex < 0) {
    Box("Host does not contain a valid system capture.", "Corvane", platform::kMbOk | platform::kMbIconInformation);
    return;
  }
  unsigned flags = capture::kHostImportFlags;
  // The located result is stored on the model and decides which import choices are offered below.
  host->locatedResult = host->SelectSystem(opening_.hostSystemName, opening_.hostSystemVersion, false);
  // When the database already holds a system of the same name, the user picks among the choices
  // for that located result, with the plain import flags as the default. Otherwise a yes/no
  // confirmation imports with those flags.
  if (host->hostArchiveComparison & sysdef::kComparisonInDatabase) {
    dialogs::ActionChoiceDlg choice(this);
    choice.caption = "Load Capture from Host  -  Options";
    choice.situationTitle = "PROBLEM";
    choice.situationText = "Database already contains a system of the same name.";
    for (const capture::HostImportChoice& c : capture::HostImportChoices(host->locatedResult))
      choice.AddChoice(c.text, static_cast<int>(c.flags));
    choice.defaultValue = static_cast<int>(capture::kHostImportFlags);
    if (choice.DoModal() != ui::IDOK) return;
    flags = static_cast<unsigned>(choice.resultValue);
  } else if (Box("Confirm to import system from host into database?", "Corvane",
                 platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2) != ui::IDYES) {
    return;
  }
  // Without a fetch callback the result is 0 and counts as a failure; only 1 means success.
  const int fetched = opening_.fetchAndQueueArchive ? opening_.fetchAndQueueArchive(flags) : 0;
  if (fetched != 1)
    Box(capture::HostFetchFailureText(fetched), "Error importing system from Host",
        platform::kMbOk | platform::kMbIconInformation);
  // The dialog closes after any import attempt, whether it failed or not.
  EndDialog(ui::IDCANCEL);
}

// Sets the abort flag to 1; OnInitDialog set it to 0 when the dialog opened.
void CSetupDCPDlg::OnDestroy() { devicelink::CommsAbortFlag().store(1); }

}  // namespace unitsetup
