// Where a system's files live: Tavix_Systems / system name / version stamp.
#include <cstdlib>
#include <ctime>

#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/system_compiler.h"

namespace sysdef {

namespace {

bool HasArchive(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, "*.TVZ", entries)) return false;
  for (const auto& e : entries)
    if (!e.isFolder) return true;
  return false;
}

// Names come from hosts and archives as well as from the database: one that
// is no plain folder name (a separator, "." or "..") is refused rather than
// rewritten, so it can neither point elsewhere nor share another's folder.
bool IsPlainFolderName(const std::string& name) {
  return name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

// Clears the three derived folders before any check, so a failed call never leaves a folder from
// an earlier system behind. Each stage returns at the first missing level and keeps its code in
// locatedResult. With createFolders each level is created before it is tested. loadFolder is set
// only when the version folder exists.
int SystemCompiler::SelectSystem(const std::string& name, const std::string& version, bool createFolders) {
  systemName = name;
  systemVersion = version;
  systemsFolder = platform::JoinPath(platform::ProgramFolder(), kSystemsFolderName);
  systemFolder.clear();
  versionFolder.clear();
  loadFolder.clear();
  if (createFolders) platform::CreateFolder(systemsFolder);
  if (!platform::FolderExists(systemsFolder)) return locatedResult = kNoSystemsFolder;
  if (name.empty()) return locatedResult = kNoSystemName;
  // A refused name reports the system folder as missing rather than as a separate result.
  if (!IsPlainFolderName(name)) return locatedResult = kSystemFolderMissing;
  systemFolder = platform::JoinInside(systemsFolder, platform::MakeFileNameSafe(name));
  if (systemFolder.empty()) return locatedResult = kSystemFolderMissing;
  if (createFolders) platform::CreateFolder(systemFolder);
  if (!platform::FolderExists(systemFolder)) return locatedResult = kSystemFolderMissing;
  // Reaching here leaves systemFolder set, which LocateSystemFolder needs in order to list the
  // version folders beside the wanted one.
  if (version.empty() || !IsPlainFolderName(version)) return locatedResult = kVersionFolderMissing;
  versionFolder = platform::JoinInside(systemFolder, platform::MakeFileNameSafe(version));
  if (versionFolder.empty()) return locatedResult = kVersionFolderMissing;
  if (createFolders) platform::CreateFolder(versionFolder);
  if (!platform::FolderExists(versionFolder)) return locatedResult = kVersionFolderMissing;
  loadFolder = versionFolder;
  return locatedResult = HasArchive(versionFolder) ? kVersionFolderWithArchive : kVersionFolderFound;
}

// Tries the exact version first. Only when that version folder alone is missing, and the window is
// positive, does it look at sibling folders whose names parse as stamps. The nearest one within
// windowSeconds wins, and on a tie the first one listed is kept. For example, with a 60-second
// window, folders 30 s and 90 s away from the wanted stamp give the 30 s one.
int SystemCompiler::LocateSystemFolder(int windowSeconds) {
  const std::string wantedVersion = systemVersion;
  const int exact = SelectSystem(systemName, wantedVersion, false);
  if (exact != kVersionFolderMissing || windowSeconds <= 0) return exact;
  long long wanted = 0;
  if (!ParseVersionStamp(wantedVersion, &wanted)) return exact;
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(systemFolder, "*", entries)) return exact;
  std::string best;
  // Starting one past the window lets any folder inside the window beat it.
  long long bestDistance = windowSeconds + 1LL;
  for (const auto& e : entries) {
    long long stamp = 0;
    if (!e.isFolder || !ParseVersionStamp(e.name, &stamp)) continue;
    const long long distance = std::llabs(stamp - wanted);
    if (distance <= windowSeconds && distance < bestDistance) {
      bestDistance = distance;
      best = e.name;
    }
  }
  if (best.empty()) return exact;
  const int found = SelectSystem(systemName, best, false);
  // The folders now point at the nearby version, but systemVersion keeps the stamp that was asked
  // for.
  systemVersion = wantedVersion;
  return found;
}

// Accepts exactly eight digits, an underscore and six digits, read as year, month, day, hour,
// minute and second, and converts them to UTC seconds with timegm. Day 31 passes for every month,
// and timegm normalises such a date into the next month. A seconds value of 60 is allowed.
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
