/*
 * Runs a simulated serial device on the master end of a pseudo-terminal. One thread reads the
 * program's bytes and feeds each to Handle, which sends back echoes, rule replies, prompts, noise
 * or frame replies. RuleTable matches a finished line against its rules from newest to oldest and
 * counts down rules with a limit. All settings and recorded traffic sit behind the recursive
 * mutex_, so a rule callback can call the setters while Handle holds it. Replies are written after
 * that lock is released, under writeMutex_; HangupLocked also takes writeMutex_, so no write
 * overlaps a hangup. Tests read copies through the getters or wait on commandArrived_, which
 * Handle signals for each byte, line and frame.
 */
#include "tests/support/simunit/sim_unit.h"

#include "tests/support/simunit/sim_dialect.h"

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

// ---- rule table --------------------------------------------------------------

RuleTable& RuleTable::Add(const std::string& command, const std::string& reply) {
  return Add(SimRule{command, reply, SimRule::Match::Exact, nullptr, -1});
}

RuleTable& RuleTable::AddPrefix(const std::string& prefix, const std::string& reply) {
  return Add(SimRule{prefix, reply, SimRule::Match::Prefix, nullptr, -1});
}

RuleTable& RuleTable::AddContains(const std::string& fragment, const std::string& reply) {
  return Add(SimRule{fragment, reply, SimRule::Match::Contains, nullptr, -1});
}

RuleTable& RuleTable::AddFunction(const std::string& command, SimRule::Match match,
                                  std::function<std::string(SimUnit&, const std::string&)> respond) {
  // The reply text stays empty because Handle uses the callback's result whenever respond is set.
  return Add(SimRule{command, "", match, std::move(respond), -1});
}

RuleTable& RuleTable::Add(SimRule rule) {
  rules_.push_back(std::move(rule));
  return *this;
}

RuleTable& RuleTable::Merge(const RuleTable& other) {
  // Copies each rule with its remaining count, so counting down here never changes the other
  // table. The copies land after this table's rules and therefore win over them.
  for (const SimRule& r : other.rules_) rules_.push_back(r);
  return *this;
}

SimRule* RuleTable::Find(const std::string& line) {
  // Walks from newest to oldest, so the last matching rule answers. If a device table and a test
  // both add a rule for "hello", the test's rule wins.
  for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
    // A rule whose count has reached zero is used up, and earlier rules answer in its place.
    if (it->times == 0) continue;
    bool hit = false;
    switch (it->match) {
      case SimRule::Match::Exact: hit = line == it->command; break;
      // Compares only the first command.size() characters of the line. A line shorter than the
      // prefix compares unequal.
      case SimRule::Match::Prefix: hit = line.compare(0, it->command.size(), it->command) == 0; break;
      case SimRule::Match::Contains: hit = line.find(it->command) != std::string::npos; break;
    }
    if (!hit) continue;
    // Negative counts never change, so -1 answers for ever. A rule added with times 2 answers two
    // lines and is then skipped.
    if (it->times > 0) --it->times;
    return &*it;
  }
  return nullptr;
}

// ---- the unit ---------------------------------------------------------------

namespace {
// The speed the line has while the program does not hold it: the program
// restores it when it closes the port, and no program picks it, so bytes the
// unit reads after a close are not taken for a line speed.
constexpr uint32_t kIdleBaud = 50;
}  // namespace

SimUnit::SimUnit(RuleTable rules) : rules_(std::move(rules)) {
  // Without a working pseudo-terminal no thread starts, so the destructor finds nothing to join.
  if (!pty_.Ok()) return;
  // Puts the line at 50 baud, the kIdleBaud value that LineTime and Handle treat as no program
  // speed, before the thread starts reading.
  termios t{};
  if (::tcgetattr(pty_.MasterFd(), &t) == 0) {
    ::cfsetispeed(&t, B50);
    ::cfsetospeed(&t, B50);
    ::tcsetattr(pty_.MasterFd(), TCSANOW, &t);
  }
  thread_ = std::thread([this] { Run(); });
}

// The delegated constructor has already started the thread, so the dialect's settings are stored
// under mutex_ to keep Handle from seeing them half set.
SimUnit::SimUnit(const SimDialect& dialect) : SimUnit(dialect.Rules()) {
  std::lock_guard lock(mutex_);
  echo_ = dialect.EchoOn();
  crEcho_ = dialect.CrEchoText();
  prompt_ = dialect.PromptText();
  requiredBaud_ = dialect.Baud();
  unknownReply_ = dialect.Unknown();
}

