// The debug log's file, its writer thread, stamps and rotation (debug_log.h).
#include "devicelink/debug/debug_log.h"

#include "devicelink/debug/debug_log_testing.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace devicelink {
namespace {

constexpr uint32_t kWriterCycleMs = 5;
constexpr uint32_t kIdleCloseMs = 1600;
constexpr uint32_t kStopPollMs = 2;
constexpr int kMinimumLimitKb = 10000;
constexpr int kDefaultLimitKb = 100000;
const char* const kProfileSection = "log";
const char* const kProfileKey = "DebugLimit";

// Two locks instead of one so that appending never waits for the disk:
// pendingMutex guards the text callers append; fileMutex guards the file
// descriptor, so a direct write never reaches a file that the writer has
// closed for rotation. Order when both are held: fileMutex, then pendingMutex.
struct LogState {
  std::mutex fileMutex;
  int fd = -1;  // guarded by fileMutex

  std::mutex pendingMutex;
  std::string pending;       // guarded by pendingMutex
  bool pendingFlag = false;  // guarded by pendingMutex

  // Mirrors "a file is open" for callers that must not block on fileMutex.
  // Written with pendingMutex held so that the append path sees it in step.
  std::atomic<bool> open{false};
  std::atomic<bool> stop{false};
  std::atomic<uint32_t> lastWriteTick{0};
  std::atomic<int> limitKb{0};
  std::atomic<bool> timing{false};
  std::atomic<uint64_t> writerCycles{0};

