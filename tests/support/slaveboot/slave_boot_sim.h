#pragma once
// A simulated two-wire RTU page loader on the master side of a real
// pseudo-terminal. While the application runs it echoes what it gets and
// restarts into the loader on a "reset" line; the loader announces itself
// with "ok" (also when woken by a blank), takes "fNN" plus 128 hexadecimal
// characters for a 64-byte page and answers "cNN" with the page's
// CRC-16/MODBUS. It holds the 7168-byte memory that tests compare and can
// be told to fail.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/busy_targets.h"
#include "tests/support/pty_pair.h"

namespace testsupport {

enum class SlaveBootStart {
  Loader,       // the loader waits; a blank wakes it
  Application,  // the application echoes; "reset" restarts into the loader
  Silent,
};

struct SlaveBootConfig {
  SlaveBootStart start = SlaveBootStart::Loader;
  int invalidReplies = 0;   // answers this many wake-up blanks with "invalid"
  int wrongEchoPage = -1;   // echoes this page's command wrongly (once)
  int corruptPage = -1;     // stores this page with one byte changed
};

class SlaveBootSim {
public:
  static constexpr std::size_t kMemorySize = 7168;

  explicit SlaveBootSim(PtyPair& pty, const SlaveBootConfig& config = SlaveBootConfig());
  ~SlaveBootSim();
  SlaveBootSim(const SlaveBootSim&) = delete;
  SlaveBootSim& operator=(const SlaveBootSim&) = delete;

  void Stop();
  std::vector<uint8_t> Memory();
  std::vector<int> PageWrites();
  int Announcements();
  std::string ReceivedWhileWaiting();

private:
  enum class Mode { Application, Idle, Ready, PageData, Silent };
  void Loop();
  void Handle(char c);
  void Send(const std::string& text);
  void Announce();

  PtyPair& pty_;
  SlaveBootConfig config_;
  std::mutex mutex_;
  Mode mode_;
  std::string line_;
  std::string command_;
  std::string data_;
  int page_ = 0;
  int invalidLeft_;
  bool wrongEchoDone_ = false;
  std::vector<uint8_t> memory_;
  std::vector<int> pageWrites_;
  int announcements_ = 0;
  std::string waiting_;
  std::atomic<bool> stop_{false};
  BusyTargetState busy_{pty_};
  std::thread thread_;
};

}  // namespace testsupport
