#pragma once
// The identity of the connected unit as the program keeps and shows it.
// Identification itself is the device link's (devicelink/unit/unit_identity.h):
// it answers with a typed result, which this file stores in the one record
// of the last identification, shows (its boxes, the main dialog's labels)
// and applies to the system models and the control mode.
//
// Ownership: the record belongs to the UI thread; debug builds stop when
// another thread touches it.
#include "devicelink/control_mode.h"
#include "devicelink/unit/unit_identity.h"
#include "sysdef/capture/host_capture.h"

namespace app {

using devicelink::ConnectedUnitInfo;
using devicelink::HostHealth;
using devicelink::IdentityState;

// The last identification.
devicelink::UnitIdentity& Identified();
ConnectedUnitInfo& UnitInfo();
HostHealth& Health();
IdentityState& Identity();

// Options of an identification.
enum IdentifyOptions : int {
  // Also check the host's archive against the user database.
  kIdentifyCheckArchive = 1,
};

// Asks the connected unit who it is (in a session of its own), stores and
// shows what it found. 0 when the unit was identified and accepted; 1 when
// no unit is connected, the exchange failed or the unit was refused.
// Without services the default ones show the RTU's progress box under the
// main dialog.
int IdentifyConnectedDevice(int options = 0, devicelink::IdentifyServices* services = nullptr);
// Shows and applies a result of the device link's identification; the same
// 0 or 1.
int ApplyIdentification(const devicelink::IdentifyResult& result, int options);

// The host model no longer knows where its system's folders are.
void ForgetHostModelLocation();
// What a model's capture is built for: the connected Host v3's firmware,
// else the host the current model last built for, none connected.
sysdef::CaptureLink CaptureLinkOfUnit();

devicelink::ControlModeKind GetControlMode();
// Reads every setting of the connected host into the host record of the
// host-system model, when that model exists. Returns 0.
int ReadAllHostSettings();

}  // namespace app
