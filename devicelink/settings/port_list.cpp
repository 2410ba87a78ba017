// This PC's serial ports and the user's country code (port_list.h).
#include "devicelink/settings/port_list.h"

#include <cstdlib>
#include <sys/stat.h>
#include <vector>

#include "devicelink/debug/debug_log.h"
#include "platform/paths.h"
#include "platform/thread_owner.h"

namespace devicelink {
namespace {

struct PortListEntry {
  unsigned number;
  std::string text;
};

// Used on the thread of the dialog that lists the ports.
std::vector<PortListEntry> g_entries;
const std::string kEmpty;

// The UI thread's: start-up asks for the country.
int g_countryCode = 0;
std::string g_countryName;

}  // namespace

int ListSerialPorts() {
  return ListSerialPorts(platform::PortDiscoveryRoots{}, [] {
    const char* env = std::getenv("CORVANE_PORTS");
    return std::string(env ? env : "");
  }());
}

int ListSerialPorts(const platform::PortDiscoveryRoots& roots, const std::string& overrides) {
  platform::AssertUiThread("the serial-port list");
  g_entries.clear();
  LogTiming("SearchFriendly");
  struct stat st{};
  if (::stat(roots.dev.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 1;
  for (const platform::PortEntry& port : platform::DiscoverPorts(roots, overrides)) {
    if (static_cast<int>(g_entries.size()) >= kMaxPortEntries) break;
    const std::string com = "COM" + std::to_string(port.number);
    // A driver's name ("port", "serial8250") tells a person nothing about
    // which connector it is: the by-id name does, and the device path at
    // least names the device. The user's own table names its device.
    const std::string label = port.fromEnvironment || port.description.empty() ? port.path : port.description;
    std::string text = "FriendlyName=" + label + " (" + com + ")\r\n";
    if (!port.driver.empty()) text += "DriverDesc=" + port.driver + "\r\n";
    text += "DevicePath=" + port.path + "\r\n";
    g_entries.push_back({port.number, text});
  }
  LogTiming("Sort");
  // DiscoverPorts gives them in ascending number already.
  return 0;
}

int PortListCount() { return static_cast<int>(g_entries.size()); }

unsigned PortListNumber(int index) {
  return index >= 0 && index < PortListCount() ? g_entries[static_cast<std::size_t>(index)].number : 0;
}

const std::string& PortListText(int index) {
  return index >= 0 && index < PortListCount() ? g_entries[static_cast<std::size_t>(index)].text : kEmpty;
}

int PortListFind(unsigned comNumber) {
  for (std::size_t i = 0; i < g_entries.size(); ++i) {
    if (g_entries[i].number == comNumber) return static_cast<int>(i);
  }
  return -1;
}

const char* PortListValue(int index, const std::string& name) {
  if (index < 0 || index >= PortListCount() || name.empty()) return nullptr;
  const std::string& text = g_entries[static_cast<std::size_t>(index)].text;
  const std::size_t at = text.find(name);
  if (at == std::string::npos) return nullptr;
  const std::size_t eq = text.find('=', at + name.size());
  if (eq == std::string::npos) return nullptr;
  return text.c_str() + eq + 1;
}

int GetCountryCode(const std::vector<Country>& countries) {
  LogTiming("GetCountrySecurity");
  if (g_countryCode > 0) g_countryCode = -g_countryCode;
  const std::string territory = platform::CountryFromLocale();
  if (territory.empty()) return 0;
  for (const Country& c : countries) {
    if (territory == c.territory) {
      g_countryCode = c.code;
      g_countryName = c.name;
      return g_countryCode;
    }
  }
  return 0;
}

const std::string& CountryName() { return g_countryName; }

}  // namespace devicelink
