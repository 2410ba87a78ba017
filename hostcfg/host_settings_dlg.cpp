/*
 * Builds and runs "System Settings". OnInitDialog fills the combos, reads the host's values over a
 * link session, shows them and collapses the rows the gates hide. OK writes only when a value
 * changed, unless a write is forced, a reset is pending or a v1 restore is running. The buttons
 * run maintenance actions that mostly end in Close. A v1 restore spans two openings. OnRestoreV1
 * records the file with the step at 0 and closes. The next opening that finds step 0 sets it to 1
 * and arms a timer, and that timer writes the settings and ends with OK.
 */
#include "hostcfg/host_settings_dlg.h"

#include <vector>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/transcript.h"
#include "dialogs/progress_box.h"
#include "hostcfg/host_transcript_export.h"
#include "hostcfg/logic/host/host_transcript.h"
#include "platform/message_box.h"
#include "sysdef/state/automation.h"
#include "sysdef/model/system_compiler.h"
#include "ui/interaction.h"

namespace hostcfg {

using ui::ControlKind;
using ui::Ctl;

namespace {

constexpr int kAutoTimerId = 50;
constexpr int kAutoTimerStep = 43;
constexpr int kAutoDelayMs = 250;
// Posted to the owner after a transcript export, together with the transcript path in the
// automation record.
constexpr unsigned kReopenEditor = ui::WM_USER + 10;
// Restart flags handed to context_.restart: this one after a Digital Input Periods change,
// kRestartOnlyWait after the factory default.
constexpr unsigned kRestartKeepSettings = 0x1;
constexpr unsigned kRestartOnlyWait = 0x8;
constexpr int kResetFontPixels = 18;
constexpr int kBoldWeight = 700;

// The rows top to bottom; a row that goes gives its height to those below.
const std::vector<std::vector<int>>& Rows() {
  static const std::vector<std::vector<int>> rows = {
      {kHsRefreshLabel, kHsRefresh}, {kHsDelayLabel, kHsDelay}, {kHsPeriodLabel, kHsPeriod},
      {kHsHiRes},                    {kHsTotaliser},            {kHsEvents},
      {kHsDiPeriods},                {kHsRadioDiag},            {kHsLogDiag},
      {kHsExport},                   {kHsReset},                {kHsClearDrops, kHsClearCapture, kHsRestoreV1},
      {ui::IDOK, ui::IDCANCEL},
  };
  return rows;
}

}  // namespace

ui::DialogTemplate HostSetDlg::MakeTemplate() {
  ui::DialogTemplate t{kHostSetDlgId, "System Settings", 8, 250, 240, {}};
  t.controls = {
      Ctl(kHsRefreshLabel, ControlKind::Static, "Refresh Remotes:", 7, 9, 80, 10),
      Ctl(kHsRefresh, ControlKind::Combo, "", 90, 7, 80, 13, ui::kVScroll),
      Ctl(kHsDelayLabel, ControlKind::Static, "Dout delay:", 7, 27, 80, 10),
      Ctl(kHsDelay, ControlKind::Combo, "", 90, 25, 80, 13, ui::kVScroll),
      Ctl(kHsPeriodLabel, ControlKind::Static, "Maximum Period:", 7, 45, 80, 10),
      Ctl(kHsPeriod, ControlKind::Combo, "", 90, 43, 80, 13, ui::kVScroll),
      Ctl(kHsHiRes, ControlKind::CheckBox, "&Use Hi-Res Battery for Refresh", 7, 63, 236, 10),
      Ctl(kHsTotaliser, ControlKind::CheckBox, "Disable &Totaliser logging", 7, 77, 236, 10),
      Ctl(kHsEvents, ControlKind::CheckBox, "Disable &Event logging", 7, 91, 236, 10),
      Ctl(kHsDiPeriods, ControlKind::CheckBox, "&Report Digital Input Periods", 7, 105, 236, 10),
      Ctl(kHsRadioDiag, ControlKind::CheckBox, "Enable Radio Diagnostic data", 7, 119, 236, 10),
      Ctl(kHsLogDiag, ControlKind::CheckBox, "Log all Radio Diagnostic data", 7, 133, 236, 10),
      Ctl(kHsExport, ControlKind::PushButton, "EXPORT  SYSTEM TO  V3  DATABASE", 7, 151, 236, 16),
      Ctl(kHsReset, ControlKind::PushButton, "RESET  HOST", 7, 173, 120, 20),
      Ctl(kHsClearDrops, ControlKind::PushButton, "Clear Drops", 7, 199, 70, 14),
      Ctl(kHsClearCapture, ControlKind::PushButton, "Clear Capture", 84, 199, 70, 14),
      Ctl(kHsRestoreV1, ControlKind::PushButton, "Restore System from a V1 Export", 7, 199, 150, 14),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 136, 219, 50, 14),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 193, 219, 50, 14),
  };
  return t;
}

