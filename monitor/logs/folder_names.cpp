/*
 * Reads a folder's entries with readdir and keeps each name that starts with prefix and ends with
 * suffix, comparing bytes after tolower. A folder that cannot be opened yields an empty list.
 */
#include "monitor/logs/folder_names.h"

#include <dirent.h>

#include <cctype>

namespace hostlogs {
namespace {
bool SameNoCase(const std::string& a, std::size_t at, const std::string& b) {
  for (std::size_t i = 0; i < b.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[at + i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

std::vector<std::string> NamesLike(const std::string& folder, const std::string& prefix, const std::string& suffix) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // A name shorter than both texts together is skipped, which also keeps SameNoCase from reading
    // past the name's end.
    if (name.size() < prefix.size() + suffix.size()) continue;
    if (SameNoCase(name, 0, prefix) && SameNoCase(name, name.size() - suffix.size(), suffix)) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace hostlogs
