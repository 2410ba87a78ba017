/*
 * Tells whether a host's firmware version text is at least a given literal, dropping the literal's
 * leading 'v' when the host text has none.
 */
#include "sysdef/host_version.h"

#include "configdb/db_connections.h"

namespace sysdef {

bool HostVersionAtLeast(std::string_view hostVersion, std::string_view literal) {
  if (!hostVersion.starts_with('v') && literal.starts_with('v')) literal.remove_prefix(1);
  return configdb::CompareVersionTexts(CString(hostVersion), CString(literal)) >= 0;
}

}  // namespace sysdef
