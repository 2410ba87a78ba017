#pragma once
// Who the connected unit is. Identification asks the unit in the dialect of
// its link type and fills a UnitIdentity (the unit, its firmware and ESN, a
// host's health and what it reported); it refines the unit's kind in the
// link state and says in an IdentifyResult what the caller has to show and
// do: the boxes in order, the product row, the control mode a host reported,
// and the follow-ups that belong to the system model. It shows nothing and
// holds no window: the main dialog and the About box render the result.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devicelink/control_mode.h"
#include "devicelink/dialect.h"

namespace devicelink {

class LinkSession;

struct ConnectedUnitInfo {
  std::string unitVersion;       // as the unit reports it, with or without "v"
  std::string unitEsn;
  std::string unitBuild;         // radios
  std::string unitExtraText;     // radios
  std::string unitDateText;      // radios
  std::string unitShortVersion;  // radios
  std::vector<int> unitCards;    // hosts: at most 10 card model numbers
  std::string muxVersion;
  std::string muxEsn;
  int versionNumber = 0;
  int versionCode = 0;
  int unitVariant = 0;  // UnitVariantBits
};

struct HostHealth {
  uint16_t checkFlags = 0;
  uint16_t systemError = 0;
  int aliveMinutes = 0;
  uint16_t restartCount = 0;
  int restartLimit = 5;
  int restartExtra = 7;
  bool safeModeLocked = false;
};

struct IdentityState {
  bool muxCapable = false;
  bool hostIsV2Plus = false;
  bool hostIsV3 = false;
  bool unitNotInSystem = false;
  // Raised by every connect, lowered once the v1-capture notice was given.
  bool v1CaptureNoticePending = false;
  int routeCycle = 128;
  int pendingChanges = 0;
  std::string pendingText;
  std::string hostSystemName;
  std::string hostSystemVersion;
  std::string hostSystemStatus;
};

// What the last identification found. Only the fields identification names
// are cleared when it begins: the card list changes only when one is read,
// hostIsV2Plus only for a radio host, the host system only for a Host v3.
struct UnitIdentity {
  ConnectedUnitInfo unit;
  HostHealth health;
  IdentityState state;
};

// A box for the caller to show.
struct Notice {
  std::string text;
  unsigned style = 0;  // platform::MessageBoxStyle
};

enum class IdentifyOutcome {
  Accepted,      // identified and it fits the settings
  NotConnected,  // no unit connected: nothing was asked, nothing to show
  Failed,        // the exchange failed: "Connection lost" is among the notices
  Refused,       // the unit does not fit the settings (the link was released)
};

struct IdentifyResult {
  IdentifyOutcome outcome = IdentifyOutcome::NotConnected;
  std::vector<Notice> notices;  // in the order they are to be shown
  int productIndex = -1;        // row of the firmware product table
  int queryStatus = 0;          // HostQueryStatusCode; TooSlow for a radio slow to say its version
  bool controlModeRead = false;
  ControlModeKind controlMode = kControlNone;  // what a host reported
  bool radioEsnRead = false;    // a radio's ESN is known: the caller looks it up in the activated system
  bool hostSystemRead = false;  // a Host v3's capture information was read: the caller shows it
  bool forgetHostModelLocation = false;  // the host holds no system the caller can know
  bool hostV3Accepted = false;  // a Host v3 fits: the caller makes the host's system model current
};

// What identification needs of the layers above it.
class IdentifyServices {
public:
  virtual ~IdentifyServices() = default;
  // The system name and version in a Host v3's capture information, read
  // over the same session. Empty when unknown.
  virtual void ReadHostCaptureInfo(LinkSession& link, std::string& name, std::string& version);
  // A two-wire RTU's "ID..." line: sets unit.unitVersion and unit.unitVariant
  // (kVariantRtuX8 for an RTUx8) and keeps whatever else the caller wants.
  virtual void ParseRtuIdLine(const std::string& text, ConnectedUnitInfo& unit);
  // The "Reading RTU configuration" progress of an RTU identification.
  virtual void BeginRtuProgress() {}
  virtual void StepRtuProgress() {}
  virtual void EndRtuProgress() {}
};

struct IdentifyContext {
  SystemKind systemKind = SystemKind::TavixV3;
  int appearance = 0;
};

// Asks the connected unit who it is, on the caller's session. The unit's
// kind in the link state (role, variant, and for radios the types) and the
// problem table are updated here; everything else is in `identity` and the
// result.
IdentifyResult IdentifyConnectedDevice(LinkSession& link, UnitIdentity& identity, const IdentifyContext& context,
                                       IdentifyServices& services);

// --- Rules, testable without a unit --------------------------------------

const char* HostSystemErrorText(int number);  // nullptr outside 100..114
// RestartLimit and RestartExtra of a host version.
void SetRestartLimits(const std::string& version, HostHealth& health);
// Problem bits 2.k for each restart beyond the limit.
void SetRestartProblemBits(const std::string& version, const HostHealth& health);
// The safe-mode warning; sets or clears safeModeLocked.
std::string FormatSafeModeWarning(const std::string& version, HostHealth& health);

struct CheckLine {
  uint16_t overlayStatus = 0;
  uint16_t checkFlags = 0;
  uint16_t systemError = 0;
};
// A lower-cased "check a.b.c" line; false when it does not scan.
bool ParseCheckLine(const std::string& line, CheckLine* out);
// The controller kind a "ctrl=" line names.
ControlModeKind ControllerKindOfLine(const std::string& line);
// The numbers of a "Cards" line (at most 10); empty for a "Total" line.
std::vector<int> ParseCardsLine(const std::string& line);
// "19"/"38" and "odd"/"even" into the host's speed-and-parity code.
uint8_t SpeedParityCode(const std::string& speedText, const std::string& parityText);

// The radio's "Version: " line into version, build, extra and date texts.
bool ParseRadioVersionLine(const std::string& line, ConnectedUnitInfo& info);
struct RadioClass {
  UnitRole unitRole = UnitRole::None;
  int unitVariant = 0;
  int productIndex = 3;
  DeviceType newType = DeviceType::Radio;
  std::string refusal;  // "" when the unit is accepted
};
RadioClass ClassifyRadio(const std::string& versionLine, DeviceType linkType, SystemKind systemKind);

// The host warning: overlays, safe mode, a v1 capture, faulty capture
// parts. flashShowsV1Capture is asked only when the old-firmware test needs
// the unit. Sets the problem bits of the capture categories.
std::string BuildHostWarning(const std::string& version, HostHealth& health, uint16_t overlayStatus,
                             bool& v1NoticePending, const std::function<bool()>& flashShowsV1Capture);

// "You have been disconnected!..." for a host that does not fit the settings.
std::string HostMismatchMessage(const std::string& esn, const std::string& version, DeviceType linkType,
                                bool hostIsV2Plus, DeviceType deviceType, int appearance);
// "CONNECTION ERROR !..." for a radio that does not fit the settings.
std::string RadioRefusalMessage(const std::string& reason, const ConnectedUnitInfo& unit);

}  // namespace devicelink
