// The error-id list and its viewer.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "devicelink/debug/debug_log.h"
#include "devicelink/debug/debug_log_testing.h"
#include "platform/paths.h"
#include "platform/file_viewer.h"

namespace devicelink {
namespace {

const char* const kErrorsFile = "errors.txt";
std::mutex g_errorsMutex;
int g_errorsFd = -1;     // guarded by g_errorsMutex
unsigned g_errorCount = 0;  // guarded by g_errorsMutex

}  // namespace

// The first call after start or reset opens the file, truncating what an earlier run left, and
// keeps the descriptor open. If the open fails, the id is dropped and the open is tried again on
// the next call.
void ErrorIdWrite(unsigned id) {
  std::lock_guard lock(g_errorsMutex);
  if (g_errorsFd < 0) {
    std::string path = platform::ResolvePath(kErrorsFile);
    g_errorsFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (g_errorsFd < 0) return;
  }
  std::string line = "ID " + std::to_string(id) + "\n";
  ssize_t written;
  // A write is retried only when a signal interrupted it.
  do {
    written = ::write(g_errorsFd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  // A short or failed write is not counted.
  if (written == static_cast<ssize_t>(line.size())) ++g_errorCount;
}

unsigned ErrorIdCount() {
  std::lock_guard lock(g_errorsMutex);
  return g_errorCount;
}

void ShowErrorsFile() { platform::OpenFileInViewer(platform::ResolvePath(kErrorsFile)); }

void ErrorIdResetForTests() {
  std::lock_guard lock(g_errorsMutex);
  // Closing the descriptor makes the next ErrorIdWrite truncate the file afresh.
  if (g_errorsFd >= 0) ::close(g_errorsFd);
  g_errorsFd = -1;
  g_errorCount = 0;
}

}  // namespace devicelink
