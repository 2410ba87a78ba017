/*
 * Resolves a program name to an executable inside one folder. FindProgramInFolder first refuses
 * names that could point elsewhere, then lists the folder and matches entries by WithoutExeSuffix
 * and strcasecmp. Each match goes through UsableInside, which resolves links with realpath and
 * requires the result to stay under the folder's own real path and to be an executable regular
 * file. OwnProgramFolder takes the folder from the resolved link /proc/self/exe.
 */
#include "platform/program_lookup.h"

#include <climits>
#include <cstdlib>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace platform {

namespace {

bool HasExeSuffix(const std::string& name) {
  return name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool UsableInside(const std::string& realFolder, const std::string& candidate) {
  const std::string real = RealPath(candidate);
  // The prefix includes the trailing "/", so a sibling folder such as /opt/tools2 does not count
  // as inside /opt/tools.
  if (real.empty() || real.compare(0, realFolder.size() + 1, realFolder + "/") != 0) return false;
  struct stat st {};
  return ::stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(real.c_str(), X_OK) == 0;
}

}  // namespace

std::string WithoutExeSuffix(const std::string& name) {
  return HasExeSuffix(name) ? name.substr(0, name.size() - 4) : name;
}

std::string FindProgramInFolder(const std::string& folder, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return "";
  const std::string realFolder = RealPath(folder);
  if (realFolder.empty()) return "";
  std::vector<FolderEntry> entries;
  if (!ListFolder(folder, "*", entries)) return "";
  const std::string wanted = WithoutExeSuffix(name);
  std::string found;
  for (const FolderEntry& e : entries) {
    if (e.isFolder || ::strcasecmp(WithoutExeSuffix(e.name).c_str(), wanted.c_str()) != 0) continue;
    const std::string candidate = folder + "/" + e.name;
    if (!UsableInside(realFolder, candidate)) continue;
    // An exact spelling returns at once. Otherwise the first entry in listing order that differs
    // only in case or suffix is kept. For example, "Relay" yields "relay.EXE" only when no entry
    // is spelt "Relay" exactly.
    if (e.name == name) return candidate;
    if (found.empty()) found = candidate;
  }
  return found;
}

std::string OwnProgramFolder() {
  const std::string self = RealPath("/proc/self/exe");
  const std::size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

}  // namespace platform
