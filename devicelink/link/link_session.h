#pragma once
// The one way code talks to the connected unit. A LinkSession holds the
// port lock for its lifetime, so a second thread that opens one waits until
// the first has ended and the unit sees whole exchanges, never interleaved
// bytes. Every call answers with a LinkResult. Once the line is lost every
// later call of the session says so at once, and the session closes the
// port when it ends.
//
//   devicelink::LinkSession link;
//   if (link.Send("show cfg") != LinkResult::Ok) return;
//   std::string line;
//   while (link.ReadLine(line, 128, 3500) == LinkResult::Ok) { ... }
#include <cstddef>
#include <cstdint>
#include <string>

#include "devicelink/link/link_state.h"

namespace devicelink {

enum class [[nodiscard]] LinkResult : int {
  Ok,
  Aborted,   // the user stopped it (CommsAbortFlag)
  TimedOut,  // the unit did not answer in time (or not as asked)
  Lost,      // the line is gone, or the port is not open
  Refused,   // the unit answered that it will not do it now
};
const char* LinkResultName(LinkResult result);

// How a command goes out.
enum class SendFlag : unsigned {
  None = 0,
  Echo = 1,      // wait for the unit to echo every character
  Paced = 2,     // pause after each character as the unit's dialect asks
  Playback = 4,  // take the replies from an open playback file
};
constexpr SendFlag operator|(SendFlag a, SendFlag b) {
  return static_cast<SendFlag>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(SendFlag flags, SendFlag flag) {
  return (static_cast<unsigned>(flags) & static_cast<unsigned>(flag)) != 0;
}

class LinkSession {
public:
  // Waits until no other thread holds the port.
  LinkSession();
  ~LinkSession();
  LinkSession(const LinkSession&) = delete;
  LinkSession& operator=(const LinkSession&) = delete;

  // A command: its characters, then CR. An empty text sends nothing.
  LinkResult Send(const std::string& text, SendFlag flags = SendFlag::Echo);
  // The radios' prompt "\n> ".
  LinkResult WaitPrompt();
  // A line whose first word is "ok"; each line may take timeoutMs.
  LinkResult WaitOk(uint32_t timeoutMs);
  // Send with echo, then WaitOk(2500).
  LinkResult SendWaitOk(const std::string& text);
  // A line, or a binary frame that came instead (LastFrameLength() > 0).
  // At most size-1 characters; the rest of a longer line stays for the
  // next read. timeoutMs is per character.
  LinkResult ReadLine(std::string& line, int size, uint32_t timeoutMs);
  int LastFrameLength() const;
  // A line holding `pattern` (lower case); Refused when the unit is busy.
  LinkResult WaitFor(const std::string& pattern, std::string* copy, uint32_t timeoutMs);
  // The unit's wake word and its answer.
  LinkResult EnterTerminal();
  LinkResult ReadChar(int& byte, uint32_t timeoutMs);
  LinkResult WriteChar(uint8_t byte, int extraTries = 0);
  // A received binary frame into buffer; length 0 when it did not fit
  // (it is dropped). TimedOut when none came.
  LinkResult ReadFrame(uint8_t* buffer, int maximum, uint32_t timeoutMs, int& length);
  // Bytes as they are (a frame to the unit), paced as the dialect asks.
  LinkResult WriteBytes(const uint8_t* bytes, std::size_t count);
  // The acknowledge of the last received frame.
  LinkResult Ack();
  // Discards what the unit sent and nobody read.
  LinkResult Flush();
  // Waits `ms` on the program's clock.
  void Pause(uint32_t ms);

  // The line went away during this session (or before it).
  bool Lost() const { return lost_; }
  // The link state this session holds.
  DeviceLinkState& State();

private:
  // Before a call: Lost when the line is known to be gone.
  bool Usable();
  // After a call that failed: what stopped it.
  LinkResult Failure(LinkResult otherwise);
  LinkResult Settle(LinkResult result);

  bool lost_ = false;
};

}  // namespace devicelink
