#pragma once
// Runs a programmer through the console relay: writes the relay program out
// of Corvane's own data into OSRFW, starts it with the programmer's argument
// vector and a private stop channel (a pipe only the relay inherits), and
// reads its output on a worker thread, turning each chunk into log text for
// the caller's sink or, in search mode, looking for one text.
//
// The host-log processing uses the runner without a window (no sink).
// Only relays this runner started are ever signalled.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "unitsetup/firmware/relay_chunks.h"

namespace platform {
class ChildProcess;
}

namespace firmware {

// Run states of the reader.
enum RunState : int { kRunIdle = 0, kRunRunning = 1, kRunEnded = 2 };

constexpr const char* kRelayFileName = "conrelay";
constexpr const char* kStopRequest = "Stop Process\r\n";

class RelayRunner {
public:
  // relayImage: the relay program's bytes, written out before each run.
  RelayRunner(std::string firmwareFolder, std::string_view relayImage);
  ~RelayRunner();
  RelayRunner(const RelayRunner&) = delete;
  RelayRunner& operator=(const RelayRunner&) = delete;

  // Where the reader's log text goes (called on the reader thread; the
  // dialog posts it on to its UI thread). None: no window.
  using LogSink = std::function<void(const ChunkOutcome&)>;
  void SetLogSink(LogSink sink) { sink_ = std::move(sink); }
  // Search mode: the reader looks for this text instead of showing the
  // stream; SearchResult() holds the captured text once it was found.
  void SetSearch(std::string text);
  std::string SearchResult() const;

  // 0 when the reader runs; -1 the relay could not be started (or written),
  // -2 the stop channel could not be made, -3 the reader could not start.
  int RunThroughRelay(const std::vector<std::string>& programmerArgs);
  // Writes the stop request into the stop channel.
  void OnStop();
  // Ends the relay of the last run when it still runs (SIGTERM, SIGKILL
  // after a grace; its programmer too when the relay would not go) and
  // deletes the relay file. Waits only when it signalled a relay.
  void KillRelays();
  // Waits for the reader to end (after KillRelays, or when it has ended).
  void JoinReader();

  const std::string& RelayPath() const { return relayPath_; }
  int RunState() const { return runState_.load(); }
  bool StopFlag() const { return stopFlag_.load(); }
  void RequestStop() { stopFlag_.store(true); }
  // The programmer's process id as the relay reported it (0 before).
  int ProgrammerPid() const { return programmerPid_.load(); }
  // Grace before SIGKILL (tests shorten it).
  void SetKillGraceMs(int ms) { killGraceMs_ = ms; }

private:
  bool WriteRelayFile();
  void ReadRelayOutput(int fd);
  void CloseStopChannel();

  std::string folder_;
  std::string relayPath_;
  std::string_view image_;
  LogSink sink_;
  std::unique_ptr<platform::ChildProcess> relay_;
  std::thread reader_;
  std::mutex stopMutex_;
  int stopWrite_ = -1;
  mutable std::mutex searchMutex_;
  bool searchMode_ = false;
  std::string searchText_;
  std::atomic<int> runState_{kRunIdle};
  std::atomic<bool> stopFlag_{false};
  std::atomic<int> programmerPid_{0};
  int killGraceMs_ = 2000;
};

}  // namespace firmware
