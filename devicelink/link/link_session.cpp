// The session that holds the port for its caller's exchanges (link_session.h).
#include "devicelink/link/link_session.h"

#include "devicelink/link/binary_frame.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/exchange.h"
#include "devicelink/link/port_lock.h"
#include "devicelink/link/transcript.h"
#include "platform/clock.h"

namespace devicelink {

// Each result maps to fixed text; Lost uses kConnectionLost, so it reads the same as the message
// the link writes to the user when a unit vanishes.
const char* LinkResultName(LinkResult result) {
  switch (result) {
    case LinkResult::Ok: return "ok";
    case LinkResult::Aborted: return "aborted";
    case LinkResult::TimedOut: return "timed out";
    case LinkResult::Lost: return kConnectionLost;
    case LinkResult::Refused: return "refused";
  }
  // Reached only by a value cast from an integer outside the five enumerators.
  return "";
}

// Blocks until no other thread holds the port. The same thread may open a session inside its own
// session, because PortLock counts its holder's depth.
LinkSession::LinkSession() { CommsPortLock().lock(); }

// The lost line is released while the lock is still held, so a thread waiting in its own
// constructor finds the port already closed.
LinkSession::~LinkSession() {
  // A line that went away stays away: the port goes with the session that
  // found out, so the next one starts from "not connected".
  if (CommsLineLost() && LinkPortOpen()) CommsReleaseLostLine();
  CommsPortLock().unlock();
}

DeviceLinkState& LinkSession::State() { return Link(); }

// A session is unusable when the line is lost, or when neither a port nor a playback file is open.
// lost_ is only ever set in this file, so once Lost() is true it stays true.
bool LinkSession::Usable() {
  if (CommsLineLost() || (!LinkPortOpen() && !PlaybackIsOpen())) {
    lost_ = true;
    return false;
  }
  return true;
}

// Lost wins over Aborted, which wins over the caller's fallback. A time-out during which the user
// pressed stop reports Aborted.
LinkResult LinkSession::Failure(LinkResult otherwise) {
  if (CommsLineLost() || (!LinkPortOpen() && !PlaybackIsOpen())) {
    lost_ = true;
    return LinkResult::Lost;
  }
  if (Aborted()) return LinkResult::Aborted;
  return otherwise;
}

LinkResult LinkSession::Settle(LinkResult result) {
  // A write that failed does not fail the call that made it; the line
  // being gone does.
  if (CommsLineLost()) {
    lost_ = true;
    return LinkResult::Lost;
  }
  return result;
}

// The empty text answers Ok before Usable() runs, so even a lost session accepts it.
LinkResult LinkSession::Send(const std::string& text, SendFlag flags) {
  if (text.empty()) return LinkResult::Ok;
  if (!Usable()) return LinkResult::Lost;
  switch (CommsSend(text, static_cast<unsigned>(flags))) {
    case 0: return Settle(LinkResult::Ok);
    // A stop by the user is reported as it is, without asking whether the line also went.
    case 1: return LinkResult::Aborted;
    default: return Failure(LinkResult::TimedOut);
  }
}

LinkResult LinkSession::WaitPrompt() {
  if (!Usable()) return LinkResult::Lost;
  return CommsWaitPrompt() == 1 ? LinkResult::Ok : Failure(LinkResult::TimedOut);
}

LinkResult LinkSession::WaitOk(uint32_t timeoutMs) {
  if (!Usable()) return LinkResult::Lost;
  // CommsWaitOk returns true on time-out, so the test is inverted here.
  return CommsWaitOk(timeoutMs) ? Failure(LinkResult::TimedOut) : LinkResult::Ok;
}

LinkResult LinkSession::SendWaitOk(const std::string& text) {
  const LinkResult sent = Send(text, SendFlag::Echo);
  if (sent != LinkResult::Ok) return sent;
  // WaitOk runs only after a successful send; 2500 ms is the allowance for each reply line.
  return WaitOk(2500);
}

LinkResult LinkSession::ReadLine(std::string& line, int size, uint32_t timeoutMs) {
  if (!Usable()) {
    line.clear();
    return LinkResult::Lost;
  }
  // The line is cleared only when the session is unusable; after a failed read it holds whatever
  // CommsReadLine left in it.
  return CommsReadLine(line, size, timeoutMs) == 0 ? LinkResult::Ok : Failure(LinkResult::TimedOut);
}

int LinkSession::LastFrameLength() const { return CommsLastFrameLength(); }

LinkResult LinkSession::WaitFor(const std::string& pattern, std::string* copy, uint32_t timeoutMs) {
  if (!Usable()) return LinkResult::Lost;
  // The unit's busy answer (-1) becomes Refused. A time-out (1) and any other code go through
  // Failure.
  switch (CommsWaitFor(pattern, copy, timeoutMs)) {
    case 0: return LinkResult::Ok;
    case -1: return LinkResult::Refused;
    default: return Failure(LinkResult::TimedOut);
  }
}

LinkResult LinkSession::EnterTerminal() {
  if (!Usable()) return LinkResult::Lost;
  return CommsEnterTerminal() == 0 ? LinkResult::Ok : Failure(LinkResult::TimedOut);
}

LinkResult LinkSession::ReadChar(int& byte, uint32_t timeoutMs) {
  // The byte is set to -1 before anything else, so a caller sees -1 on Lost just as on a time-out.
  byte = -1;
  if (!Usable()) return LinkResult::Lost;
  byte = CommsReadChar(timeoutMs);
  return byte >= 0 ? LinkResult::Ok : Failure(LinkResult::TimedOut);
}

LinkResult LinkSession::WriteChar(uint8_t byte, int extraTries) {
  if (!Usable()) return LinkResult::Lost;
  // A byte that was not written reports Lost even when the line is still flagged up. The only
  // exception is a pending stop, which reports Aborted.
  return CommsWriteChar(byte, extraTries) != 0 ? Settle(LinkResult::Ok) : Failure(LinkResult::Lost);
}

LinkResult LinkSession::ReadFrame(uint8_t* buffer, int maximum, uint32_t timeoutMs, int& length) {
  // The length is 0 on every path that does not return Ok.
  length = 0;
  if (!Usable()) return LinkResult::Lost;
  const int n = CommsReadBinary(buffer, maximum, timeoutMs);
  if (n < 0) return Failure(LinkResult::TimedOut);
  length = n;
  return LinkResult::Ok;
}

LinkResult LinkSession::WriteBytes(const uint8_t* bytes, std::size_t count) {
  if (!Usable()) return LinkResult::Lost;
  return CommsWriteBinary(bytes, count) == 0 ? Settle(LinkResult::Ok) : LinkResult::Aborted;
}

LinkResult LinkSession::Ack() {
  if (!Usable()) return LinkResult::Lost;
  return BinaryAck(8) == 0 ? Settle(LinkResult::Ok) : LinkResult::Aborted;
}

LinkResult LinkSession::Flush() {
  if (!Usable()) return LinkResult::Lost;
  // The stop flag is checked after the flush, so an abort raised during it still wins over Ok.
  CommsFlushInput();
  if (Aborted()) return LinkResult::Aborted;
  return Settle(LinkResult::Ok);
}

// Sleeps with the port lock still held, so other threads stay blocked for the whole pause.
void LinkSession::Pause(uint32_t ms) { platform::GetClock().Sleep(ms); }

}  // namespace devicelink
