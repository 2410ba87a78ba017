/*
 * Builds the context that the host maintenance dialogs get from the last identification, the comms
 * settings and the loaded host model, then opens each dialog modally and carries its results back:
 * the control mode, the main dialog's Kestrum host id, and the host settings outcome. The context
 * also holds callbacks for the restart, a new version, the two-wire cycle and the safe-mode
 * refresh. They capture nothing, so each one reads or writes the shared identification record when
 * a dialog invokes it, not when the context is built. A radio transcript is also written here,
 * mixing identification values with the unit's answer to "esn 0".
 */
#include "app/host_maintenance_launch.h"

#include "app/identification.h"
#include "app/restart_host.h"
#include "app/shell_state.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/unit/host_queries.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/unit/unit_version.h"
#include "hostcfg/control_mode_dlg.h"
#include "hostcfg/host_settings_dlg.h"
#include "hostcfg/logic/elgal/elgal_card.h"
#include "hostcfg/logic/host/host_transcript.h"
#include "hostcfg/misc_2wire_dlg.h"
#include "platform/paths.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"

namespace app {

namespace {

// The host's check flags and alive status read again; the safe-mode
// warning when the host is locked in it.
std::string RefreshHealthForSafeMode() {
  const std::string& version = UnitInfo().unitVersion;
  {
    // The session's block ends before the warning is built, so the link is held only for the two
    // reads. Their return values are dropped, and the warning works from whatever Health() holds
    // afterwards.
    devicelink::LinkSession link;
    devicelink::HostQuery query(link);
    static_cast<void>(devicelink::ReadHostCheckFlags(query, version, Health()));
    static_cast<void>(devicelink::ReadHostAliveStatus(link, version, Health()));
  }
  const std::string warning = devicelink::FormatSafeModeWarning(version, Health());
  // The warning is always formatted but is returned only when the host is locked in safe mode;
  // otherwise the dialog gets an empty string.
  return Health().safeModeLocked ? warning : std::string();
}

}  // namespace

// Each of the eight slots gets a name. With no model, or a model without a host record, kind 0 is
// looked up. A kind for which ElgalKindName returns null falls back to the empty-card name. For
// example, with model null every slot gets ElgalKindName(0), or the empty name if that lookup is
// null.
std::array<std::string, 8> ElgalCardKindNames(const sysdef::SystemCompiler* model) {
  std::array<std::string, 8> names;
  for (std::size_t slot = 0; slot < names.size(); ++slot) {
    const int kind = model != nullptr && model->hostRecordCount > 0 ? model->host.elgalCardTypes[slot] : 0;
    const char* name = hostcfg::ElgalKindName(kind);
    names[slot] = name != nullptr ? name : hostcfg::ElgalKindName(hostcfg::kElgalEmpty);
  }
  return names;
}

hostcfg::HostMaintenanceContext ConnectedHostMaintenance() {
  hostcfg::HostMaintenanceContext c;
  c.version = UnitInfo().unitVersion;
  c.hostEsn = UnitInfo().unitEsn;
  // radioLink and twoWireLink are exact opposites, both taken from the link type, so any link
  // other than a two-wire host counts as radio.
  c.radioLink = devicelink::LinkLinkType() != devicelink::DeviceType::TwoWireHost;
  c.twoWireLink = devicelink::LinkLinkType() == devicelink::DeviceType::TwoWireHost;
  // The v3 flag comes from the device type, not the link type.
  c.v3 = devicelink::LinkDeviceType() == devicelink::DeviceType::HostV3;
  c.kestrumOption = devicelink::IsKestrumOptionSet();
  c.ivcMuxSupported = Identity().muxCapable;
  c.advancedMode = devicelink::Comms().advancedMode;
  c.fineRefresh = devicelink::Comms().extendedHostOptions;
  c.appearance = devicelink::Comms().appearance;
  c.autoActionState = sysdef::Automation().mode;
  c.programFolder = platform::ProgramFolder();
  c.cardKindNames = ElgalCardKindNames(sysdef::CurrentSystemModel());
  c.restart = [](dialogs::BusyDlg* box, unsigned flags) { return RestartHostSystem(box, flags); };
  c.setConnectedVersion = [](const std::string& v) { UnitInfo().unitVersion = v; };
  c.setTwoWireCycle = [](int cycle) { Identity().routeCycle = cycle; };
  // This is passed as a function, so the host's health is read again each time the dialog asks for
  // it, not once here.
  c.lockedSafeModeWarning = RefreshHealthForSafeMode;
  return c;
}

int RunControlModeDialog(ui::Dialog* parent) {
  // The dialog starts from the current control mode. After DoModal its currentMode is stored
  // whatever the result, so a cancelled dialog still writes its mode back.
  hostcfg::CControlModeDlg dlg(parent, ConnectedHostMaintenance(), sysdef::ControlModes().controlMode.load());
  const int result = dlg.DoModal();
  sysdef::SetControlMode(dlg.currentMode);
  return result;
}

int RunHostIdDialog(ui::Dialog* parent) {
  hostcfg::CHostIdDlg dlg(parent, ConnectedHostMaintenance());
  const int result = dlg.DoModal();
  // The id is handed on only when the parent really is the main dialog; any other parent just gets
  // the result code.
  if (auto* main = dynamic_cast<CorvaneDlg*>(parent)) main->SetKestrumHostId(dlg.hostId);
  return result;
}

int RunAdvancedTwoWireDialog(ui::Dialog* parent) {
  hostcfg::Misc2WireDlg dlg(parent, ConnectedHostMaintenance());
  return dlg.DoModal();
}

HostSettingsOutcome RunHostSettingsDialog(ui::Dialog* parent) {
  hostcfg::HostSetDlg dlg(parent, ConnectedHostMaintenance());
  // The modal result is dropped; only captureCleared is carried out.
  dlg.DoModal();
  HostSettingsOutcome outcome;
  outcome.captureCleared = dlg.captureCleared;
  return outcome;
}

int WriteConnectedRadioTranscript(const std::string& name, const std::array<std::string, 8>& esns, bool queue,
                                  std::string& path) {
  hostcfg::RadioUnitForTranscript unit;
  unit.esn = UnitInfo().unitEsn;
  unit.variantBits = static_cast<unsigned>(UnitInfo().unitVariant);
  unit.firmware = UnitInfo().unitVersion;
  for (std::size_t i = 0; i < unit.cards.size(); ++i) unit.cards[i] = esns[i];
  // The "esn 0" answer is looked for only on a live connection; otherwise esnZeroAnswer stays
  // empty.
  if (devicelink::CommsIsConnected()) {
    // The unit's type follows its ESN in the "esn 0" answer.
    devicelink::LinkSession link;
    std::string line;
    // Up to four lines are read after the command, each with a limit of 128 and a timeout argument
    // of 1000. The first line that contains the ESN is kept, and an empty ESN never matches.
    if (link.Send("esn 0") == devicelink::LinkResult::Ok)
      for (int i = 0; i < 4 && link.ReadLine(line, 128, 1000) == devicelink::LinkResult::Ok; ++i)
        if (!unit.esn.empty() && line.find(unit.esn) != std::string::npos) {
          unit.esnZeroAnswer = line;
          break;
        }
  }
  const int result =
      hostcfg::WriteRadioUnitTranscript(platform::ProgramFolder(), name, unit, queue, Shell().queuedUnits);
  // The path is read after the write, so it names the transcript just written; the write's result
  // is passed through unchanged.
  path = hostcfg::TranscriptPath();
  return result;
}

}  // namespace app
