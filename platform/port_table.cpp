/*
 * Builds the COMn table by listing /dev for the three serial kinds, dropping ttyS ports whose
 * sysfs type is empty or 0, and attaching each port's by-id link name and sysfs driver name.
 * Entries parsed from CORVANE_PORTS then replace discovered ports of the same number, and the
 * result is sorted by number. ResolvePortName and PortNameOfPath rebuild the table on each call,
 * so nothing is cached. The roots are parameters, so discovery can be pointed at other folders.
 */
#include "platform/port_table.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Names starting with prefix map index i to COM(base + i) for i below limit.
struct Kind {
  const char* prefix;
  unsigned base;
  unsigned limit;
};
// The ranges do not overlap: ttyUSB0..31 is COM33..64, ttyACM0..31 is COM65..96, ttyS0..31 is
// COM1..32.
constexpr Kind kKinds[] = {{"ttyUSB", 33, 32}, {"ttyACM", 65, 32}, {"ttyS", 1, 32}};

bool ParseIndex(const std::string& digits, unsigned& out) {
  // At most six digits keeps the value within a 32-bit unsigned; leading zeros are accepted, so
  // "007" gives 7.
  if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  out = static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 10));
  return true;
}

std::vector<std::string> ListNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // Sorting fixes the scan order; when several by-id links point at one device, the loop that
  // fills description keeps the last in this order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

std::string LinkTarget(const std::string& path) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  // A missing file or one that is not a link gives "".
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

bool IsComName(const std::string& name, unsigned& number) {
  if (name.size() < 4) return false;
  const std::string head = name.substr(0, 3);
  // OR-ing 0x20 lowers ASCII capitals, so "COM5", "Com5" and "com5" all match; the size check
  // leaves at least one character for the number, which must be 1 to 255.
  if ((head[0] | 0x20) != 'c' || (head[1] | 0x20) != 'o' || (head[2] | 0x20) != 'm') return false;
  return ParseIndex(name.substr(3), number) && number > 0 && number < 256;
}

}  // namespace

unsigned StableComNumber(const std::string& deviceName) {
  for (const Kind& k : kKinds) {
    const std::string prefix = k.prefix;
    if (deviceName.compare(0, prefix.size(), prefix) != 0) continue;
    unsigned index = 0;
    // A matching prefix with a bad or too large index gives 0 without trying other kinds: "ttyS32"
    // gives 0, "ttyUSB3" gives 36.
    if (!ParseIndex(deviceName.substr(prefix.size()), index) || index >= k.limit) return 0;
    return k.base + index;
  }
  return 0;
}

std::vector<PortEntry> ParsePortOverrides(const std::string& text) {
  std::vector<PortEntry> entries;
  std::size_t start = 0;
  // Using <= also handles the item after the last comma; empty text or a trailing comma yields an
  // empty item, which has no '=' and is skipped.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = Trim(text.substr(start, comma - start));
    start = comma + 1;
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(item.substr(0, eq));
    const std::string path = Trim(item.substr(eq + 1));
    unsigned number = 0;
    // The key is either "COMn" in any case or a bare number, both limited to 1..255.
    if (!IsComName(key, number) && !(ParseIndex(key, number) && number > 0 && number < 256)) continue;
    // Only absolute paths are taken.
    if (path.empty() || path[0] != '/') continue;
    PortEntry e;
    e.number = number;
    e.path = path;
    e.fromEnvironment = true;
    entries.push_back(e);
  }
  return entries;
}

std::vector<PortEntry> DiscoverPorts(const PortDiscoveryRoots& roots) {
  const char* env = std::getenv("CORVANE_PORTS");
  return DiscoverPorts(roots, env ? env : "");
}

std::vector<PortEntry> DiscoverPorts(const PortDiscoveryRoots& roots, const std::string& overrides) {
  std::vector<PortEntry> ports;
  // Friendly names from the by-id links, keyed by the device they point to.
  std::vector<std::pair<std::string, std::string>> byId;
  for (const std::string& name : ListNames(roots.byId)) {
    const std::string target = LinkTarget(roots.byId + "/" + name);
    // The link target is usually relative, such as "../../ttyUSB0"; its last component matches the
    // /dev name.
    if (!target.empty()) byId.emplace_back(BaseOf(target), name);
  }
  for (const std::string& name : ListNames(roots.dev)) {
    const unsigned number = StableComNumber(name);
    if (number == 0) continue;
    const std::string sys = roots.sysClassTty + "/" + name;
    // Only ttyS ports are checked against the sysfs type.
    if (name.compare(0, 4, "ttyS") == 0) {
      // The legacy driver registers ports that have no hardware behind them.
      const std::string type = ReadFirstLine(sys + "/type");
      if (type.empty() || type == "0") continue;
    }
    PortEntry e;
    e.number = number;
    e.path = roots.dev + "/" + name;
    // A port without a driver link gets "".
    e.driver = BaseOf(LinkTarget(sys + "/device/driver"));
    for (const auto& [device, label] : byId) {
      if (device == name) e.description = label;
    }
    ports.push_back(e);
  }
  // When the text names a number twice, the later item erases the earlier one, so the last wins
  // here, while ResolvePortName's scan of overrides takes the first.
  for (const PortEntry& o : ParsePortOverrides(overrides)) {
    ports.erase(std::remove_if(ports.begin(), ports.end(), [&](const PortEntry& p) { return p.number == o.number; }),
                ports.end());
    ports.push_back(o);
  }
  std::sort(ports.begin(), ports.end(), [](const PortEntry& a, const PortEntry& b) { return a.number < b.number; });
  return ports;
}

std::string ResolvePortName(const std::string& name) {
  if (name.empty()) return {};
  if (name[0] == '/') return name;
  unsigned number = 0;
  if (!IsComName(name, number)) return {};
  // Overrides first: a simulator's entry is found without scanning /dev.
  const char* env = std::getenv("CORVANE_PORTS");
  for (const PortEntry& e : ParsePortOverrides(env ? env : "")) {
    if (e.number == number) return e.path;
  }
  for (const PortEntry& e : DiscoverPorts(PortDiscoveryRoots{}, "")) {
    if (e.number == number) return e.path;
  }
  return {};
}

std::string PortNameOfPath(const std::string& path) {
  // The path must match the table entry string exactly; another spelling of the same device gives
  // "".
  for (const PortEntry& e : DiscoverPorts()) {
    if (e.path == path) return "COM" + std::to_string(e.number);
  }
  return {};
}

}  // namespace platform
