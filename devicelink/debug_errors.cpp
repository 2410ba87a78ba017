// The error-id list and its viewer.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "devicelink/debug_log.h"
#include "devicelink/debug_log_testing.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace devicelink {
namespace {

const char* const kErrorsFile = "errors.txt";
const char* const kViewerName = "xdg-open";

std::mutex g_errorsMutex;
int g_errorsFd = -1;     // guarded by g_errorsMutex
unsigned g_errorCount = 0;  // guarded by g_errorsMutex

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
      std::string candidate = platform::JoinPath(folder, name);
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return "";
}

}  // namespace

void ErrorIdWrite(unsigned id) {
  std::lock_guard lock(g_errorsMutex);
  if (g_errorsFd < 0) {
    std::string path = platform::ResolvePath(kErrorsFile);
    g_errorsFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (g_errorsFd < 0) return;
  }
  std::string line = "ID " + std::to_string(id) + "\n";
  ssize_t written;
  do {
    written = ::write(g_errorsFd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written == static_cast<ssize_t>(line.size())) ++g_errorCount;
}

unsigned ErrorIdCount() {
  std::lock_guard lock(g_errorsMutex);
  return g_errorCount;
}

void ShowErrorsFile() {
  std::string viewer = FindOnPath(kViewerName);
  if (viewer.empty()) return;
  auto child = std::make_unique<platform::ChildProcess>();
  if (child->Start({viewer, platform::ResolvePath(kErrorsFile)}) != 0) return;
  // The viewer lives on after this call; a small thread waits for it so it
  // leaves no zombie behind.
  std::thread([owned = std::move(child)] {
    int exitCode = 0;
    owned->Wait(-1, &exitCode);
  }).detach();
}

void ErrorIdResetForTests() {
  std::lock_guard lock(g_errorsMutex);
  if (g_errorsFd >= 0) ::close(g_errorsFd);
  g_errorsFd = -1;
  g_errorCount = 0;
}

}  // namespace devicelink
