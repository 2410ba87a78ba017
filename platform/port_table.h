#pragma once
// The one table that maps "COMn" names to serial device paths: the ports
// found under /dev (described by their /dev/serial/by-id names),
// numbered stably by kind and index, plus entries from CORVANE_PORTS
// ("3=/dev/pts/7,9=/tmp/unit9") that take precedence. A name that starts
// with "/" is a path and is used as it is.
#include <string>
#include <vector>

namespace platform {

struct PortEntry {
  unsigned number = 0;      // n of "COMn"
  std::string path;         // device path
  std::string description;  // the port's /dev/serial/by-id name, "" when it has none
  std::string driver;       // the sysfs driver name, "" when none
  bool fromEnvironment = false;
};

struct PortDiscoveryRoots {
  std::string dev = "/dev";
  std::string sysClassTty = "/sys/class/tty";
  std::string byId = "/dev/serial/by-id";
};

// ttySn is COM(n+1), ttyUSBn COM(33+n), ttyACMn COM(65+n): a port keeps its
// number when others come and go. Legacy ttyS ports without hardware (sysfs
// "type" 0) are left out.
unsigned StableComNumber(const std::string& deviceName);

// Parses CORVANE_PORTS text; malformed items are skipped.
std::vector<PortEntry> ParsePortOverrides(const std::string& text);

// Discovered ports plus overrides (an override replaces a discovered port of
// the same number), sorted by number.
std::vector<PortEntry> DiscoverPorts(const PortDiscoveryRoots& roots = {});
std::vector<PortEntry> DiscoverPorts(const PortDiscoveryRoots& roots, const std::string& overrides);

// "COMn" (any case) to its path through the current table; a path stays as
// it is; "" when the name is unknown.
std::string ResolvePortName(const std::string& name);
// The "COMn" name of a path in the current table, "" when it has none.
std::string PortNameOfPath(const std::string& path);

}  // namespace platform
