/*
 * Runs two host dialogs over the device link. CControlModeDlg lists the modes allowed for the host
 * and reads the host's mode when none is given. On OK it asks before a change that loses a
 * mapping, then writes the mode, possibly with a restart; a v3 host skips the list and closes by
 * itself. CHostIdDlg reads the host id, enables OK only for valid text and sends a changed id on
 * OK. Both clear the comms abort flag on opening and set it on Cancel.
 */
#include "hostcfg/control_mode_dlg.h"

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/transcript.h"
#include "dialogs/progress_box.h"
#include "hostcfg/logic/host/control_mode_choice.h"
#include "hostcfg/logic/host/host_id.h"
#include "platform/message_box.h"
#include "ui/interaction.h"

namespace hostcfg {

using ui::ControlKind;
using ui::Ctl;

namespace {

// An autoActionState of this value makes each dialog press OK by itself once it is open.
constexpr int kAutoRestore = 9;
// Restart flags of a mode change: keep the settings, two-wire host.
constexpr unsigned kModeRestartFlags = 0x21;
constexpr uint32_t kHostIdOkMs = 2500;

// Built afresh at each call, so the connected flag reflects the link at that moment.
ModeHost ModeHostOf(const HostMaintenanceContext& c) {
  ModeHost h;
  h.connected = devicelink::CommsIsConnected();
  h.radioLink = c.radioLink;
  h.twoWireLink = c.twoWireLink;
  h.v3 = c.v3;
  h.version = c.version;
  h.kestrumOption = c.kestrumOption;
  h.ivcMuxSupported = c.ivcMuxSupported;
  return h;
}

void Warn(ui::Dialog* owner, const std::string& text) {
  ui::MessageBox(text, "Corvane", platform::kMbOk | platform::kMbIconWarning, owner);
}

}  // namespace

ui::DialogTemplate CControlModeDlg::MakeTemplate() {
  ui::DialogTemplate t{kControlModeDlgId, "Select Control Mode", 8, 186, 110, {}};
  t.controls = {
      Ctl(kControlModeList, ControlKind::ListBox, "", 7, 7, 110, 96, ui::kVScroll),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 129, 7, 50, 14),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 129, 24, 50, 14),
  };
  return t;
}

CControlModeDlg::CControlModeDlg(ui::Dialog* parent, HostMaintenanceContext context, int mode)
    : Dialog(MakeTemplate(), parent, "CControlModeDlg"), currentMode(mode), context_(std::move(context)) {}

bool CControlModeDlg::OnInitDialog() {
  devicelink::LogStamp("Dialog CControlModeDlg");
  devicelink::CommsAbortFlag().store(0);
  const bool connected = devicelink::CommsIsConnected();
  if (context_.v3) {
    // A v3 host takes the mode of the transcript being played back; the
    // dialog only writes it.
    if (devicelink::PlaybackIsOpen() && !ReadMode()) return true;
    if (connected) WriteMode(false);
    Post([this] { EndDialog(ui::IDOK); });
    return true;
  }
  entryModes_ = OfferedModes(ModeHostOf(context_));
  for (int m : entryModes_) ListBox(kControlModeList).AddString(kModeNames[m]);
  // With no mode given, a connected host is asked for it; a failed read has already posted Cancel.
  if (connected && currentMode < 0 && !ReadMode()) return true;
  SelectMode(currentMode);
  if (context_.autoActionState == kAutoRestore) {
    // No mode: OK writes the one selected.
    currentMode = -2;
    Post([this] { OnOK(); });
  }
  return true;
}

void CControlModeDlg::SelectMode(int mode) {
  int row = -1;
  for (std::size_t i = 0; i < entryModes_.size(); ++i)
    if (entryModes_[i] == mode) row = static_cast<int>(i);
  ListBox(kControlModeList).SetCurSel(row);
}

// Returns false after posting Cancel when there is no connection or the read fails; otherwise
// currentMode takes the host's mode.
bool CControlModeDlg::ReadMode() {
  if (devicelink::CommsCheckConnected() != 0) {
    Post([this] { EndDialog(ui::IDCANCEL); });
    return false;
  }
  std::optional<int> mode;
  {
    // The session lives in its own block, so it has ended before the warning or the release.
    devicelink::LinkSession link;
    mode = ReadControlMode(link, currentMode);
  }
  if (!mode) {
    Warn(this, "Connection lost");
    devicelink::CommsRelease(true);
    Post([this] { EndDialog(ui::IDCANCEL); });
    return false;
  }
  currentMode = *mode;
  return true;
}

// Does nothing, leaving writeErrors as it was, when the host is not connected. The busy box has
// one step, and the callback handed to WriteControlMode runs context_.restart with that box, if it
// is set.
void CControlModeDlg::WriteMode(bool restart) {
  if (devicelink::CommsCheckConnected() != 0) return;
  dialogs::BusyDlg box(this);
  box.Create();
  box.Start("Updating", "Updating Control Mode", 1);
  {
    devicelink::LinkSession link;
    writeErrors = WriteControlMode(link, currentMode, ModeHostOf(context_), context_.cardKindNames, restart, [&] {
      if (context_.restart) context_.restart(&box, kModeRestartFlags);
    });
  }
  box.DestroyWindow();
  // Any error count warns and releases the link, and OnOK then keeps the dialog open.
  if (writeErrors != 0) {
    Warn(this, "Control mode update error");
    devicelink::CommsRelease(false);
  }
}

