/*
 * Shared base of the MODBUS and IVC setups. The constructor copies the context's host facts into
 * host_ and wires the Live Comms button. The helpers fill the speed and parity combos, run the
 * automatic step's one-shot timer, and write settings over one terminal session under a busy box.
 * The designer and mapping dialogs open modally, and the mapping edits this dialog's tables_ and
 * names_.
 */
#include "hostcfg/fieldbus_setup_dlg.h"

#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "dialogs/progress_box.h"
#include "hostcfg/logic/fieldbus/ivc_settings.h"
#include "hostcfg/parallel_2wire_dlg.h"
#include "hostcfg/tavix_ivc_dlg.h"
#include "platform/message_box.h"
#include "ui/interaction.h"

namespace hostcfg {

namespace {
constexpr int kAutoTimerId = 50;
constexpr int kAutoDelayMs = 250;
// The combo index follows array order, so a stored index selects directly: 0 is 9600 or None, 2 is
// 38400 or Even.
constexpr const char* kSpeeds[3] = {"9600", "19200", "38400"};
constexpr const char* kParities[3] = {"None", "Odd", "Even"};
}  // namespace

FieldbusSetupDlg::FieldbusSetupDlg(ui::DialogTemplate tmpl, ui::Dialog* parent, std::string className,
                                   FieldbusContext context, int liveCommsId)
    : Dialog(std::move(tmpl), parent, std::move(className)), context_(std::move(context)) {
  host_.twoWire = context_.twoWire;
  host_.v3 = context_.v3;
  host_.version = context_.version;
  On(ui::BN_CLICKED, liveCommsId, [this] {
    if (context_.openCommStats) context_.openCommStats(this);
  });
}

void FieldbusSetupDlg::AddSpeedsAndParities(int speedId, int parityId) {
  for (const char* s : kSpeeds) Combo(speedId).AddString(s);
  for (const char* s : kParities) Combo(parityId).AddString(s);
}

// The returned id is kept so TakeAutoTimer can tell this timer's tick apart from any other.
void FieldbusSetupDlg::StartAutoTimer(int idStep) { timerId_ = StartTimerFrom(kAutoTimerId, kAutoDelayMs, idStep); }

bool FieldbusSetupDlg::TakeAutoTimer(int id) {
  if (id != timerId_) return false;
  // Killing the timer and zeroing timerId_ makes the step run once; a later tick with the old id
  // returns false.
  KillTimer(id);
  timerId_ = 0;
  return true;
}

bool FieldbusSetupDlg::WriteUnderBusyBox(const std::string& message, int steps, const std::vector<std::string>& stepped,
                                         const std::vector<std::string>& more, const std::string& failure,
                                         const std::function<void(dialogs::BusyDlg*)>& written) {
  dialogs::BusyDlg box(this);
  box.Create();
  box.ShowWindow(true);
  box.Start("Updating", message, steps);
  bool ok = false;
  {
    // The session is scoped so it ends before the warning, the port release or `written`. The &&
    // chain stops at a failed terminal entry or command, so `more` goes only after all of
    // `stepped`.
    devicelink::LinkSession link;
    ok = link.EnterTerminal() == devicelink::LinkResult::Ok &&
         SendSettingCommands(link, stepped, [&box] { box.Step(); }) && SendSettingCommands(link, more);
  }
  if (!ok) {
    Warn(failure);
    devicelink::CommsRelease(false);
    return false;
  }
  // The box is a local, so `written` sees it still showing; the box goes when this returns.
  if (written) written(&box);
  return true;
}

void FieldbusSetupDlg::OpenDesigner() {
  TavixIVCDlg designer(this);
  designer.hostCardCodes = context_.hostCardCodes;
  designer.unitVersion = context_.version;
  designer.autoActionState = context_.autoActionState;
  designer.DoModal();
}

void FieldbusSetupDlg::OpenMapping(InterfaceDescriptor iface, MappingDirections directions) {
  for (std::size_t d = 0; d < 2; ++d) {
    // Both directions point at members of this dialog, so the modal mapping's edits stay here
    // after it closes.
    directions[d].table = &tables_[d];
    directions[d].names = &names_[d];
  }
  Parallel2WireDlg mapping(this, iface, directions, context_);
  mapping.DoModal();
}

void FieldbusSetupDlg::OnCancel() {
  // Raises the abort flag, which the dialogs reset to 0 when they open.
  devicelink::CommsAbortFlag().store(1);
  EndDialog(ui::IDCANCEL);
}

void FieldbusSetupDlg::Warn(const std::string& text) {
  ui::MessageBox(text, "Corvane", platform::kMbOk | platform::kMbIconWarning, this);
}

}  // namespace hostcfg
