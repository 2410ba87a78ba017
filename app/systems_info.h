#pragma once
// SystemsInfo.txt: the activated system and the system in the connected host,
// for outside tools, as six "Key: value" lines ending in CR LF.
#include <string>

namespace app {

// The folder of a system version under "Tavix_Systems"; names pass the
// file-name sanitiser. "" when the name would leave the systems folder.
std::string SystemVersionFolder(const std::string& programFolder, const std::string& name,
                                const std::string& version);

std::string SystemsInfoText(const std::string& programFolder, const std::string& activeName,
                            const std::string& activeVersion, const std::string& hostName,
                            const std::string& hostVersion);
// false when the file could not be written (nothing else happens then).
bool WriteSystemsInfo(const std::string& programFolder, const std::string& activeName,
                      const std::string& activeVersion, const std::string& hostName, const std::string& hostVersion);

}  // namespace app