void CControlModeDlg::OnOK() {
  const int row = ListBox(kControlModeList).GetCurSel();
  const int next = row >= 0 && row < static_cast<int>(entryModes_.size()) ? entryModes_[static_cast<std::size_t>(row)] : -1;
  bool restart = false;
  // The lost-mapping question and the restart apply only to a connected two-wire host whose mode
  // changes; answering No reselects the old mode and keeps the dialog open.
  if (next != currentMode && devicelink::CommsIsConnected() && context_.twoWireLink) {
    const std::string lost = LostMappingName(currentMode, next, ModeHostOf(context_));
    if (!lost.empty() && ui::MessageBox(LostMappingQuestion(lost), "Corvane",
                                        platform::kMbYesNo | platform::kMbIconQuestion, this) != ui::IDYES) {
      SelectMode(currentMode);
      return;
    }
    restart = ModeChangeRestarts(currentMode, next);
  }
  // After a failed write, the next OK writes again even with the same selection. For example, if a
  // change from 2 to 4 fails, currentMode is already 4, and a second OK retries because
  // writeErrors is nonzero. When disconnected, the new mode is kept without being written.
  if (next != currentMode || writeErrors != 0) {
    currentMode = next;
    if (devicelink::CommsIsConnected()) {
      WriteMode(restart);
      if (writeErrors != 0) return;
    }
  }
  EndDialog(ui::IDOK);
}

void CControlModeDlg::OnCancel() {
  devicelink::CommsAbortFlag().store(1);
  EndDialog(ui::IDCANCEL);
}

ui::DialogTemplate CHostIdDlg::MakeTemplate() {
  ui::DialogTemplate t{kHostIdDlgId, "Enter Host Id", 8, 170, 62, {}};
  t.controls = {
      Ctl(-1, ControlKind::Static, "Host Id (0-247):", 7, 9, 70, 10),
      Ctl(kHostIdEdit, ControlKind::Edit, "", 80, 7, 40, 13, ui::kRight),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 57, 41, 50, 14),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 113, 41, 50, 14),
  };
  return t;
}

CHostIdDlg::CHostIdDlg(ui::Dialog* parent, HostMaintenanceContext context)
    : Dialog(MakeTemplate(), parent, "CHostIdDlg"), context_(std::move(context)) {
  On(ui::EN_CHANGE, kHostIdEdit, [this] { TestId(); });
}

bool CHostIdDlg::OnInitDialog() {
  devicelink::LogStamp("Dialog CHostIdDlg");
  devicelink::CommsAbortFlag().store(0);
  // When there is no connection or the read fails, Cancel is posted but the field is still filled,
  // with hostId keeping its earlier value.
  if (devicelink::CommsCheckConnected() != 0) {
    Post([this] { EndDialog(ui::IDCANCEL); });
  } else {
    bool read = false;
    {
      devicelink::LinkSession link;
      read = ReadHostId(link, hostId);
    }
    if (!read) {
      Warn(this, "Connection lost");
      devicelink::CommsRelease(true);
      Post([this] { EndDialog(ui::IDCANCEL); });
    }
  }
  SetItemText(kHostIdEdit, std::to_string(static_cast<unsigned>(hostId)));
  // newId starts equal to hostId, so OK without a change sends nothing.
  newId = hostId;
  TestId();
  if (context_.autoActionState == kAutoRestore) Post([this] { OnOK(); });
  return true;
}

void CHostIdDlg::TestId() {
  // Invalid text disables OK and leaves newId at the last valid value.
  const std::optional<int> id = TestHostIdText(GetItemText(kHostIdEdit));
  if (id) newId = *id;
  Item(ui::IDOK).Enable(id.has_value());
}

void CHostIdDlg::OnOK() {
  // Sent only for a changed id on a connected host. The flush result is ignored, and both the send
  // and the 2500 ms acknowledgement must succeed. The dialog ends with OK even after an error, and
  // hostId keeps the value read.
  if (newId != hostId && devicelink::CommsCheckConnected() == 0) {
    dialogs::BusyDlg box(this);
    box.Create();
    box.Start("Updating", "Updating Host Id", 1);
    bool ok = false;
    {
      devicelink::LinkSession link;
      static_cast<void>(link.Flush());
      ok = link.Send(HostIdCommand(context_.radioLink, newId)) == devicelink::LinkResult::Ok &&
           link.WaitOk(kHostIdOkMs) == devicelink::LinkResult::Ok;
    }
    box.Step();
    box.DestroyWindow();
    if (!ok) {
      Warn(this, "Host Id update error");
      devicelink::CommsRelease(false);
    }
  }
  EndDialog(ui::IDOK);
}

void CHostIdDlg::OnCancel() {
  devicelink::CommsAbortFlag().store(1);
  EndDialog(ui::IDCANCEL);
}

}  // namespace hostcfg
