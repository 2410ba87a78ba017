// Where a system's files live: Tavix_Systems / system name / version stamp,
// in the program folder. Nothing here changes the current folder: every
// path is absolute.
#include <cstdlib>
#include <ctime>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "sysdef/loader/export_stamp.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {

constexpr const char* kCannotCreateFolder = "Can't create directory for Tavix Systems";
constexpr int kStampStep = 1800;

bool HasArchive(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, "*.TVZ", entries)) return false;
  for (const auto& e : entries)
    if (!e.isFolder) return true;
  return false;
}

void WarnCannotCreate() {
  platform::ShowMessageBox(kCannotCreateFolder, "Corvane", platform::kMbOk | platform::kMbIconWarning);
}

std::string SystemsFolderPath() { return platform::JoinPath(platform::ProgramFolder(), kSystemsFolderName); }

// Names come from hosts and archives as well as from the database: one that
// is no plain folder name (a separator, "." or "..") is refused rather than
// rewritten, so it can neither point elsewhere nor share another's folder.
bool IsPlainFolderName(const std::string& name) {
  return name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

int SystemCompiler::SelectSystem(const std::string& name, const std::string& version, bool createFolders) {
  systemName = name;
  systemVersion = version;
  systemsFolder = SystemsFolderPath();
  systemFolder.clear();
  versionFolder.clear();
  loadFolder.clear();
  // Names come from devices and databases: each becomes one safe folder
  // name that stays inside its parent, and one that is no plain folder name
  // is never looked for.
  if (!name.empty()) {
    systemFolder = platform::JoinInside(systemsFolder, platform::MakeFileNameSafe(name));
    if (!version.empty() && IsPlainFolderName(name) && IsPlainFolderName(version)) {
      versionFolder = platform::JoinInside(systemFolder, platform::MakeFileNameSafe(version));
    }
  }
  int result = LocateSystemFolder(kVersionWindowSeconds);
  while (createFolders && result < kVersionFolderFound) {
    if (result == kNoSystemsFolder && !platform::CreateFolder(systemsFolder)) WarnCannotCreate();
    const int again = LocateSystemFolder(kVersionWindowSeconds);
    if (again == result) break;
    result = again;
  }
  return result;
}

int SystemCompiler::LocateSystemFolder(int windowSeconds) {
  loadFolder.clear();
  if (systemsFolder.empty()) systemsFolder = SystemsFolderPath();
  if (!platform::CreateFolder(systemsFolder)) WarnCannotCreate();
  if (!platform::FolderExists(systemsFolder)) return locatedResult = kNoSystemsFolder;
  if (systemFolder.empty()) return locatedResult = kNoSystemName;
  if (!IsPlainFolderName(systemName) || !platform::FolderExists(systemFolder)) return locatedResult = kSystemFolderMissing;
  if (versionFolder.empty()) return locatedResult = kVersionFolderMissing;

  auto found = [this](const std::string& folder) {
    loadFolder = folder;
    return locatedResult = HasArchive(folder) ? kVersionFolderWithArchive : kVersionFolderFound;
  };
  if (platform::FolderExists(versionFolder)) return found(versionFolder);
  // A version saved a little before or after the wanted one (a clock moved
  // between writing the files and storing the version) still counts; the
  // nearest tries come first. A version that is no time stamp has no
  // neighbours: only its own folder counts.
  const std::string wanted = platform::BaseName(versionFolder);
  long long ignored = 0;
  if (!ParseVersionStamp(wanted, &ignored)) return locatedResult = kVersionFolderMissing;
  for (long long shift = kStampStep; shift <= windowSeconds; shift += kStampStep) {
    for (const long long signedShift : {shift, -shift}) {
      const std::string candidate = platform::JoinInside(systemFolder, ShiftStamp(wanted, signedShift));
      if (!candidate.empty() && platform::FolderExists(candidate)) return found(candidate);
    }
  }
  return locatedResult = kVersionFolderMissing;
}

bool SystemCompiler::MakeFolderPath(const std::string& path) {
  const bool absolute = !path.empty() && path[0] == '/';
  std::string folder = absolute ? std::string("/") : platform::ProgramFolder();
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    // A relative path stays inside the program folder.
    if (part == "..") return false;
    folder = platform::JoinPath(folder, part);
    if (!platform::CreateFolder(folder)) {
      WarnCannotCreate();
      return false;
    }
  }
  return platform::FolderExists(folder);
}

bool ParseVersionStamp(const std::string& text, long long* secondsOut) {
  if (text.size() != 15 || text[8] != '_') return false;
  for (std::size_t i = 0; i < 15; ++i)
    if (i != 8 && (text[i] < '0' || text[i] > '9')) return false;
  auto num = [&](std::size_t at, std::size_t n) { return std::atoi(text.substr(at, n).c_str()); };
  std::tm tm{};
  tm.tm_year = num(0, 4) - 1900;
  tm.tm_mon = num(4, 2) - 1;
  tm.tm_mday = num(6, 2);
  tm.tm_hour = num(9, 2);
  tm.tm_min = num(11, 2);
  tm.tm_sec = num(13, 2);
  if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 60)
    return false;
  *secondsOut = static_cast<long long>(timegm(&tm));
  return true;
}

}  // namespace sysdef
