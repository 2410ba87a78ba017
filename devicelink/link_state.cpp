/*
 * Holds the per-device-type defaults, the single link state, the stop flag and the connect status
 * text. ApplyConnectionSettings turns a settings record into link state without opening the port.
 * ResetLinkState returns the fields to their start values and clears the stop flag and status.
 * Only the status text sits behind a lock here.
 */
#include "devicelink/link_state.h"

#include <cstdio>
#include <mutex>

namespace devicelink {
namespace {

struct DeviceInfo {
  const char* name;
  uint32_t baud;
  uint32_t charDelayMs;
};

// Indexed by DeviceType, so the row order must follow the enum values 0 to 8.
constexpr DeviceInfo kDevices[kDeviceTypeCount] = {
    {"Tavix Host v1", 57600, 3},  {"Tavix Radio V1", 9600, 3}, {"Tavix Radio", 9600, 3},
    {"Tavix Surveyor", 9600, 3},  {"Kestrum", 115200, 3},      {"Two-wire Host", 57600, 3},
    {"Two-wire RTU", 9600, 20},   {"Tavix DCP Radio", 9600, 3}, {"Tavix Host v3", 57600, 1},
};

// Out-of-range types fall back to an empty name, 9600 baud and a 3 ms pause.
bool Known(int type) { return type >= 0 && type < kDeviceTypeCount; }

DeviceLinkState g_link;
std::atomic<uint8_t> g_abort{0};

std::mutex g_statusMutex;
std::string g_status;

}  // namespace

const char* DeviceTypeName(int deviceType) { return Known(deviceType) ? kDevices[deviceType].name : ""; }
uint32_t DefaultBaud(int deviceType) { return Known(deviceType) ? kDevices[deviceType].baud : 9600; }
uint32_t CharDelayMs(int deviceType) { return Known(deviceType) ? kDevices[deviceType].charDelayMs : 3; }

DeviceLinkState& Link() { return g_link; }
int LinkDeviceType() { return g_link.deviceType; }

std::atomic<uint8_t>& CommsAbortFlag() { return g_abort; }

void SetConnectStatus(const std::string& text) {
  std::lock_guard lock(g_statusMutex);
  g_status = text;
}

std::string ConnectStatus() {
  std::lock_guard lock(g_statusMutex);
  return g_status;
}

void ApplyConnectionSettings(const ConnectionSettings& s) {
  DeviceLinkState& link = Link();
  std::string port = s.port;
  // A bare number becomes a COM name ("3" becomes "COM3"), and "0" or an empty port ends as
  // "COM1". Anything else, such as a device path, is kept.
  if (!port.empty() && port.find_first_not_of("0123456789") == std::string::npos) port.insert(0, "COM");
  if (port == "COM0" || port.empty()) port = "COM1";
  link.portName = port;
  // Baud 0 takes the device type's default; for a Kestrum type that gives "baud=115200 parity=N
  // data=8 stop=1".
  const uint32_t baud = s.baud ? s.baud : DefaultBaud(s.deviceType);
  char text[64];
  std::snprintf(text, sizeof text, "baud=%u parity=N data=8 stop=%d", baud, 1);
  link.lineSettings = text;
  link.deviceType = s.deviceType;
  link.linkType = s.linkType;
  // These checks use linkType, not deviceType: a modem only on a Kestrum link, and prompt waiting
  // only on the radio-type links.
  link.modem = s.modem && s.linkType == kDeviceKestrum;
  link.phoneNumber = s.phoneNumber;
  link.modemInit = s.modemInit;
  link.inactivityLimit = s.inactivitySeconds > 0 ? s.inactivitySeconds : 300;
  link.quietOnConnect = s.linkType != kDeviceKestrum && s.linkType != kDeviceTwoWireRtu;
  link.waitForPrompt = s.linkType == kDeviceRadioV1 || s.linkType == kDeviceRadio || s.linkType == kDeviceSurveyor ||
                       s.linkType == kDeviceDcpRadio;
}

void ResetLinkState() {
  DeviceLinkState& link = Link();
  link.port.Close();
  link.port.SetModemLines(nullptr);
  link.portName.clear();
  link.lineSettings.clear();
  link.modem = false;
  // Copied from a default settings record rather than assigned from
  // literals: the same values in one place.
  const ConnectionSettings defaults;
  link.phoneNumber = defaults.phoneNumber;
  link.modemInit = defaults.modemInit;
  link.inactivityLimit = 300;
  link.deviceType = link.linkType = kDeviceHostV1;
  link.unitRole = link.unitVariant = 0;
  link.quietOnConnect = true;
  link.waitForPrompt = false;
  link.portOpen = false;
  link.lastActivity = 0;
  link.promptSeen = link.outputAfterPrompt = false;
  link.promptTracker = 0;
  link.echoSkipSet.clear();
  link.largestInputQueue = 0;
  link.echoStart = 0;
  link.passThroughDirection = 0;
  link.passThroughTime = 0;
  // Clearing the stop flag lets the waits of the next session run instead of ending at once.
  g_abort.store(0);
  SetConnectStatus("");
}

}  // namespace devicelink