HostSetDlg::HostSetDlg(ui::Dialog* parent, HostMaintenanceContext context)
    : Dialog(MakeTemplate(), parent, "HostSetDlg"), context_(std::move(context)) {
  gates_ = HostSettingsGatesFor(context_.version, context_.advancedMode);
  On(ui::BN_CLICKED, kHsReset, [this] { OnReset(); });
  On(ui::BN_CLICKED, kHsClearDrops, [this] { OnClearDrops(); });
  On(ui::BN_CLICKED, kHsClearCapture, [this] { OnClearCapture(); });
  On(ui::BN_CLICKED, kHsExport, [this] { OnExport(); });
  On(ui::BN_CLICKED, kHsRestoreV1, [this] { OnRestoreV1(); });
}

bool HostSetDlg::OnInitDialog() {
  // Clears the abort flag that Close and the other dialogs raise, so this dialog's link work can
  // run.
  devicelink::CommsAbortFlag().store(0);
  Item(kHsReset).SetFontFace("Arial", kResetFontPixels, kBoldWeight);
  // The combos are filled before ReadSettings and ShowValues, because ShowValues selects by index
  // into these lists.
  for (const std::string& s : RefreshChoices(context_.fineRefresh)) Combo(kHsRefresh).AddString(s);
  for (const std::string& s : DoutDelayChoices()) Combo(kHsDelay).AddString(s);
  for (const std::string& s : PeriodChoices()) Combo(kHsPeriod).AddString(s);
  const bool read = ReadSettings();
  ShowValues();
  LayOut();
  // This comes after ShowValues, so the Hi-Res box shows ticked and locked whatever the host sent,
  // and Write reads it as ticked.
  Button(kHsHiRes).SetCheck(true);
  Item(kHsHiRes).Enable(false);
  resetOnly_ = false;
  // A failed read has already posted Close; the dialog stays up only until that runs.
  if (!read) return true;
  if (gates_.healthRefresh && context_.lockedSafeModeWarning) {
    const std::string warning = context_.lockedSafeModeWarning();
    if (!warning.empty()) {
      AskLeaveLockedSafeMode(warning);
      // Answering the safe-mode question may have ended the dialog, so nothing more is done once
      // it is gone.
      if (!HasWindow() || !IsModal()) return true;
    }
  }
  sysdef::AutomationRecord& a = sysdef::Automation();
  // Step 0 is what OnRestoreV1 leaves behind. Moving it to 1 arms the timer only once per restore,
  // and OnTimer acts only on a nonzero step.
  if (a.mode == sysdef::kAutoRestoreV1Host && a.step == 0) {
    a.step = 1;
    timerId_ = StartTimerFrom(kAutoTimerId, kAutoDelayMs, kAutoTimerStep);
  }
  return true;
}

