/*
 * Holds the constant tables for each device type, each unit role and each system family, and the
 * lookups that read them. Every lookup bounds-checks its index and falls back to a fixed row:
 * HostV1 for a dialect, TavixV3 for a family, "" for a role, nullptr for a device caption. The
 * dialect and family rows are indexed by their enum value, so each table's order must match its
 * enumeration. SelectDevice matches the profile's two texts to a family and a choice, and then
 * passes them through DeriveDevice to get the link type, device type, role and default product
 * row.
 */
#include "devicelink/dialect.h"

#include <cstring>

namespace devicelink {
namespace {

using D = DeviceType;

// Only the two-wire RTU row uses this set; every other row's echoSkipSet is "".
constexpr const char* kRtuStatusMarks = "!\"#$%&'";

// One row per device type, in the order of the enumeration.
constexpr Dialect kDialects[kDeviceTypeCount] = {
    {D::HostV1, "Tavix Host v1", "Veltrane Host v1", 57600, SpeedOrder::Configured, 3, false, false, "hello",
     "Terminal Ready", Greeting::Hello, 2, true, false, QuietRule::HostCommands, true, false, "", false,
     IdentifyPath::Host, 9, "TavixHost_v1"},
    {D::RadioV1, "Tavix Radio V1", "Veltrane RTU v1", 9600, SpeedOrder::Configured, 3, true, true, "hello", "Hello",
     Greeting::Hello, 2, true, true, QuietRule::Radio, true, false, "", false, IdentifyPath::RadioV1, 3,
     "TavixRemote"},
    {D::Radio, "Tavix Radio", "Veltrane RTU", 9600, SpeedOrder::RadioSteps, 3, true, true, "free", "Free:",
     Greeting::Hello, 2, true, false, QuietRule::Radio, true, false, "", false, IdentifyPath::Radio, 3,
     "TavixRemote"},
    {D::Surveyor, "Tavix Surveyor", "Veltrane Surveyor", 9600, SpeedOrder::RadioSteps, 3, true, true, "free",
     "Free:", Greeting::Hello, 2, true, false, QuietRule::Radio, true, false, "", false, IdentifyPath::Radio, 3,
     "TavixRemote"},
    {D::Kestrum, "Kestrum", "Kestrum", 115200, SpeedOrder::Configured, 3, true, false, "hello", "Terminal Ready",
     Greeting::Hello, 2, true, false, QuietRule::Quiet, false, true, "", false, IdentifyPath::Kestrum, 12,
     "Kestrum"},
    {D::TwoWireHost, "Two-wire Host", "Brevant Host", 57600, SpeedOrder::Alternating, 3, true, false, "hello",
     "Terminal Ready", Greeting::Hello, 1, true, false, QuietRule::TwoWireHost, true, false, "", false,
     IdentifyPath::Host, 2, "D2I"},
    {D::TwoWireRtu, "Two-wire RTU", "Brevant RTU", 9600, SpeedOrder::Configured, 20, true, false, "hi", "??",
     Greeting::Q00, 0, true, false, QuietRule::Quiet, false, false, kRtuStatusMarks, true, IdentifyPath::TwoWireRtu,
     0, "r2aZAD"},
    {D::DcpRadio, "Tavix DCP Radio", "Veltrane RTU", 9600, SpeedOrder::RadioSteps, 3, true, true, "free", "Free:",
     Greeting::Hello, 2, false, false, QuietRule::Radio, true, false, "", false, IdentifyPath::Radio, 7,
     "TavixDCP"},
    {D::HostV3, "Tavix Host v3", "Veltrane Host v3", 57600, SpeedOrder::Configured, 1, false, false, "hello",
     "Terminal Ready", Greeting::Hello, 2, true, false, QuietRule::HostCommands, true, false, "", false,
     IdentifyPath::Host, 10, "TavixHost_v3"},
};

// Indexed by UnitRole value and then by appearance column; row 0 is UnitRole::None, so its names
// are empty, and UnitRoleName's bound of 4 matches the five rows.
constexpr const char* kRoleNames[5][2] = {
    {"", ""},
    {"Tavix Base", "Veltrane Base"},
    {"Tavix Remote", "Veltrane RTU"},
    {"Tavix Host v3", "Veltrane Host v3"},
    {"Two-wire RTUx8", "Brevant RTUx8"},
};

// Unused device slots have nullptr captions and a filler type of HostV1. ValidChoice checks only
// the range, so such a slot gives nullptr from DeviceCaption and HostV1 from DeriveDevice (Kestrum
// choice 1 gives HostV1).
constexpr Family kFamilies[kSystemKindCount] = {
    {SystemKind::TavixV1,
     "TavixV1",
     {"Tavix System v1", "Veltrane v1"},
     {{{"Host unit", "Host"}, D::HostV1},
      {{"Radio unit", "Base / RTU"}, D::Radio},
      {{"Surveyor", "Surveyor"}, D::Surveyor},
      {{nullptr, nullptr}, D::HostV1}}},
    {SystemKind::TavixV3,
     "TavixV3",
     {"Tavix System v3", "Veltrane v3"},
     {{{"Host unit", "Host"}, D::HostV3},
      {{"Radio unit", "Base / RTU"}, D::Radio},
      {{"Surveyor", "Surveyor"}, D::Surveyor},
      {{nullptr, nullptr}, D::HostV1}}},
    {SystemKind::TwoWire,
     "Twowire",
     {"Two-wire System", "Brevant"},
     {{{"Host unit", "Host"}, D::TwoWireHost},
      {{"RTU", "RTU"}, D::TwoWireRtu},
      {{nullptr, nullptr}, D::HostV1},
      {{nullptr, nullptr}, D::HostV1}}},
    {SystemKind::Kestrum,
     "Kestrum",
     {"Kestrum", "Kestrum"},
     {{{"Host unit", "Host"}, D::Kestrum},
      {{nullptr, nullptr}, D::HostV1},
      {{nullptr, nullptr}, D::HostV1},
      {{nullptr, nullptr}, D::HostV1}}},
};

// Only appearance 1 selects the customer column; 0, 2 or a negative value all give the standard
// one.
int Column(int appearance) { return appearance == 1 ? 1 : 0; }
bool ValidChoice(int choice) { return choice >= 0 && choice < kFamilyDevices; }

}  // namespace

DeviceType DeviceTypeFromIndex(int index) {
  return index >= 0 && index < kDeviceTypeCount ? static_cast<DeviceType>(index) : D::HostV1;
}

const Dialect& DialectOf(DeviceType type) {
  const int i = Index(type);
  // An out-of-range value falls back to row 0, the HostV1 dialect.
  return kDialects[i >= 0 && i < kDeviceTypeCount ? i : 0];
}

// A rate outside the steps restarts the cycle. Under RadioSteps, 57600 and the configured 0 both
// give 9600. Under Alternating, anything other than 57600 (0 included) gives 57600.
uint32_t NextRate(const Dialect& dialect, uint32_t rate) {
  switch (dialect.speedOrder) {
    case SpeedOrder::RadioSteps:
      switch (rate) {
        case 9600: return 19200;
        case 19200: return 38400;
        case 38400: return 57600;
        default: return 9600;
      }
    case SpeedOrder::Alternating: return rate == 57600 ? 115200 : 57600;
    case SpeedOrder::Configured: break;
  }
  // Configured returns 0, which callers read as "keep the configured speed".
  return 0;
}

bool IsRadio(DeviceType t) { return t == D::RadioV1 || t == D::Radio || t == D::Surveyor || t == D::DcpRadio; }

const char* DeviceTypeName(DeviceType type) { return DialectOf(type).name; }

const char* DeviceDisplayName(DeviceType type, int appearance) {
  const Dialect& d = DialectOf(type);
  return Column(appearance) == 1 ? d.customerName : d.name;
}

const char* UnitRoleName(UnitRole role, int appearance) {
  const int i = Index(role);
  return i >= 0 && i <= 4 ? kRoleNames[i][Column(appearance)] : "";
}

const Family& FamilyOf(SystemKind kind) {
  const int i = Index(kind);
  // An out-of-range kind falls back to the TavixV3 family.
  return kFamilies[i >= 0 && i < kSystemKindCount ? i : Index(SystemKind::TavixV3)];
}

const char* DeviceCaption(SystemKind kind, int choice, int appearance) {
  return ValidChoice(choice) ? FamilyOf(kind).devices[choice].caption[Column(appearance)] : nullptr;
}

const char* DeviceProfileText(SystemKind kind, int choice) { return DeviceCaption(kind, choice, 0); }

// Tracing TavixV3 choice 0: the table gives HostV3, so deviceType stays HostV3, linkType becomes
// HostV1 and unitRole becomes HostV3. An invalid choice gives HostV1 for both types and role None.
DeviceChoice DeriveDevice(SystemKind kind, int choice) {
  DeviceChoice d;
  d.linkType = ValidChoice(choice) ? FamilyOf(kind).devices[choice].type : D::HostV1;
  d.deviceType = d.linkType;
  d.unitRole = UnitRole::None;
  if (d.deviceType == D::HostV3) {
    d.linkType = D::HostV1;
    d.unitRole = UnitRole::HostV3;
  }
  return d;
}

// Both texts must be non-null for strcmp. Only the first family whose profileText matches is used,
// and device captions are compared in the standard column only. A device text that matches no
// caption keeps choice 0. With no matching family the defaults stay, giving TavixV3 choice 0,
// which is a HostV3 device.
DeviceSelection SelectDevice(const char* systemText, const char* deviceText, bool kestrumOption) {
  DeviceSelection s;
  for (const Family& f : kFamilies) {
    if (std::strcmp(systemText, f.profileText) != 0) continue;
    // Choice stays 0 here, so the selection becomes the Two-wire Host.
    if (f.kind == SystemKind::Kestrum && !kestrumOption) {
      s.systemKind = SystemKind::TwoWire;
      break;
    }
    s.systemKind = f.kind;
    for (int d = 0; d < kFamilyDevices; ++d) {
      const char* text = f.devices[d].caption[0];
      if (text && std::strcmp(deviceText, text) == 0) s.deviceChoice = d;
    }
    break;
  }
  s.device = DeriveDevice(s.systemKind, s.deviceChoice);
  // Taken from the device type, not the link type: a Host v3 gets row 10, where its HostV1 link
  // row would give 9.
  s.unitProductIndex = DialectOf(s.device.deviceType).productIndex;
  return s;
}

}  // namespace devicelink
