#pragma once
// The connection settings as the profile holds them (section Comms) and the
// settings in force for the run. The device kinds, their names and the
// families they belong to are the dialect table's (dialect.h).
//
// Ownership: Comms() belongs to the UI thread (the main dialog sets it from
// the profile, the feature dialogs read it); debug builds stop when another
// thread touches it.
#include <cstdint>
#include <string>

#include "devicelink/dialect.h"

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

// The settings in force for this run.
struct CommsSettings {
  SystemKind systemKind = SystemKind::TavixV3;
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
  // The v3 monitor's extended-options switch as the monitor last closed
  // with it; the host settings dialog offers its extended settings by it.
  bool extendedHostOptions = false;
};
CommsSettings& Comms();
inline bool IsKestrumOptionSet() { return Comms().kestrumOption; }

}  // namespace devicelink
