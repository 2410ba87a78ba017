#pragma once
// The relay as a real child: a temporary folder holding copies of the built
// relay and the stand-in programmer (the relay starts only programs of its
// own folder), the stop channel as a pipe, and the relay's whole output.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>

#include "platform/process.h"
#include "tests/support/temp_folder.h"

namespace relaytest {

inline std::string Built(const std::string& name) {
  const char* bin = std::getenv("CORVANE_BIN_DIR");
  return std::string(bin ? bin : "") + "/" + name;
}

inline void CopyProgram(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(to, std::filesystem::perms::owner_all);
}

class RelayRun {
public:
  RelayRun() {
    CopyProgram(Built("conrelay"), Relay());
    CopyProgram(Built("fake_programmer"), folder.File("fake_programmer"));
  }
  ~RelayRun() {
    if (stopWrite >= 0) ::close(stopWrite);
  }
  std::string Relay() const { return folder.File("conrelay"); }

  // Starts the relay with these arguments; withStop gives it the channel.
  int Start(const std::vector<std::string>& args, bool withStop = true,
            std::vector<std::pair<std::string, std::string>> env = {}) {
    platform::SpawnOptions options;
    options.pipeStdout = true;
    options.mergeStderr = true;
    options.setEnv = std::move(env);
    int fds[2] = {-1, -1};
    if (withStop && ::pipe2(fds, O_CLOEXEC) == 0) {
      options.passFds = {fds[0]};
      options.setEnv.push_back({"CONRELAY_STOP_FD", std::to_string(fds[0])});
      stopWrite = fds[1];
    } else {
      options.unsetEnv = {"CONRELAY_STOP_FD"};
    }
    std::vector<std::string> argv{Relay()};
    argv.insert(argv.end(), args.begin(), args.end());
    const int rc = relay.Start(argv, options);
    if (fds[0] >= 0) ::close(fds[0]);
    return rc;
  }

  // Reads output until `text` has arrived (or the time-out); true when it has.
  bool ReadUntil(const std::string& text, int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.find(text) == std::string::npos) {
      if (ended || std::chrono::steady_clock::now() >= deadline) return false;
      ReadSome(50);
    }
    return true;
  }
  // Reads to the end of the output; then the exit code.
  int Finish(int timeoutMs = 30000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ended && std::chrono::steady_clock::now() < deadline) ReadSome(100);
    int code = -1000;
    if (!relay.Wait(5000, &code)) relay.Terminate();
    return code;
  }
  void SendStop(const std::string& text) {
    if (::write(stopWrite, text.data(), text.size()) < 0) ADD_FAILURE() << "stop channel closed";
  }

  testsupport::TempFolder folder;
  platform::ChildProcess relay;
  int stopWrite = -1;
  std::string out;
  bool ended = false;

private:
  bool ReadSome(int waitMs) {
    if (ended) return false;
    pollfd p{relay.StdoutFd(), POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(relay.StdoutFd(), buffer, sizeof buffer);
    if (n <= 0) {
      ended = true;
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
};

}  // namespace relaytest
