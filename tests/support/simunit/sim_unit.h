#pragma once
// A simulated unit on the master side of a real pseudo-terminal. The program
// under test opens Path() as its serial port. The unit echoes each character
// as it arrives, and when a line ends with CR it answers from its rule
// table. It can also stay silent, answer with noise, answer only at one line
// speed, show a prompt, and drop the line.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "devicelink/dialect.h"
#include "tests/support/busy_targets.h"
#include "tests/support/pty_pair.h"
#include "tests/support/simunit/sim_frames.h"

namespace testsupport {

class SimUnit;
class SimDialect;

// One answer of the unit: when a received line matches `command`, the unit
// sends `reply` (after the echo of the CR). `respond`, when set, makes the
// reply instead and may change the unit (turn its echo off, drop the line).
struct SimRule {
  enum class Match { Exact, Prefix, Contains };
  std::string command;
  std::string reply;
  Match match = Match::Exact;
  std::function<std::string(SimUnit& unit, const std::string& line)> respond;
  int times = -1;  // answers left; -1 for ever
};

// The rules of one kind of device. Later rules win over earlier ones, so a
// test adds its own answers on top of a device's table.
class RuleTable {
public:
  RuleTable& Add(const std::string& command, const std::string& reply);
  RuleTable& AddPrefix(const std::string& prefix, const std::string& reply);
  RuleTable& AddContains(const std::string& fragment, const std::string& reply);
  RuleTable& AddFunction(const std::string& command, SimRule::Match match,
                         std::function<std::string(SimUnit&, const std::string&)> respond);
  RuleTable& Add(SimRule rule);
  RuleTable& Merge(const RuleTable& other);
  // The rule that answers a line, or nullptr. Counts down `times`.
  SimRule* Find(const std::string& line);
  std::size_t Size() const { return rules_.size(); }

private:
  std::vector<SimRule> rules_;
};

class SimUnit {
public:
  explicit SimUnit(RuleTable rules = {});
  // A kind of device with its echo, prompt, speed and rules.
  explicit SimUnit(const SimDialect& dialect);
  ~SimUnit();
  SimUnit(const SimUnit&) = delete;
  SimUnit& operator=(const SimUnit&) = delete;

  bool Ok() const { return pty_.Ok(); }
  const std::string& Path() const { return pty_.SlavePath(); }
  PtyPair& Pty() { return pty_; }

  // Rules may be added while the unit runs.
  void AddRule(SimRule rule);
  void AddRules(const RuleTable& rules);
  void Add(const std::string& command, const std::string& reply);
  // Runs `change` under the lock the unit answers under: how a test changes
  // the state its rules answer from while the unit runs, so that the unit's
  // thread sees the change whole.
  void Change(const std::function<void()>& change);
  // What `read` gives, taken under the same lock: how a test reads the state
  // the unit's thread wrote as it answered. The reply that came back over
  // the line followed the write, but no checker sees an order through the
  // pseudo-terminal.
  template <class Read>
  auto Sample(const Read& read) {
    decltype(read()) value{};
    Change([&] { value = read(); });
    return value;
  }

  void SetEcho(bool on);
  // What the unit echoes for a received CR ("\r\n" unless changed).
  void SetCrEcho(const std::string& text);
  // Neither echoes nor answers.
  void SetSilent(bool silent);
  // Answers every received byte with noise.
  void SetGarbage(bool on);
  // Answers only while the program's line speed is `baud`; at any other
  // speed every byte comes back as noise, as on a real line. 0: any speed.
  void SetRequiredBaud(uint32_t baud);
  // Sent after every answer and for a bare CR (a radio's "\r\n> ").
  void SetPrompt(const std::string& prompt);
  // Replaces the echo of one character: gets the character and the line so
  // far (with the character) and returns what the unit sends.
  void SetEchoFilter(std::function<std::string(char c, const std::string& lineSoFar)> filter);
  // What the unit says to a line no rule answers ("" says nothing).
  void SetUnknownReply(const std::string& reply);
  // Takes binary frames from the program (a 0x1F at the start of a line
  // begins one): neither echoed nor part of a line; the handler's result is
  // sent back. Without a handler the bytes are text like any other.
  using FrameHandler = std::function<std::string(SimUnit& unit, const SimFrame& frame)>;
  void SetFrameHandler(FrameHandler handler);
  std::vector<SimFrame> Frames() const;

