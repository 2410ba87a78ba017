#pragma once
// The serial ports of this PC as the connection settings and the firmware
// manager list them: one text per port made of "name=value" lines
// (FriendlyName, DriverDesc, DevicePath), sorted by COM number; and the
// user's country code. Used on the UI thread. A port's FriendlyName is its
// /dev/serial/by-id name, else its device path (always for an entry of
// CORVANE_PORTS), followed by " (COMn)".
#include <string>
#include <vector>

#include "platform/port_table.h"

namespace devicelink {

constexpr int kMaxPortEntries = 256;

// 0, or 1 when the ports cannot be enumerated (the device folder is missing).
int ListSerialPorts();
int ListSerialPorts(const platform::PortDiscoveryRoots& roots, const std::string& overrides);
int PortListCount();
unsigned PortListNumber(int index);
const std::string& PortListText(int index);
// Index of the entry of a COM number, -1 when none.
int PortListFind(unsigned comNumber);
// The text after the "=" that follows the first occurrence of the name, up
// to the end of the entry; nullptr when the index or the name is unknown.
const char* PortListValue(int index, const std::string& name);

// A country the program knows: the locale's territory ("IL"), its
// telephone country code and its name.
struct Country {
  std::string territory;
  int code = 0;
  std::string name;
};
// The telephone country code of the locale's territory in `countries` (972
// for IL); 0 when the locale names no territory or one the table lacks. The
// table comes from the catalogue's radio schemes, so every country the
// catalogue has a scheme for is found.
int GetCountryCode(const std::vector<Country>& countries);
const std::string& CountryName();

}  // namespace devicelink
