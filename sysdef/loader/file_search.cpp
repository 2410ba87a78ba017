// The loader's one open file search, names matched without regard to case
// (file_search.h).
#include "sysdef/loader/file_search.h"

#include <mutex>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"

namespace sysdef {

namespace {

std::mutex g_lock;
std::vector<std::string> g_names;  // the open search's files still to give
std::size_t g_next = 0;

}  // namespace

int FindFileNext(const std::string& pattern, std::string* name) {
  std::lock_guard lock(g_lock);
  if (!name || !pattern.empty()) {
    g_names.clear();
    g_next = 0;
  }
  if (!name) return 0;
  if (!pattern.empty()) {
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(platform::DirName(pattern), platform::BaseName(pattern), entries)) return 0;
    for (auto& e : entries)
      if (!e.isFolder) g_names.push_back(std::move(e.name));
  }
  if (g_next >= g_names.size()) {
    g_names.clear();
    g_next = 0;
    return 0;
  }
  *name = g_names[g_next++];
  return 1;
}

}  // namespace sysdef