  // Hangs up now: the program's reads and writes fail from here on.
  void DropLine();
  // Hangs up as soon as this line arrives (before answering it).
  void DropLineOn(const std::string& command);
  bool LineDropped() const { return dropped_.load(); }

  // Sends bytes now, unasked.
  void Send(const std::string& bytes);

  std::vector<std::string> Commands() const;
  std::string Received() const;
  // The line speeds the program used, in order, each change recorded once.
  std::vector<uint32_t> SpeedsSeen() const;
  bool WaitForCommand(const std::string& command, int timeoutMs);
  // Waits until the received bytes hold `fragment`.
  bool WaitForReceived(const std::string& fragment, int timeoutMs);
  int CountCommand(const std::string& command) const;

  // Each byte either way costs its ten bit times at the program's line
  // speed, as on a real serial line (benchmarks); off by default.
  void SetLineTiming(bool on) { lineTiming_.store(on); }
  uint64_t BytesIn() const { return bytesIn_.load(); }
  uint64_t BytesOut() const { return bytesOut_.load(); }

private:
  void Run();
  void LineTime(std::size_t bytes);
  void Handle(uint8_t byte);
  void Write(const std::string& bytes);
  void HangupLocked();

  PtyPair pty_;
  BusyTargetState busy_{pty_};
  RuleTable rules_;
  mutable std::recursive_mutex mutex_;  // rules may change the unit while it answers
  std::condition_variable_any commandArrived_;
  std::mutex writeMutex_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> dropped_{false};
  std::atomic<bool> dropRequested_{false};
  std::atomic<bool> lineTiming_{false};
  std::atomic<uint64_t> bytesIn_{0};
  std::atomic<uint64_t> bytesOut_{0};
  std::chrono::steady_clock::time_point lineFree_{};  // the unit's thread only

  bool echo_ = true;
  std::string crEcho_ = "\r\n";
  bool silent_ = false;
  bool garbage_ = false;
  uint32_t requiredBaud_ = 0;
  std::string prompt_;
  std::string unknownReply_;
  std::string dropOn_;
  std::function<std::string(char, const std::string&)> echoFilter_;
  FrameHandler frameHandler_;
  SimFrameReader frameReader_;
  std::vector<SimFrame> frames_;

  std::string line_;
  std::vector<std::string> commands_;
  std::string received_;
  std::vector<uint32_t> speeds_;
  uint32_t noise_ = 0x9E3779B9u;
};

// Device rule tables (device_rules.cpp). Each kind of device has one; a
// test starts from it and adds what it needs.
RuleTable HostRules();        // Tavix hosts and Kestrum: "hello" -> "Terminal Ready", the clock of the program
// A host's "show date" ("Date") or "show time" ("Time") reply for a time.
std::string HostClockReply(const std::string& what, std::time_t when);
RuleTable TwoWireHostRules();
RuleTable TwoWireRtuRules();  // "q00", "hi" -> "??"
RuleTable RadioRules();       // radios: "free" -> "Free:", quiet commands; use with a prompt
// A Hayes modem: the init string answers OK and turns the echo off, "atdt"
// answers `dialReply` ("" stays silent), "ath" answers OK.
RuleTable ModemRules(const std::string& dialReply = "CONNECT 9600");
RuleTable RulesForDevice(devicelink::DeviceType deviceType);
// The prompt of the radios.
constexpr const char* kRadioPrompt = "\r\n> ";

}  // namespace testsupport