bool HostSetDlg::ReadSettings() {
  // A nonzero answer means no usable connection. Close is posted rather than called, so it runs
  // after OnInitDialog returns.
  if (devicelink::CommsCheckConnected() != 0) {
    Post([this] { Close(); });
    return false;
  }
  std::optional<HostSettingsValues> values;
  {
    // The session ends with this block, before the message box or the port release.
    devicelink::LinkSession link;
    values = ReadHostSettings(link, context_.version, devicelink::PlaybackIsOpen());
  }
  if (!values) {
    ui::MessageBox("Connection lost", "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
    devicelink::CommsRelease(true);
    Post([this] { Close(); });
    return false;
  }
  read_ = *values;
  return true;
}

void HostSetDlg::ShowValues() {
  Combo(kHsDelay).SetCurSel(read_.delay);
  // The refresh combo's list depends on fineRefresh, so the host value is mapped to an index.
  // Delay and period are used as indexes directly.
  Combo(kHsRefresh).SetCurSel(RefreshIndex(read_.refresh, context_.fineRefresh));
  Combo(kHsPeriod).SetCurSel(read_.periodShift);
  // kHsBoxes[i] pairs with kCfgBoxBits[i]; Write reads the boxes back in the same order.
  for (std::size_t i = 0; i < kHsBoxes.size(); ++i) Button(kHsBoxes[i]).SetCheck((read_.cfg & kCfgBoxBits[i]) != 0);
}

void HostSetDlg::LayOut() {
  const SettingsLayout l = SettingsLayoutFor(gates_);
  auto hide = [this](int id) {
    Item(id).Enable(false);
    Item(id).Show(false);
  };
  // One entry per row of Rows(); rows 0, 1, 9, 10 and 12 always show.
  const std::vector<bool> shown = {true,        true,        l.periodShown, l.boxShown[0], l.boxShown[1],
                                   l.boxShown[2], l.boxShown[3], l.boxShown[4], l.boxShown[5], true,
                                   true,        l.maintenanceRowShown, true};
  const auto& rows = Rows();
  int lifted = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!shown[i]) {
      // A hidden row's height is the gap to the next row's top. For example, with the period row
      // hidden, 63 − 43 = 20 units lift every later row by 20, and the dialog loses 20.
      lifted += Item(rows[i + 1].front()).GetRect().top - Item(rows[i].front()).GetRect().top;
      for (int id : rows[i]) hide(id);
      continue;
    }
    // Rows above the first hidden row stay where the template put them.
    if (lifted == 0) continue;
    for (int id : rows[i]) {
      ui::Rect r = Item(id).GetRect();
      r.Offset(0, -lifted);
      Item(id).Move(r);
    }
  }
  if (!l.dropsCaptureShown) {
    hide(kHsClearDrops);
    hide(kHsClearCapture);
  }
  if (!l.restoreShown) hide(kHsRestoreV1);
  if (!l.exportShown) {
    hide(kHsExport);
    // RESET HOST centred under OK and Cancel.
    const ui::Rect ok = Item(ui::IDOK).GetRect(), cancel = Item(ui::IDCANCEL).GetRect();
    ui::Rect r = Item(kHsReset).GetRect();
    const int width = r.right - r.left;
    // Centred on the midpoint of the OK and Cancel pair. With the template's numbers, (136 + 243)
    // / 2 = 189, minus half the 120 width, gives left 129 and right 249.
    r.left = (ok.left + cancel.right) / 2 - width / 2;
    r.right = r.left + width;
    Item(kHsReset).Move(r);
  }
  const ui::Rect client = GetClientRect();
  // The accumulated lift is taken off the bottom, so the form shrinks by exactly the rows that
  // went.
  Resize(client.right - client.left, client.bottom - client.top - lifted);
}

