/*
 * Reads the Comms section of the profile into a CommsProfile, turns the system and device texts
 * into a DeviceSelection, and looks up names, product indexes and firmware prefixes in fixed
 * tables indexed by device type. Comms() holds the one settings object for the run, made on its
 * first call.
 */
#include "devicelink/comms_settings.h"

#include "devicelink/link_state.h"
#include "platform/profile.h"

namespace devicelink {

namespace {

// The customer-brand name, the product index and the firmware prefix of
// each device type; the standard name and the line speed live with the link.
struct DeviceRow {
  const char* customerName;
  int productIndex;
  const char* prefix;
};

// Row t belongs to device type t; DefaultProductIndex and DeviceFirmwarePrefix read it only after
// ValidType accepts t.
const DeviceRow kDevices[kDeviceTypeCount] = {
    {"Veltrane Host v1", 9, "TavixHost_v1"}, {"Veltrane RTU v1", 3, "TavixRemote"},
    {"Veltrane RTU", 3, "TavixRemote"},      {"Veltrane Surveyor", 3, "TavixRemote"},
    {"Kestrum", 12, "Kestrum"},              {"Brevant Host", 2, "D2I"},
    {"Brevant RTU", 0, "r2aZAD"},            {"Veltrane RTU", 7, "TavixDCP"},
    {"Veltrane Host v3", 10, "TavixHost_v3"},
};

// Rows by unit role 0 to 4, columns by appearance: 0 standard, 1 customer brand.
const char* const kRoleNames[5][2] = {
    {"", ""},
    {"Tavix Base", "Veltrane Base"},
    {"Tavix Remote", "Veltrane RTU"},
    {"Tavix Host v3", "Veltrane Host v3"},
    {"Two-wire RTUx8", "Brevant RTUx8"},
};

struct KindRow {
  const char* text;
  const char* devices[3];
  int types[3];
};

// Rows follow SystemKind order; device choice d of a kind selects types[d], and a null device text
// with type -1 marks a choice the kind lacks.
const KindRow kKinds[4] = {
    {"TavixV1", {"Host unit", "Radio unit", "Surveyor"}, {0, 2, 3}},
    {"TavixV3", {"Host unit", "Radio unit", "Surveyor"}, {8, 2, 3}},
    {"Twowire", {"Host unit", "RTU", nullptr}, {5, 6, -1}},
    {"Kestrum", {"Host unit", nullptr, nullptr}, {4, -1, -1}},
};

// Any appearance other than 1 falls back to the standard column.
int Column(int appearance) { return appearance == 1 ? 1 : 0; }
bool ValidType(int t) { return t >= 0 && t < kDeviceTypeCount; }

}  // namespace

CommsProfile ReadCommsProfile(platform::Profile& p) {
  CommsProfile c;
  c.system = p.GetString("Comms", "System", "Not found");
  c.device = p.GetString("Comms", "Device", "Not found");
  c.comPort = p.GetInt("Comms", "Port", 1);
  // A stored port of 0 becomes 1, as an inactivity limit of 0 becomes 300 seconds below.
  if (c.comPort == 0) c.comPort = 1;
  c.advancedMode = p.GetInt("Comms", "advanced", 0) != 0;
  c.appearance = p.GetInt("Comms", "appearance", 0);
  c.firmwareFilter = p.GetInt("Comms", "FW_Filter", 1);
  c.modemMode = p.GetInt("Comms", "modem", 0) != 0;
  c.modemNumber = p.GetString("Comms", "Number", "0");
  c.modemInit = p.GetString("Comms", "Init", "ate0x3&c1&d2");
  c.inactivityLimit = p.GetInt("Comms", "Inactivity", 300);
  if (c.inactivityLimit == 0) c.inactivityLimit = 300;
  return c;
}

DeviceSelection SelectDevice(const std::string& systemText, const std::string& deviceText, bool kestrumOption) {
  DeviceSelection s;
  s.systemKind = kKindTavixV3;
  s.deviceChoice = 0;
  // Example: "Twowire" with "RTU" gives kind 2, choice 1, device type 6; an unmatched device text
  // keeps choice 0, the host unit.
  for (int k = 0; k < 4; ++k) {
    if (systemText != kKinds[k].text) continue;
    if (k == kKindKestrum && !kestrumOption) {
      s.systemKind = kKindTwoWire;
      break;
    }
    s.systemKind = k;
    for (int d = 0; d < 3; ++d)
      if (kKinds[k].devices[d] && deviceText == kKinds[k].devices[d]) s.deviceChoice = d;
    break;
  }
  s.deviceType = kKinds[s.systemKind].types[s.deviceChoice];
  s.linkType = s.deviceType;
  s.unitRole = 0;
  // Type 8 (Host v3) links as type 0 with unit role 3; every other type links as itself with role
  // 0.
  if (s.deviceType == 8) {
    s.linkType = 0;
    s.unitRole = 3;
  }
  s.unitProductIndex = DefaultProductIndex(s.deviceType);
  return s;
}

// An out-of-range type gives "", whatever the appearance.
const char* DeviceDisplayName(int t, int appearance) {
  if (!ValidType(t)) return "";
  return Column(appearance) == 1 ? kDevices[t].customerName : DeviceTypeName(t);
}

const char* UnitRoleName(int role, int appearance) {
  return role >= 0 && role <= 4 ? kRoleNames[role][Column(appearance)] : "";
}

int DefaultProductIndex(int t) { return ValidType(t) ? kDevices[t].productIndex : -1; }
const char* DeviceFirmwarePrefix(int t) { return ValidType(t) ? kDevices[t].prefix : ""; }

// Function-local static: made on the first call and shared by every caller for the run.
CommsSettings& Comms() {
  static CommsSettings settings;
  return settings;
}

}  // namespace devicelink
