#include "platform/file_viewer.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/paths.h"
#include "platform/process.h"

namespace platform {
namespace {

const char* const kViewerName = "xdg-open";

// The viewer's absolute path from PATH; "" when there is none. Resolving it
// here means the program that starts is the one found now, by full path.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string list = path;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    // An empty or relative entry would depend on the process's working
    // folder, which this program does not use.
    if (!folder.empty() && folder[0] == '/') {
      std::string candidate = JoinPath(folder, name);
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return "";
}

}  // namespace

bool OpenFileInViewer(const std::string& path) {
  const std::string viewer = FindOnPath(kViewerName);
  if (viewer.empty()) return false;
  auto child = std::make_unique<ChildProcess>();
  if (child->Start({viewer, path}) != 0) return false;
  std::thread([owned = std::move(child)] {
    int exitCode = 0;
    owned->Wait(-1, &exitCode);
  }).detach();
  return true;
}

}  // namespace platform
