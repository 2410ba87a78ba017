#pragma once
// Features of the connected host depend on its firmware version text
// ("v2.16", with or without the leading "v"). The compile is told the text
// by its caller; this is the one place that compares it.
#include <string_view>

namespace sysdef {

// The host's version is at `literal` ("v2.16") or later, by the program's one
// version rule; a leading "v" on either side takes no part.
bool HostVersionAtLeast(std::string_view hostVersion, std::string_view literal);

}  // namespace sysdef
