// The profile's Comms section and the settings in force (comms_settings.h).
#include "devicelink/settings/comms_settings.h"

#include "platform/profile.h"
#include "platform/thread_owner.h"

namespace devicelink {

// Each missing key takes the same default as its CommsProfile field. A stored port of 0 becomes 1
// and an inactivity of 0 becomes 300, while other values, negative ones included, are kept. Any
// nonzero number counts as true for the switches.
CommsProfile ReadCommsProfile(platform::Profile& p) {
  CommsProfile c;
  c.system = p.GetString("Comms", "System", "Not found");
  c.device = p.GetString("Comms", "Device", "Not found");
  c.comPort = p.GetInt("Comms", "Port", 1);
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

// The thread check runs on every call, before the settings built at the first call are returned.
CommsSettings& Comms() {
  platform::AssertUiThread("devicelink::Comms()");
  static CommsSettings settings;
  return settings;
}

}  // namespace devicelink
