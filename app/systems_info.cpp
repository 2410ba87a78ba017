/*
 * Builds and writes SystemsInfo.txt in the program folder: three lines each for the activated and
 * the host system, each system's folder joined from sanitised names under the systems folder.
 */
#include "app/systems_info.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/model/system_compiler.h"

namespace app {

std::string SystemVersionFolder(const std::string& programFolder, const std::string& name,
                                const std::string& version) {
  const std::string systems = platform::JoinPath(programFolder, sysdef::kSystemsFolderName);
  const std::string system = platform::JoinInside(systems, platform::MakeFileNameSafe(name));
  // An empty system folder from JoinInside returns "" without joining the version.
  if (system.empty()) return "";
  return platform::JoinInside(system, platform::MakeFileNameSafe(version));
}

std::string SystemsInfoText(const std::string& programFolder, const std::string& activeName,
                            const std::string& activeVersion, const std::string& hostName,
                            const std::string& hostVersion) {
  std::string text;
  auto system = [&](const char* prefix, const std::string& name, const std::string& version) {
    // An empty name marks the system as unknown: all three lines then read "?", even when a
    // version is given, e.g. an empty host name writes "HostSystem: ?".
    const bool known = !name.empty();
    const std::string q = "\"";
    text += std::string(prefix) + "System: " + (known ? q + name + q : "?") + "\r\n";
    text += std::string(prefix) + "SysVer: " + (known ? version : "?") + "\r\n";
    text += std::string(prefix) + "SysDir: " +
            (known ? q + SystemVersionFolder(programFolder, name, version) + q : "?") + "\r\n";
  };
  system("Active", activeName, activeVersion);
  system("Host", hostName, hostVersion);
  return text;
}

bool WriteSystemsInfo(const std::string& programFolder, const std::string& activeName,
                      const std::string& activeVersion, const std::string& hostName, const std::string& hostVersion) {
  return platform::WriteFileAtomic(platform::JoinPath(programFolder, "SystemsInfo.txt"),
                                   SystemsInfoText(programFolder, activeName, activeVersion, hostName, hostVersion));
}

}  // namespace app
