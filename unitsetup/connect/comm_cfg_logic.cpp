// The connection settings dialog's rules: captions, the port list from the
// device link's port table, the window's parts, what OK asks and the
// profile section "Comms" it writes (comm_cfg_logic.h).
#include "unitsetup/connect/comm_cfg_logic.h"

#include <cctype>
#include <cstdlib>

#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "devicelink/settings/port_list.h"
#include "platform/profile.h"

namespace unitsetup {

using devicelink::DeviceType;
using devicelink::SystemKind;

const char* FamilyCaption(SystemKind family, int appearance) {
  // Appearance 1 takes the second caption; 0 or any other value takes the first.
  return devicelink::FamilyOf(family).caption[appearance == 1 ? 1 : 0];
}

int DeviceInFamily(SystemKind family, int device) {
  // Only caption slot 0 is checked: a device index with no caption there falls back to 0.
  return devicelink::DeviceCaption(family, device, 0) ? device : 0;
}

void ApplyTypesOfChoice(SystemKind family, int device) {
  devicelink::DeviceLinkState& link = devicelink::Link();
  const devicelink::DeviceChoice d = devicelink::DeriveDevice(family, device);
  link.linkType = d.linkType;
  // A DcpRadio link whose choice derives Radio keeps its device type and unit role; linkType was
  // already applied above.
  if (link.deviceType == DeviceType::DcpRadio && d.deviceType == DeviceType::Radio) return;
  link.deviceType = d.deviceType;
  // Only a HostV3 choice copies the unit role; other types keep the previous role.
  if (d.deviceType == DeviceType::HostV3) link.unitRole = d.unitRole;
}

std::string PortChoiceText(unsigned number, const char* friendlyName) {
  // A missing name gives "", so the port is left out of the list.
  if (!friendlyName) return "";
  std::string name = friendlyName;
  // The entry's value runs to the end of the entry: the name is its first line.
  name = name.substr(0, name.find_first_of("\r\n"));
  const std::string entry = "com" + std::to_string(number);
  const std::size_t com = name.find("(COM");
  // For number 3 and name "USB Serial (COM3)" this gives "com3 = USB Serial ", keeping the space
  // before "(COM".
  if (com != std::string::npos) return entry + " = " + name.substr(0, com);
  // A name that starts with "COM", such as "COM3", gives just "com3"; any other name gives "" and
  // is skipped.
  if (name.rfind("COM", 0) == 0) return entry;
  return "";
}

std::vector<PortChoice> ListPortChoices() {
  std::vector<PortChoice> out;
  devicelink::LogTiming("GetRegPortInfo");
  // A result of 0 means listed. The count is traced before the check, so a failed listing still
  // leaves a trace.
  const bool listed = devicelink::ListSerialPorts() == 0;
  devicelink::LogTiming("NPI=" + std::to_string(devicelink::PortListCount()));
  if (!listed) return out;
  for (int i = 0; i < devicelink::PortListCount(); ++i) {
    const unsigned number = devicelink::PortListNumber(i);
    devicelink::LogTiming("pi=" + std::to_string(number));
    const std::string text = PortChoiceText(number, devicelink::PortListValue(i, "FriendlyName"));
    if (text.empty()) {
      devicelink::LogTiming("COM" + std::to_string(number) + " has no name");
      continue;
    }
    out.push_back({number, text});
  }
  devicelink::LogTiming("SearchPorts");
  devicelink::LogTiming("Ready");
  return out;
}

int PortNumberOfEntry(const std::string& entry) {
  // The digits start after the three letters "com": "com12" gives 12. Anything shorter, or no
  // digit at index 3, gives 0. atoi stops at the first non-digit, so "com3 = USB Serial " gives 3.
  if (entry.size() <= 3 || !std::isdigit(static_cast<unsigned char>(entry[3]))) return 0;
  return std::atoi(entry.c_str() + 3);
}

int ClientHeight(const CommCfgHeights& h, bool advanced, bool modemShown) {
  // With full 300, advancedPart 120 and modemPart 50: advanced off gives 180, advanced with modem
  // gives 300, advanced without modem gives 250.
  if (!advanced) return h.full - h.advancedPart;
  return modemShown ? h.full : h.full - h.modemPart;
}

OkPlan PlanOk(const CommCfgChoice& c, const CommCfgCurrent& now) {
  OkPlan plan;
  // Lengths are checked first. When both fields are too long, the phone's limit of 15 is the one
  // reported.
  if (static_cast<int>(c.phone.size()) > kMaxPhoneChars || static_cast<int>(c.init.size()) > kMaxInitChars) {
    const int limit = static_cast<int>(c.phone.size()) > kMaxPhoneChars ? kMaxPhoneChars : kMaxInitChars;
    plan.refusal = "Please enter no more than " + std::to_string(limit) + " characters.";
    return plan;
  }
  // A modem needs a phone number; this is only checked once both lengths pass.
  if (c.modem && c.phone.empty()) {
    plan.refusal = "Missing phone number";
    return plan;
  }
  plan.portChanged = c.port != now.port;
  plan.familyOrDeviceChanged = c.family != now.family || c.device != now.device;
  // Only asked while connected. Changes to init, inactivity, appearance or the filter never ask.
  plan.askDisconnect = now.connected && (plan.portChanged || plan.familyOrDeviceChanged || c.modem != now.modem ||
                                         c.phone != now.phone);
  return plan;
}

void WriteCommsSection(platform::Profile& profile, const CommCfgChoice& c) {
  profile.WriteString("Comms", "System", devicelink::FamilyOf(c.family).profileText);
  const char* device = devicelink::DeviceProfileText(c.family, c.device);
  // A device with no profile text is stored as an empty string.
  profile.WriteString("Comms", "Device", device ? device : "");
  profile.WriteInt("Comms", "Port", c.port);
  profile.WriteInt("Comms", "advanced", c.advanced ? 1 : 0);
  profile.WriteInt("Comms", "modem", c.modem ? 1 : 0);
  profile.WriteInt("Comms", "appearance", c.appearance);
  profile.WriteInt("Comms", "FW_Filter", c.fwFilter);
  // With the modem off, Number, Init and Inactivity are not written, so earlier stored values
  // stay.
  if (c.modem) {
    profile.WriteString("Comms", "Number", c.phone);
    profile.WriteString("Comms", "Init", c.init);
    profile.WriteInt("Comms", "Inactivity", c.inactivity);
  }
}

}  // namespace unitsetup
