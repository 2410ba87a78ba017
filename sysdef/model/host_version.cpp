// The one comparison of the connected host's version text with a version
// literal (host_version.h).
#include "sysdef/model/host_version.h"

#include "platform/version_compare.h"

namespace sysdef {

bool HostVersionAtLeast(std::string_view hostVersion, std::string_view literal) {
  return platform::CompareVersions(hostVersion, literal) >= 0;
}

}  // namespace sysdef
