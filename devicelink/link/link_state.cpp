// The link's one module-wide state and the check of the thread that reaches it (link_state.h).
#include "devicelink/link/link_state.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "devicelink/link/port_lock.h"

namespace devicelink {
namespace {

// The single state instance. Writers reach it through Link(), while the Link...() readers load its
// atomics directly.
DeviceLinkState g_link;
std::atomic<uint8_t> g_abort{0};

// A lock of its own, apart from the port lock, so the UI can read the step text while a worker
// holds the port.
std::mutex g_statusMutex;
std::string g_status;

}  // namespace

uint32_t DefaultBaud(DeviceType type) { return DialectOf(type).defaultBaud; }
uint32_t CharDelayMs(DeviceType type) { return DialectOf(type).charDelayMs; }

// The holder check exists only in debug builds. HeldElsewhere() is false while nobody holds the
// lock, so an idle UI thread passes.
DeviceLinkState& Link() {
#ifndef NDEBUG
  if (CommsPortLock().HeldElsewhere()) {
    std::fprintf(stderr, "the device link's state touched while another thread holds the port\n");
    std::fflush(stderr);
    std::abort();
  }
#endif
  return g_link;
}

// These read g_link directly rather than through Link(), so any thread may call them without
// tripping the debug check.
DeviceType LinkDeviceType() { return g_link.deviceType.load(); }
DeviceType LinkLinkType() { return g_link.linkType.load(); }
UnitRole LinkUnitRole() { return g_link.unitRole.load(); }
int LinkUnitVariant() { return g_link.unitVariant.load(); }
bool LinkPortOpen() { return g_link.portOpen.load(); }
bool LinkModem() { return g_link.modem.load(); }
std::time_t LinkLastActivity() { return g_link.lastActivity.load(); }

std::atomic<uint8_t>& CommsAbortFlag() { return g_abort; }

void SetConnectStatus(const std::string& text) {
  std::lock_guard lock(g_statusMutex);
  g_status = text;
}

// Returns a copy taken under the lock, so the caller keeps a stable text after the lock is
// released.
std::string ConnectStatus() {
  std::lock_guard lock(g_statusMutex);
  return g_status;
}

// Port names are normalised first. "3" becomes "COM3"; "0" and "" both become "COM1"; a device
// path stays as given. A baud of 0 takes the device type's default, and the stop bits are always
// 1.
void ApplyConnectionSettings(const ConnectionSettings& s) {
  DeviceLinkState& link = Link();
  std::string port = s.port;
  if (!port.empty() && port.find_first_not_of("0123456789") == std::string::npos) port.insert(0, "COM");
  if (port == "COM0" || port.empty()) port = "COM1";
  link.portName = port;
  const uint32_t baud = s.baud ? s.baud : DefaultBaud(s.deviceType);
  char text[64];
  std::snprintf(text, sizeof text, "baud=%u parity=N data=8 stop=%d", baud, 1);
  link.lineSettings = text;
  link.deviceType = s.deviceType;
  link.linkType = s.linkType;
  // The modem permission and prompt behaviour come from the link type's dialect, not the device
  // type's.
  const Dialect& dialect = DialectOf(s.linkType);
  link.modem = s.modem && dialect.modemAllowed;
  link.phoneNumber = s.phoneNumber;
  link.modemInit = s.modemInit;
  // A limit of zero or below falls back to 300 seconds.
  link.inactivityLimit = s.inactivitySeconds > 0 ? s.inactivitySeconds : 300;
  link.quietOnConnect = dialect.quietOnConnect;
  link.waitForPrompt = dialect.waitForPrompt;
}

// Closes the port and detaches its modem lines before clearing the fields. It also clears the stop
// flag and empties the connect status.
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
  link.deviceType = DeviceType::HostV1;
  link.linkType = DeviceType::HostV1;
  link.unitRole = UnitRole::None;
  link.unitVariant = 0;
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
  g_abort.store(0);
  SetConnectStatus("");
}

}  // namespace devicelink
