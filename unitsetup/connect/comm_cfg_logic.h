#pragma once
// The rules of the connection settings dialog, apart from any widget: the
// captions of the family and device buttons, the device a family falls back
// to, the port list's entries and numbers, the window's height with and
// without its advanced and modem parts, the types a choice selects, what OK
// must ask and store, and the profile section "Comms" it writes.
#include <string>
#include <vector>

#include "devicelink/dialect.h"

namespace platform {
class Profile;
}

namespace unitsetup {

constexpr int kMaxPhoneChars = 15;
constexpr int kMaxInitChars = 127;
constexpr int kMaxInactivitySeconds = 120000;
constexpr int kMinDebugLimitMb = 10;
constexpr int kMaxDebugLimitMb = 2000;

// What the dialog shows and the user changes.
struct CommCfgChoice {
  devicelink::SystemKind family = devicelink::SystemKind::TavixV3;
  int device = 0;
  int port = 1;  // COM number
  bool advanced = false;
  int appearance = 0;
  int fwFilter = 1;
  bool modem = false;
  std::string phone = "0";
  std::string init = "ate0x3&c1&d2";
  int inactivity = 300;
  int debugLimitMb = 100;
};

// The family button's caption; the fourth button keeps "Kestrum".
const char* FamilyCaption(devicelink::SystemKind family, int appearance);
// A device whose button has no caption in the family falls back to the first.
int DeviceInFamily(devicelink::SystemKind family, int device);

// The link's types as the dialog opens, derived from the shown family and
// device: a data-collection radio the identification found stays one while
// the choice is a radio unit; otherwise the choice decides. The unit role
// changes only for a v3 host. Applied to the link state.
void ApplyTypesOfChoice(devicelink::SystemKind family, int device);

// One entry of the port list: "com3 = USB Serial " for a port whose friendly
// name carries "(COM", "com3" for one named only "COM3".
struct PortChoice {
  unsigned number = 0;
  std::string text;
};
// From the device link's port list (no port is opened); each step goes to
// the timing trace. Ports whose name is neither are left out.
std::vector<PortChoice> ListPortChoices();
// The entry text of a port with its friendly name; "" when it is not listed.
std::string PortChoiceText(unsigned number, const char* friendlyName);
// The number after the entry's first three letters; 0 when none.
int PortNumberOfEntry(const std::string& entry);

// The window's client height from the template's full height: the advanced
// part (from the bottom of the Advanced group to the bottom of the modem
// group) goes while advanced is off, the modem part (from the bottom of the
// debug limit to the bottom of the modem group) while the modem is hidden.
struct CommCfgHeights {
  int full = 0;
  int advancedPart = 0;
  int modemPart = 0;
};
int ClientHeight(const CommCfgHeights& heights, bool advanced, bool modemShown);
// The modem part is shown for the Kestrum family only.
inline bool ModemPartShown(devicelink::SystemKind family) { return family == devicelink::SystemKind::Kestrum; }

// What OK does with a choice against the link in force.
struct CommCfgCurrent {
  devicelink::SystemKind family = devicelink::SystemKind::TavixV3;
  int device = 0;
  int port = 1;
  bool modem = false;
  std::string phone;
  bool connected = false;
};
struct OkPlan {
  std::string refusal;       // a box that keeps the dialog open and stores nothing
  bool askDisconnect = false;  // "You are currently connected to a different device. Disconnect?"
  bool portChanged = false;
  bool familyOrDeviceChanged = false;
};
OkPlan PlanOk(const CommCfgChoice& choice, const CommCfgCurrent& current);

// Section "Comms": System, Device, Port, advanced, modem, appearance,
// FW_Filter, and with the modem on Number, Init and Inactivity.
void WriteCommsSection(platform::Profile& profile, const CommCfgChoice& choice);

}  // namespace unitsetup
