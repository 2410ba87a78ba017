// The blackbox trace: a progress trace that survives a crash because every
// write opens, writes, commits to disk and closes the file.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "devicelink/debug/debug_log.h"
#include "devicelink/debug/debug_log_testing.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace devicelink {
namespace {

const char* const kTraceFile = "bbox.txt";
const char* const kClosedMark = "Trace closed";

std::mutex g_traceMutex;
unsigned g_activeTrace = 0;  // guarded by g_traceMutex; 0 = none
int g_markCount = 0;         // guarded by g_traceMutex

std::string TracePath() { return platform::ResolvePath(kTraceFile); }

// Writes the text and commits it to disk before closing; false on any
// failure.
bool WriteCommitted(const std::string& path, int flags, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
  if (fd < 0) return false;
  bool ok = platform::WriteAll(fd, text.data(), text.size());
  if (ok) ok = ::fsync(fd) == 0;
  return (::close(fd) == 0) && ok;
}

}  // namespace

int BlackboxCreate(unsigned traceId, const std::string& text) {
  std::lock_guard lock(g_traceMutex);
  g_markCount = 0;
  g_activeTrace = 0;
  std::tm now = platform::LocalTimeNow();
  char when[32];
  std::strftime(when, sizeof when, "%Y%m%d %H:%M:%S", &now);
  std::string tail = " Blackbox trace " + std::to_string(traceId) + ": " + text + "\n";
  if (!WriteCommitted(TracePath(), O_TRUNC, "\n" + std::string(when) + " Create" + tail)) {
    LogText("\n" + std::string(when) + " Couldn't Create" + tail);
    return 0;
  }
  g_activeTrace = traceId;
  return 1;
}

void BlackboxMark(unsigned traceId, int progress) {
  std::lock_guard lock(g_traceMutex);
  if (traceId == 0 || traceId != g_activeTrace) return;
  ++g_markCount;
  std::string entry = std::to_string(progress) + (g_markCount % 16 == 0 ? "\n" : " ");
  WriteCommitted(TracePath(), O_APPEND, entry);
}

void BlackboxClose(unsigned traceId) {
  std::lock_guard lock(g_traceMutex);
  if (traceId != 0 && traceId == g_activeTrace) {
    std::string path = TracePath();
    WriteCommitted(path, O_APPEND, "Blackbox Trace closed!\n");
    platform::DeleteFileQuiet(path);
  }
  g_activeTrace = 0;
}

int BlackboxRecover() {
  if (!LogIsOpen()) return -1;
  std::lock_guard lock(g_traceMutex);
  int result = 1;
  std::string path = TracePath();
  std::string content;
  if (platform::ReadWholeFile(path, content)) {
    if (content.find(kClosedMark) != std::string::npos) {
      result = 0;
    } else {
      // Copied unchanged, in one write, so no other text lands inside it.
      LogDirect("\n\nDiscovered Blackbox trace!\n" + content + "\nEnd of Blackbox trace!\n");
    }
    platform::DeleteFileQuiet(path);
  }
  g_activeTrace = 0;
  return result;
}

void BlackboxResetForTests() {
  std::lock_guard lock(g_traceMutex);
  g_activeTrace = 0;
  g_markCount = 0;
}

}  // namespace devicelink
