/*
 * Runs a programmer through a relay program that it writes into the firmware folder from an
 * in-memory image. RunThroughRelay spawns the relay with the programmer's arguments, merged output
 * on a pipe, and the read end of a stop pipe named in CONRELAY_STOP_FD. A reader thread turns each
 * output chunk into a ChunkOutcome for the sink. OnStop writes a stop request into the pipe.
 * KillRelays ends the relay, and its programmer if needed, and deletes the relay file. The UI
 * thread and the reader share atomics for the stop flag, the programmer pid and the run state. The
 * search text is kept under searchMutex_ and the stop descriptor under stopMutex_.
 */
#include "unitsetup/firmware/relay_runner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/process.h"

namespace firmware {

namespace {

// The parent of a process, from /proc; -1 when it is gone.
int ParentOf(int pid) {
  // The process name in /proc/<pid>/stat sits in parentheses and can contain blanks, so parsing
  // starts after the last ')' and skips ") S " (four characters) to reach the parent pid.
  std::string stat;
  if (pid <= 0 || !platform::ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", stat)) return -1;
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 4 > stat.size()) return -1;
  // ") S ppid ..."
  return std::atoi(stat.c_str() + close + 4);
}

// Reads the programmer's pid after " P=" in the relay's information text, giving 0 when it is
// absent.
int ProgrammerPidOf(const std::string& info) {
  const std::size_t at = info.find(" P=");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 3);
}

}  // namespace

RelayRunner::RelayRunner(std::string firmwareFolder, std::string_view relayImage)
    : folder_(std::move(firmwareFolder)), relayPath_(folder_ + "/" + kRelayFileName), image_(relayImage) {}

// Killing the relay first ends its output, so the reader sees end of file and the join can finish.
RelayRunner::~RelayRunner() {
  KillRelays();
  JoinReader();
  CloseStopChannel();
}

// An empty text turns search mode off.
void RelayRunner::SetSearch(std::string text) {
  std::lock_guard<std::mutex> lock(searchMutex_);
  searchMode_ = !text.empty();
  searchText_ = std::move(text);
}

std::string RelayRunner::SearchResult() const {
  std::lock_guard<std::mutex> lock(searchMutex_);
  return searchText_;
}

// Any running relay is ended first, because KillRelays deletes the file that is about to be
// rewritten. Returns false for an empty image, or when the folder, the write or mode 0700 fails.
bool RelayRunner::WriteRelayFile() {
  KillRelays();
  if (image_.empty() || !platform::CreateFolder(folder_)) return false;
  if (!platform::WriteFileAtomic(relayPath_, std::string(image_))) return false;
  return ::chmod(relayPath_.c_str(), 0700) == 0;
}

// Returns 0 when started, -1 when the relay file cannot be written or the relay cannot be started,
// -2 when the pipe fails, and -3 when the reader thread cannot be created. A previous run's reader
// is joined and its stop channel closed before anything new is opened.
int RelayRunner::RunThroughRelay(const std::vector<std::string>& programmerArgs) {
  if (!WriteRelayFile()) return -1;
  JoinReader();
  CloseStopChannel();
  int fds[2] = {-1, -1};
  // O_CLOEXEC keeps both ends out of any other child that is started.
  if (::pipe2(fds, O_CLOEXEC) != 0) return -2;
  // A full channel never blocks the UI thread: the relay reads it at once.
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);

  platform::SpawnOptions options;
  options.pipeStdout = true;
  options.mergeStderr = true;
  options.passFds = {fds[0]};
  options.setEnv = {{"CONRELAY_STOP_FD", std::to_string(fds[0])}};
  std::vector<std::string> argv{relayPath_};
  argv.insert(argv.end(), programmerArgs.begin(), programmerArgs.end());
  auto relay = std::make_unique<platform::ChildProcess>();
  const int started = relay->Start(argv, options);
  ::close(fds[0]);
  if (started != 0) {
    ::close(fds[1]);
    return -1;
  }
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopWrite_ = fds[1];
  }
  const int out = relay->StdoutFd();
  relay_ = std::move(relay);
  // Per-run state is reset before the reader starts, so the reader never sees the previous run's
  // pid or stop flag.
  programmerPid_.store(0);
  stopFlag_.store(false);
  runState_.store(kRunRunning);
  if (sink_) {
    ChunkOutcome start;
    start.show = true;
    start.text = "Start programming \r\n";
    sink_(start);
  }
  try {
    reader_ = std::thread([this, out] { ReadRelayOutput(out); });
  } catch (...) {
    runState_.store(kRunEnded);
    KillRelays();
    return -3;
  }
  return 0;
}

