// The installed lookup of systems in the systems database
// (host_system_lookup.h).
#include "sysdef/loader/host_system_lookup.h"

#include <atomic>

namespace sysdef {

namespace {
std::atomic<HostSystemLookup*> g_lookup{nullptr};
}  // namespace

void SetHostSystemLookup(HostSystemLookup* lookup) { g_lookup.store(lookup); }

uint32_t FindHostSystemInDatabase(const std::string& systemName, const std::string& versionStamp,
                                  const std::string& buildStamp, const std::string& hostEsnText) {
  HostSystemLookup* lookup = g_lookup.load();
  return lookup ? lookup->FindHostSystemInDatabase(systemName, versionStamp, buildStamp, hostEsnText) : 0;
}

}  // namespace sysdef
