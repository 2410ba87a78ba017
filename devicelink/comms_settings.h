#pragma once
// The connection settings as the profile holds them (section Comms), the
// device type they select, the names of the device types and unit roles in
// the two appearances (0 standard, 1 customer brand), and the settings in
// force for the run. Read and written on the UI thread only: the main dialog
// sets them from the profile, the feature dialogs read them.
#include <cstdint>
#include <string>

namespace platform {
class Profile;
}

namespace devicelink {

struct CommsProfile {
  std::string system = "Not found";
  std::string device = "Not found";
  int comPort = 1;
  bool advancedMode = false;
  int appearance = 0;
  int firmwareFilter = 1;
  bool modemMode = false;
  std::string modemNumber = "0";
  std::string modemInit = "ate0x3&c1&d2";
  int inactivityLimit = 300;  // seconds
};
CommsProfile ReadCommsProfile(platform::Profile& profile);

enum SystemKind : int { kKindTavixV1 = 0, kKindTavixV3 = 1, kKindTwoWire = 2, kKindKestrum = 3 };

struct DeviceSelection {
  int systemKind = kKindTavixV3;
  int deviceChoice = 0;
  int deviceType = 8;
  int linkType = 0;
  int unitRole = 3;
  int unitProductIndex = 10;
};
// Texts that match nothing give a Tavix Host v3; "Kestrum" without the
// Kestrum option gives a Two-wire Host.
DeviceSelection SelectDevice(const std::string& systemText, const std::string& deviceText, bool kestrumOption);

// Line-level rules that follow the link type.
inline bool QuietAllowedFor(int linkType) { return linkType != 4 && linkType != 6; }
inline bool ModemAllowedFor(int linkType) { return linkType == 4; }
inline bool WaitForPromptFor(int linkType) { return linkType == 1 || linkType == 2 || linkType == 3 || linkType == 7; }

// The standard name is the one log lines use (DeviceTypeName).
const char* DeviceDisplayName(int deviceType, int appearance);
const char* UnitRoleName(int unitRole, int appearance);  // "" for role 0
int DefaultProductIndex(int deviceType);
const char* DeviceFirmwarePrefix(int deviceType);

// The settings in force for this run.
struct CommsSettings {
  int systemKind = kKindTavixV3;
  int deviceChoice = 0;
  int unitProductIndex = 10;
  int comPort = 1;
  bool advancedMode = false;
  int appearance = 0;
  int firmwareFilter = 1;
  bool modemMode = false;
  int inactivityLimit = 300;
  bool isV3System = true;
  bool quietAllowed = true;
  // The command line's "-sol": the Kestrum system family is offered.
  bool kestrumOption = false;
};
CommsSettings& Comms();
inline bool IsKestrumOptionSet() { return Comms().kestrumOption; }

}  // namespace devicelink
