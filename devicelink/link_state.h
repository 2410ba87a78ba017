#pragma once
// The one module-wide state of the link to the connected unit. It belongs to
// whichever thread holds the port (see port_lock.h); the few fields other
// threads touch are atomics or sit behind their own lock here.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/serial_port.h"

namespace devicelink {

enum DeviceType : int {
  kDeviceHostV1 = 0,
  kDeviceRadioV1 = 1,
  kDeviceRadio = 2,
  kDeviceSurveyor = 3,
  kDeviceKestrum = 4,
  kDeviceTwoWireHost = 5,
  kDeviceTwoWireRtu = 6,
  kDeviceDcpRadio = 7,
  kDeviceHostV3 = 8,
  kDeviceTypeCount = 9,
};

// Names used in log lines; "" for an unknown type.
const char* DeviceTypeName(int deviceType);
uint32_t DefaultBaud(int deviceType);
// Pause after each character of a paced command, in ms.
uint32_t CharDelayMs(int deviceType);

struct DeviceLinkState {
  // Connection settings.
  std::string portName;      // "COMn" or a device path
  std::string lineSettings;  // "baud=%d parity=N data=8 stop=%d"
  bool modem = false;
  std::string phoneNumber = "0";
  std::string modemInit = "ate0x3&c1&d2";
  double inactivityLimit = 300;
  int deviceType = kDeviceHostV1;
  int linkType = kDeviceHostV1;
  int unitRole = 0;     // 1 Base radio
  int unitVariant = 0;  // 4: the eight-way Two-wire RTU
  bool quietOnConnect = true;
  bool waitForPrompt = false;

  // The port.
  platform::SerialPort port;
  bool portOpen = false;
  std::time_t lastActivity = 0;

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

DeviceLinkState& Link();
int LinkDeviceType();

// The program-wide stop flag: every wait of the link ends when it is set.
std::atomic<uint8_t>& CommsAbortFlag();
inline bool Aborted() { return CommsAbortFlag().load(std::memory_order_relaxed) != 0; }

// The step text the "Connecting" window shows; written by the connect worker.
void SetConnectStatus(const std::string& text);
std::string ConnectStatus();

// The settings of the connection (port number 0 becomes 1; baud 0 takes the
// device type's default; a modem only for Kestrum systems).
struct ConnectionSettings {
  std::string port = "COM1";  // "COMn", a bare number, or a device path
  int deviceType = kDeviceHostV1;
  int linkType = kDeviceHostV1;
  uint32_t baud = 0;
  bool modem = false;
  std::string phoneNumber = "0";
  std::string modemInit = "ate0x3&c1&d2";
  double inactivitySeconds = 300;
};
void ApplyConnectionSettings(const ConnectionSettings& settings);

// Puts every field of the link back to its start value (tests, restart).
// The port must be closed.
void ResetLinkState();

}  // namespace devicelink