// Each read takes at most kChunkBytes, and reads interrupted by a signal are retried. End of file
// or an error ends the loop. The programmer pid is taken once, from the first chunk holding the
// information block, up to the NUL after it.
void RelayRunner::ReadRelayOutput(int fd) {
  char buffer[kChunkBytes + 1];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, kChunkBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::string_view chunk(buffer, static_cast<std::size_t>(n));
    if (programmerPid_.load() == 0 && chunk.find("{CNRinfo:") != std::string_view::npos)
      programmerPid_.store(ProgrammerPidOf(std::string(chunk.substr(0, chunk.find('\0', chunk.find("{CNRinfo:"))))));
    ChunkOutcome outcome;
    {
      // ReadRelayChunk can overwrite searchText_ with the captured text, so it runs under the same
      // lock as SetSearch and SearchResult.
      std::lock_guard<std::mutex> lock(searchMutex_);
      outcome = ReadRelayChunk(chunk, stopFlag_.load(), searchMode_, searchText_);
    }
    if (outcome.found) stopFlag_.store(true);
    if (outcome.show && sink_) sink_(outcome);
    if (outcome.end) break;
  }
  // The stop channel is closed before the run is marked ended.
  CloseStopChannel();
  runState_.store(kRunEnded);
}

void RelayRunner::CloseStopChannel() {
  std::lock_guard<std::mutex> lock(stopMutex_);
  if (stopWrite_ >= 0) ::close(stopWrite_);
  stopWrite_ = -1;
}

// The 14-byte request is written without blocking. If the relay is gone, EPIPE leaves SIGPIPE
// pending for this thread. The zero-timeout sigtimedwait takes that signal off before the old mask
// comes back, so it is never delivered.
void RelayRunner::OnStop() {
  std::lock_guard<std::mutex> lock(stopMutex_);
  if (stopWrite_ < 0) return;
  // A failed write is ignored: the relay is gone already. Writing to a
  // channel nobody reads raises SIGPIPE, which would end Corvane: it is held
  // back for this thread and taken off again.
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const ssize_t written = ::write(stopWrite_, kStopRequest, 14);
  if (written < 0 && errno == EPIPE) {
    const timespec none{0, 0};
    ::sigtimedwait(&pipeSignal, nullptr, &none);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// The relay gets SIGTERM and killGraceMs_ to exit. Otherwise its programmer's process group is
// killed, but only while that pid's parent is still the relay: once the relay dies the programmer
// is reparented and the check would fail. A relay that is no longer running is reaped with a zero
// wait. The relay file is deleted in every case.
void RelayRunner::KillRelays() {
  if (relay_ && relay_->Running()) {
    const int relayPid = relay_->Pid();
    const int programmer = programmerPid_.load();
    relay_->Signal(SIGTERM);
    if (!relay_->Wait(killGraceMs_, nullptr)) {
      // The relay would not go: its programmer goes with it, checked to be
      // the relay's own child before the relay is gone.
      if (programmer > 0 && ParentOf(programmer) == relayPid) ::kill(-programmer, SIGKILL);
      relay_->Signal(SIGKILL);
      relay_->Wait(-1, nullptr);
    }
  } else if (relay_) {
    relay_->Wait(0, nullptr);
  }
  platform::DeleteFileQuiet(relayPath_);
}

// Waits for the reader, which ends at end of file, on an error, or on an outcome that ends
// reading.
void RelayRunner::JoinReader() {
  if (reader_.joinable()) reader_.join();
}

}  // namespace firmware
