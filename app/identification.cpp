/*
 * Keeps the single record of the last identification, reached through Identified(), and turns the
 * device link's identification result into program state: the control mode, the radio lookup
 * against the activated system, the host system labels, the notices, and the host model of an
 * accepted Host v3. IdentifyConnectedDevice runs the exchange in its own session and closes it
 * before calling ApplyIdentification, so the result is applied after the link is released.
 * ShellIdentifyServices is the default callback set. Host settings are read by seeding them from
 * the host model's record and copying them back.
 */
#include "app/identification.h"

#include <memory>

#include "app/capture_information.h"
#include "app/corvane_dlg.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "devicelink/unit/host_queries.h"
#include "devicelink/link/link_session.h"
#include "devicelink/shared/problem_table.h"
#include "dialogs/progress_box.h"
#include "platform/message_box.h"
#include "platform/thread_owner.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/model/system_compiler.h"

namespace app {

namespace {

// The RTU's "Reading RTU configuration" box, shown under the main dialog.
class ShellIdentifyServices final : public devicelink::IdentifyServices {
public:
  // Without a main dialog no box is created; busy_ then stays null, so Step and End do nothing.
  void BeginRtuProgress() override {
    CorvaneDlg* main = CorvaneDlg::Current();
    if (!main) return;
    busy_ = std::make_unique<dialogs::BusyDlg>(main);
    busy_->Create();
    busy_->Start("Reading", "Reading RTU configuration", 6);
  }
  void StepRtuProgress() override {
    if (busy_) busy_->Step();
  }
  void EndRtuProgress() override { busy_.reset(); }
  void ReadHostCaptureInfo(devicelink::LinkSession& link, std::string& name, std::string& version) override {
    app::ReadHostCaptureInfo(link, UnitInfo().unitVersion, name, version);
  }

private:
  // Owns the box from Begin to End. reset destroys it, and so does the services' own destruction
  // if End is never called.
  std::unique_ptr<dialogs::BusyDlg> busy_;
};

// A radio's ESN against the activated system: the host labels show the ESN
// and the unit's name there.
void LookUpRadio(CorvaneDlg* main) {
  sysdef::SystemCompiler* activated = sysdef::ModelInSlot(sysdef::kSlotActivated);
  // With no activated model, or one without units, the labels and the not-in-system flag are left
  // untouched.
  if (!activated || activated->units.empty()) return;
  const std::string& esn = UnitInfo().unitEsn;
  // The activated model becomes current for the lookup and stays current afterwards.
  sysdef::SetCurrentSystemModel(activated);
  sysdef::EsnBytes bcd{};
  // The ESN text is converted to BCD bytes for FindUnitByEsn. An unknown ESN sets unitNotInSystem,
  // which FollowUpRadio reads to offer its choices.
  sysdef::EsnTextToBcd(esn, bcd);
  std::string second;
  if (const sysdef::UnitRecord* unit = activated->FindUnitByEsn(bcd)) {
    second = "Name: " + unit->name;
  } else {
    second = "Not known in System";
    Identity().unitNotInSystem = true;
  }
  if (main) main->ShowHostLabels("ESN: " + esn, second);
}

// An accepted Host v3: its system model becomes the current one.
int AcceptHostV3(int options) {
  sysdef::SystemCompiler* model = sysdef::EnsureModelInSlot(sysdef::kSlotHost);
  sysdef::SetCurrentSystemModel(model);
  const IdentityState& id = Identity();
  // When the identified system name or version differs from the model's, the model takes the new
  // names, its load state is zeroed, and it is marked for reload.
  if (model->systemName != id.hostSystemName || model->systemVersion != id.hostSystemVersion) {
    model->systemName = id.hostSystemName;
    model->systemVersion = id.hostSystemVersion;
    model->loadState = 0;
    model->reloadFlag = 1;
  }
  // The problem bit is raised only when the archive check was asked for, the host has an archive,
  // and bit 0x40 of the comparison is clear.
  if ((options & kIdentifyCheckArchive) && model->hostArchiveIndex >= 0 && !(model->hostArchiveComparison & 0x40))
    devicelink::ProblemSet(0, 4, 1);  // the caller acts on the problem bit
  return 0;
}

// The host record keeps what the host-setting readers read, field by field.
template <typename From, typename To>
void CopyHostSettings(const From& f, To& t) {
  t.controlMode = f.controlMode;
  t.hostId = f.hostId;
  t.network = f.network;
  t.secondModbusId = f.secondModbusId;
  t.speedParity = f.speedParity;
  t.mappingOrder = f.mappingOrder;
  t.txDelay = f.txDelay;
  t.refresh = f.refresh;
  t.delayedDo = f.delayedDo;
  t.cfgWord = f.cfgWord;
  t.errorTimeout = f.errorTimeout;
  t.coilOffset = f.coilOffset;
  t.inputOffset = f.inputOffset;
  t.secondCoilOffset = f.secondCoilOffset;
  t.secondInputOffset = f.secondInputOffset;
  t.periodShifts = f.periodShifts;
}

}  // namespace

devicelink::UnitIdentity& Identified() {
  // The function-local static is created on the first call and lives until the program exits.
  // Every accessor below goes through here, so each gets the thread check.
  platform::AssertUiThread("the identity of the connected unit");
  static devicelink::UnitIdentity identity;
  return identity;
}

ConnectedUnitInfo& UnitInfo() { return Identified().unit; }
HostHealth& Health() { return Identified().health; }
IdentityState& Identity() { return Identified().state; }

int ApplyIdentification(const devicelink::IdentifyResult& r, int options) {
  // Not connected returns before anything is stored or shown. A refused or failed exchange still
  // applies what it read and shows its notices before returning 1.
  if (r.outcome == devicelink::IdentifyOutcome::NotConnected) return 1;
  devicelink::Comms().unitProductIndex = r.productIndex;
  if (r.controlModeRead) sysdef::SetControlMode(r.controlMode);
  CorvaneDlg* main = CorvaneDlg::Current();
  if (r.radioEsnRead) LookUpRadio(main);
  if (r.hostSystemRead) {
    if (r.forgetHostModelLocation) ForgetHostModelLocation();
    if (main) main->ShowHostSystem();
  }
  for (const devicelink::Notice& notice : r.notices) platform::ShowMessageBox(notice.text, "Corvane", notice.style);
  if (r.outcome != devicelink::IdentifyOutcome::Accepted) return 1;
  // Only an accepted Host v3 touches the host model; any other accepted unit returns 0.
  return r.hostV3Accepted ? AcceptHostV3(options) : 0;
}

int IdentifyConnectedDevice(int options, devicelink::IdentifyServices* services) {
  ShellIdentifyServices shell;
  devicelink::IdentifyContext context;
  context.systemKind = devicelink::Comms().systemKind;
  context.appearance = devicelink::Comms().appearance;
  devicelink::IdentifyResult result;
  {
    devicelink::LinkSession link;
    // Services passed by the caller replace the default shell ones.
    result = devicelink::IdentifyConnectedDevice(link, Identified(), context, services ? *services : shell);
  }
  return ApplyIdentification(result, options);
}

void ForgetHostModelLocation() {
  // Only the located result is reset, and a missing host model is ignored.
  if (sysdef::SystemCompiler* hostModel = sysdef::ModelInSlot(sysdef::kSlotHost)) hostModel->locatedResult = 0;
}

sysdef::CaptureLink CaptureLinkOfUnit() {
  sysdef::CaptureLink link;
  // With neither a connected Host v3 nor a current model, the link stays default-constructed.
  if (devicelink::CommsIsConnected() && devicelink::LinkDeviceType() == devicelink::DeviceType::HostV3) {
    link.hostVersion = UnitInfo().unitVersion;
    link.hostConnected = true;
  } else if (const sysdef::SystemCompiler* current = sysdef::CurrentSystemModel()) {
    // No host now: the capture stays built for the host it was last built for.
    link.hostVersion = current->compile.hostVersion;
  }
  return link;
}

devicelink::ControlModeKind GetControlMode() {
  return devicelink::ToControlMode(sysdef::ControlModes().controlMode.load());
}

int ReadAllHostSettings() {
  sysdef::SystemCompiler* model = sysdef::ModelInSlot(sysdef::kSlotHost);
  if (!model) return 0;
  devicelink::HostSettings settings;
  // The settings are seeded from the model's record first, so any field the reader does not write
  // keeps the model's value when it is copied back.
  CopyHostSettings(model->host, settings);
  {
    devicelink::LinkSession link;
    devicelink::HostQuery query(link);
    devicelink::ReadAllHostSettings(query, UnitInfo().unitVersion, settings);
  }
  CopyHostSettings(settings, model->host);
  // Returns 0 whatever the read did.
  return 0;
}

}  // namespace app
