/*
 * Starts children with posix_spawn, wiring pipes or given descriptors to fds 0 to 2, putting each
 * child in a new process group and resetting its signal mask and dispositions. ChildProcess owns
 * the pid and the parent ends of the pipes; Wait reaps by calling waitpid, Signal and Terminate
 * address the whole group, and the destructor terminates an unreaped child before closing the
 * pipes. RunProcess starts a child with pipes, pumps input and output through poll until the pipes
 * are done, then waits for its exit within the same deadline.
 */
#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

// Resetting to -1 makes a second call do nothing.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int ToExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by SIGKILL (9) reports 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::vector<std::string> BuildEnvironment(const SpawnOptions& options) {
  std::vector<std::string> env;
  // Copies our environment, dropping each name listed in unsetEnv or setEnv, then appends the
  // setEnv pairs, so a set value replaces rather than duplicates.
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const auto& u : options.unsetEnv) drop = drop || u == name;
    for (const auto& s : options.setEnv) drop = drop || s.first == name;
    if (!drop) env.push_back(entry);
  }
  for (const auto& s : options.setEnv) env.push_back(s.first + "=" + s.second);
  return env;
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) Terminate();
  CloseFd(stdin_);
  CloseFd(stdout_);
  CloseFd(stderr_);
}

int ChildProcess::Start(const std::vector<std::string>& argv, const SpawnOptions& options) {
  if (argv.empty()) return EINVAL;
  // -1 marks a pipe that was not made, which closeAll and the checks below rely on.
  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  auto closeAll = [&] {
    for (int* p : {inPipe, outPipe, errPipe}) {
      CloseFd(p[0]);
      CloseFd(p[1]);
    }
  };
  // O_CLOEXEC keeps pipe ends out of the child except those dup2'ed onto 0 to 2; mergeStderr needs
  // the stdout pipe even when pipeStdout is false.
  if ((options.pipeStdin && ::pipe2(inPipe, O_CLOEXEC) != 0) ||
      ((options.pipeStdout || options.mergeStderr) && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
      (options.pipeStderr && !options.mergeStderr && ::pipe2(errPipe, O_CLOEXEC) != 0)) {
    int error = errno;
    closeAll();
    return error;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A stdin pipe takes precedence over stdinFd; without either the child shares our stdin.
  if (inPipe[0] >= 0) posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  else if (options.stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, options.stdinFd, 0);
  if (outPipe[1] >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    if (options.mergeStderr) posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
  } else if (options.stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, options.stdoutFd, 1);
    // stdoutFd also becomes stderr unless keepStderr.
    if (!options.keepStderr) posix_spawn_file_actions_adddup2(&actions, options.stdoutFd, 2);
  }
  // A dup2 onto itself clears close-on-exec in the child only.
  for (int fd : options.passFds) posix_spawn_file_actions_adddup2(&actions, fd, fd);
  // A separate stderr pipe exists only when stderr is not merged.
  if (errPipe[1] >= 0) posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  // The _np call is a non-standard extension; the child changes folder before exec.
  if (!options.workingFolder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Group 0 makes the child lead a new group whose id is its pid, which Signal relies on; every
  // signal is unblocked and returned to its default action, including those we ignore.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStrings = BuildEnvironment(options);
  std::vector<char*> env;
  for (auto& e : envStrings) env.push_back(e.data());
  env.push_back(nullptr);

  pid_t pid = -1;
  int rc = argv[0].find('/') == std::string::npos
               ? posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), env.data())
               : posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself rather than setting errno.
  if (rc != 0) {
    closeAll();
    return rc;
  }
  pid_ = pid;
  reaped_ = false;
  // The parent must close the child's ends, or the read ends would never see end of file when the
  // child exits.
  CloseFd(inPipe[0]);
  CloseFd(outPipe[1]);
  CloseFd(errPipe[1]);
  stdin_ = inPipe[1];
  stdout_ = outPipe[0];
  stderr_ = errPipe[0];
  return 0;
}

void ChildProcess::CloseStdin() { CloseFd(stdin_); }