  std::mutex configMutex;  // paths, the writer thread handle, the timing tick
  std::string logPath;
  std::string previousPath;
  std::thread writer;
  uint32_t previousTimingTick = 0;
};

LogState& State() {
  static LogState state;
  return state;
}

int OpenForAppend(const std::string& path) {
  if (path.empty()) return -1;
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

// A full disk loses diagnostics, never the program.
void WriteAllFd(int fd, const std::string& text) { platform::WriteAll(fd, text.data(), text.size()); }

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string LogPathCopy() {
  LogState& s = State();
  std::lock_guard lock(s.configMutex);
  return s.logPath;
}

// Run only by the writer, with fileMutex held and the file closed.
void LogRotate(const std::string& logPath, const std::string& previousPath) {
  int64_t bytes = platform::FileSize(logPath);
  if (bytes < 0) return;
  int64_t sizeKb = (bytes + 512) / 1024;
  if (sizeKb >= State().limitKb.load() / 2) {
    // Renaming over the previous log replaces it in one step.
    platform::ReplaceFile(logPath, previousPath);
  }
}

void SetOpenLocked(LogState& s, int fd) {
  s.fd = fd;
  std::lock_guard lock(s.pendingMutex);
  s.open = fd >= 0;
}

void FlushPending(LogState& s, bool closing) {
  std::string batch;
  {
    std::lock_guard lock(s.pendingMutex);
    batch.swap(s.pending);
    s.pendingFlag = false;
    if (closing) s.open = false;
  }
  if (s.fd >= 0 && !batch.empty()) WriteAllFd(s.fd, batch);
}

void LogWriterThread(std::string logPath, std::string previousPath) {
  LogState& s = State();
  for (;;) {
    // Fetched each cycle so that a clock installed later takes over.
    platform::Clock& clock = platform::GetClock();
    clock.Sleep(kWriterCycleMs);
    bool pending;
    {
      std::lock_guard lock(s.pendingMutex);
      pending = s.pendingFlag;
    }
    if (pending) {
      std::lock_guard fileLock(s.fileMutex);
      FlushPending(s, false);
      s.lastWriteTick = clock.TickCount() | 1u;
    }
    uint32_t last = s.lastWriteTick.load();
    // Forcing bit 0 can put the last-write tick 1 ms ahead of the clock; a
    // plain unsigned difference would then read as a huge idle time and
    // close and rotate the file straight after a write. The signed
    // difference keeps that case at "not idle" and stays wrap-safe.
    if (last != 0 && static_cast<int32_t>(clock.TickCount() - last) > static_cast<int32_t>(kIdleCloseMs)) {
      std::lock_guard fileLock(s.fileMutex);
      s.lastWriteTick = 0;
      CloseFd(s.fd);
      LogRotate(logPath, previousPath);
      SetOpenLocked(s, OpenForAppend(logPath));
    }
    ++s.writerCycles;
    if (s.stop.load()) break;
  }
  // Text appended after the last batch (the closing stamp among it) still
  // belongs in the log: write it before the file goes away.
  {
    std::lock_guard fileLock(s.fileMutex);
    FlushPending(s, true);
    CloseFd(s.fd);
  }
  s.stop = false;
}

std::string FormatStamp(const std::string& tag, const std::tm& t) {
  char when[64];
  std::snprintf(when, sizeof when, " %d:%02d:%02d %d/%02d/%02d", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mday,
                t.tm_mon + 1, (t.tm_year - 100) % 100);
  return "\r\n[[[" + tag + when + "]]]\r\n";
}

}  // namespace

void LogSetPaths(const std::string& logPath, const std::string& previousPath) {
  LogState& s = State();
  std::lock_guard lock(s.configMutex);
  s.logPath = logPath;
  s.previousPath = previousPath;
}

void LogStart() {
  LogState& s = State();
  std::lock_guard config(s.configMutex);
  if (s.writer.joinable()) return;  // started once; a second start changes nothing
  s.lastWriteTick = 0;
  s.stop = false;
  {
    std::lock_guard lock(s.pendingMutex);
    s.pending.clear();
    s.pendingFlag = false;
  }
  LogSetLimit(platform::AppProfile().GetInt(kProfileSection, kProfileKey, kDefaultLimitKb));
  {
    std::lock_guard fileLock(s.fileMutex);
    SetOpenLocked(s, OpenForAppend(s.logPath));
  }
  if (!s.open) return;  // logging stays off, silently
  BlackboxRecover();
  s.writer = std::thread(LogWriterThread, s.logPath, s.previousPath);
}

void LogStop() {
  LogState& s = State();
  std::thread writer;
  {
    std::lock_guard config(s.configMutex);
    writer.swap(s.writer);
  }
  if (!writer.joinable()) return;
  s.stop = true;
  while (s.stop.load()) platform::GetClock().Sleep(kStopPollMs);
  writer.join();
}

bool LogIsOpen() { return State().open.load(); }

void LogText(const std::string& text) {
  LogState& s = State();
  if (!s.open.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(s.pendingMutex);
  if (!s.open) return;  // closed meanwhile
  s.pending += text;
  s.pendingFlag = true;
}

void LogStamp(const std::string& tag) {
  if (!LogIsOpen()) return;
  LogText(FormatStamp(tag, platform::LocalTimeNow()));
}

std::string LogFormatStamp(const std::string& tag, std::time_t when) {
  return FormatStamp(tag, platform::LocalTime(when));
}

void LogReopen() {
  LogState& s = State();
  std::string path = LogPathCopy();
  std::lock_guard fileLock(s.fileMutex);
  if (s.fd < 0) return;
  s.lastWriteTick = 0;
  CloseFd(s.fd);
  SetOpenLocked(s, OpenForAppend(path));
}

int LogSetLimit(int limitKb) {
  LogState& s = State();
  if (limitKb < kMinimumLimitKb) {
    int current = s.limitKb.load();
    if (limitKb == 0 && current >= kMinimumLimitKb) return current;
    limitKb = kMinimumLimitKb;
  }
  s.limitKb = limitKb;
  platform::AppProfile().WriteInt(kProfileSection, kProfileKey, limitKb);
  return limitKb;
}

void LogSetTimingFlag(bool on) { State().timing = on; }

void LogTiming(const std::string& tag) {
  LogState& s = State();
  if (!s.timing.load()) return;
  uint32_t now = platform::GetClock().TickCount();
  uint32_t since;
  {
    std::lock_guard lock(s.configMutex);
    since = now - s.previousTimingTick;
    s.previousTimingTick = now;
  }
  LogDirect(tag + " @ " + std::to_string(since) + "\n");
}

void LogDirect(const std::string& text) {
  LogState& s = State();
  std::lock_guard fileLock(s.fileMutex);
  if (s.fd >= 0) WriteAllFd(s.fd, text);
}

uint64_t LogWriterCycles() { return State().writerCycles.load(); }

void DebugResetForTests() {
  LogStop();
  LogState& s = State();
  s.limitKb = 0;
  s.timing = false;
  {
    std::lock_guard lock(s.configMutex);
    s.previousTimingTick = 0;
  }
  ErrorIdResetForTests();
  BlackboxResetForTests();
  ConsoleResetForTests();
}

}  // namespace devicelink