SimUnit::~SimUnit() {
  // The thread sees stop_ on its next pass, at most one 5 ms poll later when the line is quiet.
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

void SimUnit::AddRule(SimRule rule) {
  std::lock_guard lock(mutex_);
  rules_.Add(std::move(rule));
}

void SimUnit::AddRules(const RuleTable& rules) {
  std::lock_guard lock(mutex_);
  rules_.Merge(rules);
}

void SimUnit::Add(const std::string& command, const std::string& reply) {
  std::lock_guard lock(mutex_);
  rules_.Add(command, reply);
}

void SimUnit::SetEcho(bool on) {
  std::lock_guard lock(mutex_);
  echo_ = on;
}

void SimUnit::SetCrEcho(const std::string& text) {
  std::lock_guard lock(mutex_);
  crEcho_ = text;
}

void SimUnit::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void SimUnit::SetGarbage(bool on) {
  std::lock_guard lock(mutex_);
  garbage_ = on;
}

void SimUnit::SetRequiredBaud(uint32_t baud) {
  std::lock_guard lock(mutex_);
  requiredBaud_ = baud;
}

void SimUnit::SetPrompt(const std::string& prompt) {
  std::lock_guard lock(mutex_);
  prompt_ = prompt;
}

void SimUnit::SetEchoFilter(std::function<std::string(char, const std::string&)> filter) {
  std::lock_guard lock(mutex_);
  echoFilter_ = std::move(filter);
}

void SimUnit::SetUnknownReply(const std::string& reply) {
  std::lock_guard lock(mutex_);
  unknownReply_ = reply;
}

void SimUnit::SetFrameHandler(FrameHandler handler) {
  std::lock_guard lock(mutex_);
  frameHandler_ = std::move(handler);
}

std::vector<SimFrame> SimUnit::Frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

void SimUnit::DropLine() {
  // Run checks this flag at the top of each pass and hangs up there. The loop below waits in 1 ms
  // steps, about two seconds at most, for dropped_, and does not wait at all when no thread was
  // started.
  dropRequested_.store(true);
  // The unit's thread closes its end; wait until it has.
  for (int i = 0; i < 2000 && !dropped_.load() && thread_.joinable(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void SimUnit::DropLineOn(const std::string& command) {
  std::lock_guard lock(mutex_);
  dropOn_ = command;
}

// Sends from the caller's thread, timed and split like any reply when line timing is on.
void SimUnit::Send(const std::string& bytes) { Write(bytes); }

void SimUnit::Change(const std::function<void()>& change) {
  // The lock is recursive, so change may itself call the unit's setters.
  std::lock_guard lock(mutex_);
  change();
}

std::vector<std::string> SimUnit::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

std::string SimUnit::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<uint32_t> SimUnit::SpeedsSeen() const {
  std::lock_guard lock(mutex_);
  return speeds_;
}

int SimUnit::CountCommand(const std::string& command) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const std::string& c : commands_) n += c == command ? 1 : 0;
  return n;
}

bool SimUnit::WaitForCommand(const std::string& command, int timeoutMs) {
  std::unique_lock lock(mutex_);
  // The predicate searches every command so far, so a command that arrived before the call returns
  // true at once. Handle notifies after each byte, so every wake-up checks again.
  return commandArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (const std::string& c : commands_) {
      if (c == command) return true;
    }
    return false;
  });
}

bool SimUnit::WaitForReceived(const std::string& fragment, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return commandArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return received_.find(fragment) != std::string::npos; });
}

// A byte is there only once its bits have crossed the line. While bytes
// keep coming the schedule stays absolute, so a late wake-up is made up on
// the next byte; after a pause the line starts afresh.
void SimUnit::LineTime(std::size_t bytes) {
  if (!lineTiming_.load()) return;
  const uint32_t baud = pty_.ProgramBaud();
  // Skips timing when the program has set no speed: 0 or the idle 50.
  if (baud == 0 || baud == kIdleBaud) return;
  // Ten bit times per byte; at 9600 baud that is 10e9 / 9600, about 1,041,666 ns.
  const auto byteTime = std::chrono::nanoseconds(10ULL * 1000000000ULL / baud);
  const auto now = std::chrono::steady_clock::now();
  // After a pause longer than two byte times the schedule restarts from now, so idle time is not
  // paid back as a burst of untimed bytes. Otherwise the deadline keeps growing from the previous
  // one.
  if (now > lineFree_ + 2 * byteTime) lineFree_ = now;
  // Sixteen bytes at 9600 baud push the deadline about 16.7 ms further.
  lineFree_ += byteTime * static_cast<int64_t>(bytes);
  std::this_thread::sleep_until(lineFree_);
}

void SimUnit::Write(const std::string& bytes) {
  if (bytes.empty() || dropped_.load()) return;
  // On a timed line the bytes arrive as they are sent: a long reply goes
  // out piece by piece, its first line readable long before its last.
  constexpr std::size_t kTimedPiece = 16;
  const std::size_t piece = lineTiming_.load() ? kTimedPiece : bytes.size();
  for (std::size_t at = 0; at < bytes.size() && !dropped_.load(); at += piece) {
    const std::size_t n = std::min(piece, bytes.size() - at);
    bytesOut_ += n;
    LineTime(n);
    // The write lock is taken only after LineTime has slept, so a hangup is not held up by the
    // timing. dropped_ is checked again under the lock because HangupLocked sets it under this
    // same lock.
    std::lock_guard lock(writeMutex_);
    if (!dropped_.load()) pty_.WriteAll(bytes.data() + at, n);
  }
}