bool ChildProcess::Wait(int timeoutMs, int* exitCode) {
  if (pid_ <= 0) return false;
  // With timeoutMs -1, waitpid blocks; otherwise it is polled without blocking every 2 ms until
  // the deadline. Wait(0, ...) makes one check.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  // Once reaped, later calls skip waitpid and report the stored status.
  while (!reaped_) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, timeoutMs < 0 ? 0 : WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      status_ = status;
      break;
    }
    if (r < 0 && errno != EINTR) return false;
    if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
    if (timeoutMs >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (exitCode) *exitCode = ToExitCode(status_);
  return true;
}

bool ChildProcess::EndedBySignal() const { return reaped_ && WIFSIGNALED(status_); }

// Running reaps an ended child as a side effect.
bool ChildProcess::Running() { return pid_ > 0 && !Wait(0, nullptr); }

void ChildProcess::Signal(int signal) {
  // The negative pid addresses the group set up in Start.
  if (pid_ > 0 && !reaped_) ::kill(-pid_, signal);
}

void ChildProcess::Terminate() {
  if (pid_ <= 0 || reaped_) return;
  Signal(SIGTERM);
  // The group gets 500 ms after SIGTERM before SIGKILL.
  if (!Wait(500, nullptr)) {
    Signal(SIGKILL);
    Wait(-1, nullptr);
  }
}

RunResult RunProcess(const std::vector<std::string>& argv, const std::string& input, int timeoutMs,
                     SpawnOptions options) {
  RunResult result;
  // options is taken by value, so forcing pipes leaves the caller's copy alone.
  options.pipeStdin = true;
  options.pipeStdout = true;
  if (!options.mergeStderr) options.pipeStderr = true;
  ChildProcess child;
  result.startError = child.Start(argv, options);
  if (result.startError) return result;

  std::size_t written = 0;
  // Empty input closes stdin at once so the child sees end of input; otherwise stdin is
  // non-blocking so a full pipe returns EAGAIN instead of stalling the loop while the child's
  // output pipes fill.
  if (input.empty()) child.CloseStdin();
  else ::fcntl(child.StdinFd(), F_SETFL, ::fcntl(child.StdinFd(), F_GETFL) | O_NONBLOCK);
  // One deadline covers the pumping loop and the final wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool outOpen = child.StdoutFd() >= 0, errOpen = child.StderrFd() >= 0;
  while (outOpen || errOpen || child.StdinFd() >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      break;
    }
    pollfd fds[3];
    nfds_t n = 0;
    int outIndex = -1, errIndex = -1, inIndex = -1;
    // Only open streams are polled, so their positions in fds vary and are recorded.
    if (outOpen) { outIndex = static_cast<int>(n); fds[n++] = {child.StdoutFd(), POLLIN, 0}; }
    if (errOpen) { errIndex = static_cast<int>(n); fds[n++] = {child.StderrFd(), POLLIN, 0}; }
    if (child.StdinFd() >= 0) { inIndex = static_cast<int>(n); fds[n++] = {child.StdinFd(), POLLOUT, 0}; }
    int ready = ::poll(fds, n, static_cast<int>(left.count()));
    // On EINTR the loop polls again; any other poll error leaves the loop for the final wait.
    if (ready < 0 && errno != EINTR) break;
    char buffer[8192];
    auto drain = [&](int index, int fd, std::string& sink, bool& open) {
      // POLLHUP and POLLERR are accepted so the read returns 0 or fails and marks the stream
      // closed.
      if (index < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got > 0) sink.append(buffer, static_cast<std::size_t>(got));
      else if (got == 0 || errno != EINTR) open = false;
    };
    drain(outIndex, child.StdoutFd(), result.out, outOpen);
    drain(errIndex, child.StderrFd(), result.err, errOpen);
    if (inIndex >= 0 && (fds[inIndex].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = ::write(child.StdinFd(), input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      // A write error other than EAGAIN or EINTR abandons the remaining input by counting it
      // written, which closes stdin.
      if (put < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
      if (written >= input.size()) child.CloseStdin();
    }
  }
  if (result.timedOut) {
    child.Terminate();
    child.Wait(-1, &result.exitCode);
    return result;
  }
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // The child may close its output and keep running; it gets only the time left before it is
  // terminated.
  if (!child.Wait(static_cast<int>(left.count() > 0 ? left.count() : 0), &result.exitCode)) {
    result.timedOut = true;
    child.Terminate();
    child.Wait(-1, &result.exitCode);
  }
  return result;
}

}  // namespace platform
