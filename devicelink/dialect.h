#pragma once
// Every kind of unit the program talks to and how each one talks: one row
// per device type (the names, the line speed and the order of speeds tried
// while connecting, the pacing of characters, the prompt, the wake word and
// the greeting, how the unit is quietened and identified), and the system
// families of the connection settings with the device each choice selects.
// Constant tables: any thread may read them.
#include <cstdint>

namespace devicelink {

// The type of the connected unit. A unit's link type is a value of the same
// kind: it equals the device type except that a Tavix Host v3 is reached as
// a host (HostV1) and a surveyor keeps Surveyor while a radio is identified.
enum class DeviceType : int {
  HostV1 = 0,
  RadioV1 = 1,
  Radio = 2,
  Surveyor = 3,
  Kestrum = 4,
  TwoWireHost = 5,
  TwoWireRtu = 6,
  DcpRadio = 7,
  HostV3 = 8,
};
constexpr int kDeviceTypeCount = 9;
constexpr int Index(DeviceType t) { return static_cast<int>(t); }
// The type of a stored number; HostV1 for one out of range.
DeviceType DeviceTypeFromIndex(int index);

// The system family chosen in the connection settings.
enum class SystemKind : int { TavixV1 = 0, TavixV3 = 1, TwoWire = 2, Kestrum = 3 };
constexpr int kSystemKindCount = 4;
constexpr int Index(SystemKind k) { return static_cast<int>(k); }

// What identification found the unit to be within its type.
enum class UnitRole : int { None = 0, Base = 1, Remote = 2, HostV3 = 3, RtuX8 = 4 };
constexpr int Index(UnitRole r) { return static_cast<int>(r); }

// Variant bits of a unit (ConnectedUnitInfo::unitVariant).
enum UnitVariantBits : int { kVariantTot = 1, kVariant2x2 = 2, kVariantRtuX8 = 4 };

// The order in which a failed connection attempt changes the line speed.
enum class SpeedOrder {
  Configured,   // always the configured speed
  RadioSteps,   // 9600, 19200, 38400, 57600, then 9600 again
  Alternating,  // 57600 and 115200 in turn
};

// How a connection attempt wakes the unit.
enum class Greeting {
  Hello,  // a CR, then "hello" with echo check
  Q00,    // after a second, "q00" paced with echo check
};

// What the unit is sent once it answered, to silence its unsolicited output.
enum class QuietRule {
  None,          // nothing
  HostCommands,  // "host monitor = 0" twice, "host dbg = 0", ... (before the flush)
  TwoWireHost,   // "w2s unsol = 0", "w2s dbg = 0", ... then "quiet"
  Radio,         // "debug 0", "unsol 0" (and "timestamp 0" for a Base), paced
  Quiet,         // "quiet"
};

// How identification asks the unit who it is.
enum class IdentifyPath { Host, RadioV1, Radio, Kestrum, TwoWireRtu };

struct Dialect {
  DeviceType type;
  const char* name;          // the standard name; log lines use it
  const char* customerName;  // the customer brand's name
  uint32_t defaultBaud;
  SpeedOrder speedOrder;
  uint32_t charDelayMs;   // pause after each character of a paced command
  bool pacedBinary;       // binary bytes get the same pause (not the hosts)
  bool waitForPrompt;     // "\n> " before each command (radios)
  const char* wakeWord;   // CommsEnterTerminal's word ...
  const char* wakeAnswer; // ... and the answer it waits for
  Greeting greeting;
  int helloTries;         // "hello"s per connection attempt
  bool flushPerAttempt;   // input flushed before each attempt
  bool waitByteOnReopen;  // after a failed attempt, wait up to 2 s for a byte
  QuietRule quiet;
  bool quietOnConnect;    // the quiet rule applies (not Kestrum, not the RTU)
  bool modemAllowed;      // may be reached through a modem
  const char* echoSkipSet;  // characters that start a status line inside an echo
  bool okAnywhereForRtuX8;  // "ok" anywhere in a line ends the wait (eight-way RTU)
  IdentifyPath identify;
  int productIndex;          // default row of the firmware product table
  const char* firmwarePrefix;
};

// The row of a type (for the link rules, pass the link type).
const Dialect& DialectOf(DeviceType type);
// The speed after `rate` failed (0: the configured one). 0 keeps the
// configured speed.
uint32_t NextRate(const Dialect& dialect, uint32_t rate);
bool IsRadio(DeviceType type);  // RadioV1, Radio, Surveyor, DcpRadio

// The names of a type in the two appearances (0 standard, 1 customer brand).
const char* DeviceTypeName(DeviceType type);
const char* DeviceDisplayName(DeviceType type, int appearance);
// "" for UnitRole::None.
const char* UnitRoleName(UnitRole role, int appearance);

// --- The system families of the connection settings ----------------------

constexpr int kFamilyDevices = 4;  // device buttons per family

struct FamilyDevice {
  const char* caption[2];  // by appearance; nullptr: no such device
  DeviceType type;         // what the choice selects
};

struct Family {
  SystemKind kind;
  const char* profileText;  // the profile's Comms\System
  const char* caption[2];   // the family button by appearance
  FamilyDevice devices[kFamilyDevices];
};

const Family& FamilyOf(SystemKind kind);
// The caption of a device button; nullptr when the family has no such device.
const char* DeviceCaption(SystemKind kind, int choice, int appearance);
// The profile's Comms\Device text of a choice: its standard caption.
const char* DeviceProfileText(SystemKind kind, int choice);

// The device types a family and device choice select: the link type from
// the table, the device type equal to it, and for a Tavix Host v3 the link
// type of a host with the role HostV3.
struct DeviceChoice {
  DeviceType deviceType = DeviceType::HostV3;
  DeviceType linkType = DeviceType::HostV1;
  UnitRole unitRole = UnitRole::HostV3;
};
DeviceChoice DeriveDevice(SystemKind kind, int choice);

// The family and device choice of the profile's texts. Texts that match
// nothing give a Tavix Host v3; "Kestrum" without the Kestrum option gives a
// Two-wire Host.
struct DeviceSelection {
  SystemKind systemKind = SystemKind::TavixV3;
  int deviceChoice = 0;
  DeviceChoice device;
  int unitProductIndex = 10;
};
DeviceSelection SelectDevice(const char* systemText, const char* deviceText, bool kestrumOption);

}  // namespace devicelink