void SimUnit::HangupLocked() {
  std::lock_guard lock(writeMutex_);
  // Setting dropped_ while holding writeMutex_ lets any Write already past its check finish first;
  // every later piece sees the flag and skips pty_.WriteAll.
  dropped_.store(true);
  pty_.Hangup();
}

void SimUnit::Run() {
  while (!stop_.load() && !dropped_.load()) {
    // A drop asked for by DropLine is carried out here, on the reading thread, between reads.
    if (dropRequested_.load()) {
      HangupLocked();
      break;
    }
    busy_.Reading();
    uint8_t buffer[512];
    const ssize_t n = ::read(pty_.MasterFd(), buffer, sizeof buffer);
    // When read gives nothing or fails, poll waits up to 5 ms for input, so the loop keeps
    // checking stop_ and dropRequested_.
    if (n <= 0) {
      busy_.Waiting();
      pollfd p{pty_.MasterFd(), POLLIN, 0};
      ::poll(&p, 1, 5);
      continue;
    }
    // Each byte is timed and handled on its own, so the reply to one byte goes out before the next
    // byte is looked at. A hangup inside Handle stops the rest of the buffer.
    for (ssize_t i = 0; i < n && !dropped_.load(); ++i) {
      ++bytesIn_;
      LineTime(1);
      Handle(buffer[i]);
    }
  }
  busy_.Ended();
}

// Decides the reply under mutex_ and writes it only after releasing the lock, so LineTime's sleeps
// and a blocking write never hold up tests that read the records or change the unit.
void SimUnit::Handle(uint8_t byte) {
  std::string out;
  bool hangup = false;
  {
    std::lock_guard lock(mutex_);
    // Every byte is recorded, even while the unit is silent or answering with noise.
    received_.push_back(static_cast<char>(byte));
    commandArrived_.notify_all();
    const uint32_t baud = pty_.ProgramBaud();
    // A speed is added only when it differs from the last one recorded. For example, 9600, 9600,
    // 19200, 9600 is recorded as 9600, 19200, 9600; the idle 50 is never recorded.
    if (baud != kIdleBaud && (speeds_.empty() || speeds_.back() != baud)) speeds_.push_back(baud);
    // Returning here means bytes received while silent are never built into a line or a command.
    if (silent_) return;
    // With a handler set, a 0x1F while no line is being typed starts a frame, and every byte goes
    // to the reader while it is active. None of these bytes are echoed or added to line_.
    if (frameHandler_ && (frameReader_.Active() || (byte == 0x1F && line_.empty()))) {
      if (frameReader_.Feed(byte)) {
        // The frame is stored before the handler runs, so Frames() already holds it while the
        // reply is being built.
        frames_.push_back(frameReader_.Take());
        commandArrived_.notify_all();
        out = frameHandler_(*this, frames_.back());
      }
    } else if (garbage_ || (requiredBaud_ != 0 && baud != requiredBaud_)) {
      // What a wrong line speed looks like: bytes, but never the right ones.
      noise_ = noise_ * 1664525u + 1013904223u;
      // A linear congruential step makes a fresh byte for each byte received. Setting bit 7 keeps
      // every noise byte outside ASCII, so it never matches a text reply.
      out.push_back(static_cast<char>(0x80 | ((noise_ >> 24) & 0x7F)));
    } else if (byte == '\r') {
      // Copies the line before clearing it; a bare CR records an empty command.
      const std::string line = line_;
      line_.clear();
      commands_.push_back(line);
      commandArrived_.notify_all();
      // The drop line is checked before any echo or reply, so the program gets nothing back for
      // it.
      if (!dropOn_.empty() && line == dropOn_) {
        hangup = true;
      } else {
        if (echo_) out += crEcho_;
        // An empty line skips the rules and the unknown reply but still gets the CR echo and the
        // prompt.
        SimRule* rule = line.empty() ? nullptr : rules_.Find(line);
        if (rule) {
          // The callback runs under mutex_; because the lock is recursive it may call the unit's
          // setters.
          out += rule->respond ? rule->respond(*this, line) : rule->reply;
        } else if (!line.empty()) {
          out += unknownReply_;
        }
        out += prompt_;
      }
    } else if (byte == '\n') {
      // A PC never sends LF inside a command; the unit ignores it.
    } else {
      line_.push_back(static_cast<char>(byte));
      // Keeps only the last 4096 characters of a line that never ends; after 4100 characters with
      // no CR, the first four are gone.
      if (line_.size() > 4096) line_.erase(0, line_.size() - 4096);
      // The filter replaces the echo even while echo_ is off.
      if (echoFilter_) out = echoFilter_(static_cast<char>(byte), line_);
      else if (echo_) out.push_back(static_cast<char>(byte));
    }
  }
  if (hangup) {
    // The hangup happens after mutex_ is released, and no reply is written for the drop line.
    HangupLocked();
    return;
  }
  Write(out);
}

}  // namespace testsupport
