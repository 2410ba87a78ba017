#pragma once
// Child processes, always started from an argument vector (never through a
// shell), in a process group of their own so that only our own children are
// ever signalled.
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct SpawnOptions {
  std::string workingFolder;                                 // "" keeps ours
  std::vector<std::pair<std::string, std::string>> setEnv;  // added or replaced
  std::vector<std::string> unsetEnv;
  bool pipeStdin = false;
  bool pipeStdout = false;
  bool mergeStderr = false;  // stderr into the stdout pipe
  bool pipeStderr = false;   // a pipe of its own (ignored when merged)
  int stdinFd = -1;          // an existing descriptor as stdin (e.g. a pty)
  int stdoutFd = -1;         // ... as stdout and stderr
  bool keepStderr = false;   // stdoutFd is stdout only: stderr stays ours
  // More of our descriptors the child keeps, under the same numbers (a
  // private channel it is told about, e.g. through its environment).
  std::vector<int> passFds;
};

class ChildProcess {
public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // argv[0] is the program path (searched on PATH when it has no '/').
  // Returns 0 or the errno of the failure.
  int Start(const std::vector<std::string>& argv, const SpawnOptions& options = {});

  int Pid() const { return pid_; }
  int StdinFd() const { return stdin_; }
  int StdoutFd() const { return stdout_; }
  int StderrFd() const { return stderr_; }
  void CloseStdin();

  // Waits up to timeoutMs (-1: no limit). True when the child has ended;
  // exitCode is its exit status, or 128 + the signal that ended it.
  bool Wait(int timeoutMs, int* exitCode);
  bool Running();
  // True once the child was reaped after a signal ended it.
  bool EndedBySignal() const;
  // Sends a signal to the child's process group.
  void Signal(int signal);
  // SIGTERM, a short grace, then SIGKILL; reaps the child.
  void Terminate();

private:
  int pid_ = -1;
  int stdin_ = -1, stdout_ = -1, stderr_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

struct RunResult {
  int startError = 0;  // errno when the program could not be started
  bool timedOut = false;
  int exitCode = -1;
  std::string out;  // stdout (with stderr when merged)
  std::string err;
};

// Runs a program to its end, feeding `input` to its stdin and collecting its
// output; a child still running after timeoutMs is terminated.
RunResult RunProcess(const std::vector<std::string>& argv, const std::string& input, int timeoutMs,
                     SpawnOptions options = {});

}  // namespace platform
