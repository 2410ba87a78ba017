#pragma once
// The one module-wide state of the link to the connected unit.
//
// Ownership: the state belongs to the thread that holds the port (a
// LinkSession, port_lock.h), or to the UI thread while no thread holds it;
// in debug builds Link() stops the program when a thread reaches it while
// another thread holds the port. The unit's kind (device type, link type,
// role, variant), the modem flag, the open flag and the last activity are
// atomics that any thread may read through the Link...() readers below.
// The stop flag is an atomic and the connect status has its own lock.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>

#include "devicelink/dialect.h"
#include "platform/serial_port.h"

namespace devicelink {

uint32_t DefaultBaud(DeviceType type);
// Pause after each character of a paced command, in ms.
uint32_t CharDelayMs(DeviceType type);

struct DeviceLinkState {
  // Connection settings (written by the UI thread while no session runs).
  std::string portName;      // "COMn" or a device path
  std::string lineSettings;  // "baud=%d parity=N data=8 stop=%d"
  std::atomic<bool> modem{false};
  std::string phoneNumber = "0";
  std::string modemInit = "ate0x3&c1&d2";
  double inactivityLimit = 300;
  bool quietOnConnect = true;
  bool waitForPrompt = false;

  // The unit's kind: the settings set it, identification refines it.
  std::atomic<DeviceType> deviceType{DeviceType::HostV1};
  std::atomic<DeviceType> linkType{DeviceType::HostV1};
  std::atomic<UnitRole> unitRole{UnitRole::None};
  std::atomic<int> unitVariant{0};  // kVariantRtuX8: the eight-way Two-wire RTU

  // The port.
  platform::SerialPort port;
  std::atomic<bool> portOpen{false};
  std::atomic<std::time_t> lastActivity{0};

  // The exchange.
  bool promptSeen = false;
  bool outputAfterPrompt = false;
  int promptTracker = 0;
  std::string echoSkipSet;
  int largestInputQueue = 0;
  std::time_t echoStart = 0;
  int passThroughDirection = 0;
  std::time_t passThroughTime = 0;
};

// The state, for the thread that holds the port (or any while none does).
DeviceLinkState& Link();
// Readers any thread may call.
DeviceType LinkDeviceType();
DeviceType LinkLinkType();
UnitRole LinkUnitRole();
int LinkUnitVariant();
bool LinkPortOpen();
bool LinkModem();
std::time_t LinkLastActivity();

// The program-wide stop flag: every wait of the link ends when it is set.
std::atomic<uint8_t>& CommsAbortFlag();
inline bool Aborted() { return CommsAbortFlag().load(std::memory_order_relaxed) != 0; }

// The step text the "Connecting" window shows; written by the connect worker.
void SetConnectStatus(const std::string& text);
std::string ConnectStatus();

// The settings of the connection (port number 0 becomes 1; baud 0 takes the
// device type's default; a modem only where the link type allows one).
struct ConnectionSettings {
  std::string port = "COM1";  // "COMn", a bare number, or a device path
  DeviceType deviceType = DeviceType::HostV1;
  DeviceType linkType = DeviceType::HostV1;
  uint32_t baud = 0;
  std::atomic<bool> modem{false};
  std::string phoneNumber = "0";
  std::string modemInit = "ate0x3&c1&d2";
  double inactivitySeconds = 300;
};
void ApplyConnectionSettings(const ConnectionSettings& settings);

// Puts every field of the link back to its start value (tests, restart).
// The port must be closed.
void ResetLinkState();

}  // namespace devicelink