void HostSetDlg::Write(bool force) {
  SettingsChoice choice;
  choice.delayIndex = Combo(kHsDelay).GetCurSel();
  choice.refreshIndex = Combo(kHsRefresh).GetCurSel();
  choice.periodIndex = Combo(kHsPeriod).GetCurSel();
  for (std::size_t i = 0; i < kHsBoxes.size(); ++i) choice.boxes[i] = Button(kHsBoxes[i]).GetCheck();
  const HostSettingsValues next = NewSettingsValues(read_, choice, context_.fineRefresh, gates_);
  const bool restoring = sysdef::Automation().mode == sysdef::kAutoRestoreV1Host;
  // A forced write, a pending reset or a running v1 restore goes ahead even when nothing changed.
  if (!force && !resetOnly_ && !restoring && !SettingsChanged(read_, next, gates_)) return;
  // Without a connection nothing is written and no error is shown.
  if (devicelink::CommsCheckConnected() != 0) return;
  dialogs::BusyDlg box(this);
  box.Create();
  if (resetOnly_) {
    // A reset restarts the host with no flags and sends no settings; its result is not checked.
    if (context_.restart) context_.restart(&box, 0);
    box.DestroyWindow();
    return;
  }
  // One more step when the gates include the configuration word.
  box.Start("Updating", "Updating System Settings", gates_.cfgWord ? 3 : 2);
  bool ok = false;
  {
    devicelink::LinkSession link;
    ok = WriteHostSettings(link, SettingsWriteCommands(next, gates_), [&box] { box.Step(); });
  }
  // The restart question comes before the failure message, and is asked whenever the Digital Input
  // Periods bit changed, even if the write failed.
  if (DiPeriodsChanged(read_.cfg, next.cfg, gates_) &&
      ui::MessageBox(kDiPeriodsRestartQuestion, "Corvane",
                     platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, this) == ui::IDYES &&
      context_.restart)
    context_.restart(&box, kRestartKeepSettings);
  if (!ok) {
    ui::MessageBox("Error updating System settings", "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
    // Gives up the port after a failed write; the caller still ends the dialog.
    devicelink::CommsRelease(false);
  }
  box.DestroyWindow();
}

void HostSetDlg::AskLeaveLockedSafeMode(const std::string& warning) {
  // No is the default button; any answer but Yes leaves the host as it is.
  if (ui::MessageBox(warning + kLockedSafeModeQuestion, "Corvane",
                     platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, this) != ui::IDYES)
    return;
  if (devicelink::CommsCheckConnected() != 0) return;
  bool sent = false;
  {
    devicelink::LinkSession link;
    // The carriage return's result is ignored; only the "factory def" send decides whether to go
    // on.
    static_cast<void>(link.WriteChar('\r'));
    sent = link.Send("factory def") == devicelink::LinkResult::Ok;
  }
  if (!sent) return;
  // The restart gets no box and only the wait flag.
  if (context_.restart) context_.restart(nullptr, kRestartOnlyWait);
  // The host forgot its settings: every value shown goes back.
  resetOnly_ = false;
  // Forced, because after the factory default every shown value must be sent back even though none
  // changed from read_.
  Write(true);
  Post([this] { Close(); });
}

void HostSetDlg::OnReset() {
  if (ui::MessageBox(kResetHostQuestion, "Corvane", platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2,
                     this) != ui::IDYES)
    return;
  // This makes Write only restart the host, and it bypasses the change check even though force is
  // false.
  resetOnly_ = true;
  Write(false);
  // Shown whatever the restart returned.
  ui::MessageBox("Host has been reset", "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
  Close();
}

void HostSetDlg::OnClearDrops() {
  devicelink::LinkSession link;
  // The result is ignored and the dialog stays open.
  static_cast<void>(link.Send("clear drops", devicelink::SendFlag::None));
}

void HostSetDlg::OnClearCapture() {
  // Checked here as well as by hiding the button in LayOut.
  if (!gates_.dropsCapture) return;
  if (ui::MessageBox(kClearCaptureQuestion, "Corvane", platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2,
                     this) != ui::IDYES)
    return;
  {
    sysdef::SystemCompiler archives;
    devicelink::LinkSession link;
    // The archive list is read first, and the clear commands are built from it over the same
    // session; the send results are ignored.
    static_cast<void>(archives.ListHostArchives(link, context_.version, context_.hostEsn));
    for (const std::string& c : ClearCaptureCommands(archives.hostArchives.data(), archives.hostArchiveCount))
      static_cast<void>(link.Send(c, devicelink::SendFlag::None));
  }
  // Set before Close, so the owner can read it after the dialog ends.
  captureCleared = true;
  devicelink::CommsRelease(true);
  Close();
}

void HostSetDlg::OnExport() {
  ui::Dialog* owner = Parent();
  // Only a result of 1 (written) with an owner present reopens the editor and closes. Cancel, a
  // folder error or a failed export leave this dialog open.
  if (ExportHostTranscript(gates_.transcriptVersion, owner, context_.version, context_.programFolder) > 0 && owner) {
    sysdef::Automation().text = TranscriptPath();
    owner->PostMessage(kReopenEditor);
    Close();
  }
}

void HostSetDlg::OnRestoreV1() {
  if (ui::MessageBox("Restore v1 system in Host from a v1 export file?", "Confirm",
                     platform::kMbYesNo | platform::kMbDefButton2, this) != ui::IDYES)
    return;
  ui::FileRequest request;
  request.caption = "Open";
  request.initialPath = context_.programFolder + "/" + sysdef::kSystemsFolderName + "/" + kTranscriptFolderName + "/";
  request.filter = "Export v1 file (*.expv1)|*.expv1";
  std::string path;
  // A cancelled chooser or an empty path stops quietly.
  if (!ui::ChooseFile(request, &path) || path.empty()) return;
  // Only Yes goes on; No and Cancel both stop.
  if (ui::MessageBox("Restore this v1 System?", "Restore v1 System?", platform::kMbYesNoCancel, this) != ui::IDYES)
    return;
  sysdef::AutomationRecord& a = sysdef::Automation();
  // Nothing is sent here. The restore continues from the automation record in the next opening,
  // see OnInitDialog.
  a.mode = sysdef::kAutoRestoreV1Host;
  a.step = 0;
  a.text = path;
  Close();
}

void HostSetDlg::OnTimer(int id) {
  if (id != timerId_) return;
  KillTimer(id);
  timerId_ = 0;
  const sysdef::AutomationRecord& a = sysdef::Automation();
  // The tick counts only while the restore is still running at a nonzero step.
  if (a.mode != sysdef::kAutoRestoreV1Host || a.step == 0) return;
  // Write sends even unchanged values here, because the restore mode bypasses its change check.
  Write(false);
  EndDialog(ui::IDOK);
}

void HostSetDlg::OnOK() {
  // The dialog ends with OK even when the write failed or was skipped.
  Write(false);
  EndDialog(ui::IDOK);
}

void HostSetDlg::Close() {
  // Raises the abort flag and stops any pending automatic step before ending, so a late tick
  // cannot write.
  devicelink::CommsAbortFlag().store(1);
  if (timerId_ != 0) KillTimer(timerId_);
  timerId_ = 0;
  EndDialog(ui::IDCANCEL);
}

void HostSetDlg::OnCancel() { Close(); }

}  // namespace hostcfg
