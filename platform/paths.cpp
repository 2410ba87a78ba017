/*
 * Derives the program's folders from environment variables and the process, and splits and joins
 * path strings. The current folder is cached in one mutex-guarded string: CurrentFolder fills it
 * from getcwd on first use, SetCurrentFolder replaces it, and ResolvePath joins relative names to
 * it, so a later chdir would not be seen.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <mutex>
#include <unistd.h>

#include "platform/files.h"

namespace platform {
namespace {
// Guards g_current; an empty g_current means the working folder has not been read yet.
std::mutex g_currentMutex;
std::string g_current;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and one set to "" both give "", so callers treat them alike.
  return value ? value : "";
}
}  // namespace

std::string ProgramFolder() {
  // An empty CORVANE_HOME counts as unset and falls through to the next choice.
  if (std::string home = Env("CORVANE_HOME"); !home.empty()) return home;
  if (std::string data = Env("XDG_DATA_HOME"); !data.empty()) return JoinPath(data, "Corvane");
  std::string user = Env("HOME");
  if (user.empty()) user = "/tmp";
  return JoinPath(user, ".local/share/Corvane");
}

bool EnsureProgramFolder() { return CreateFolder(ProgramFolder()); }

std::string CurrentFolder() {
  std::lock_guard lock(g_currentMutex);
  // When getcwd fails, g_current stays empty, "" is returned and the next call tries again.
  if (g_current.empty()) {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) g_current = buffer;
  }
  return g_current;
}

void SetCurrentFolder(const std::string& folder) {
  std::lock_guard lock(g_currentMutex);
  g_current = folder;
}

std::string ResolvePath(const std::string& name) {
  // An empty name counts as relative and yields the current folder itself, since JoinPath returns
  // the folder when the name is empty.
  if (!name.empty() && name[0] == '/') return name;
  return JoinPath(CurrentFolder(), name);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string BaseName(const std::string& path) {
  auto pos = path.find_last_of("/\\");
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string DirName(const std::string& path) {
  auto pos = path.find_last_of("/\\");
  if (pos == std::string::npos) return "";
  // A root-level path keeps its slash: "/x" gives "/", while "a/b/c" gives "a/b".
  if (pos == 0) return path.substr(0, 1);
  return path.substr(0, pos);
}

std::string ExecutablePath() {
  char buffer[4096];
  // readlink writes no terminator, so the string is built from the returned length n.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string ExecutableFolder() { return DirName(ExecutablePath()); }

std::string CountryFromLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = Env(name);
    if (value.empty()) continue;
    // language[_territory][.codeset][@modifier]
    auto underscore = value.find('_');
    if (underscore == std::string::npos) return "";
    auto end = value.find_first_of(".@", underscore);
    return value.substr(underscore + 1, end == std::string::npos ? std::string::npos : end - underscore - 1);
  }
  return "";
}

}  // namespace platform
