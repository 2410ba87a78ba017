#pragma once
// The command exchange over the open port: commands typed character by
// character with echo check and pacing, bytes and lines read against
// time-outs, waits for "ok", for a pattern or for the radio prompt, and
// flushing. Results: 0 success, 1 aborted (CommsAbortFlag), negative for a
// failure or time-out, except where a function says otherwise.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace devicelink {

enum SendFlags : unsigned {
  kSendEcho = 1,
  kSendPaced = 2,
  kSendPlayback = 4,
};

int CommsSend(const std::string& text, unsigned flags);
int CommsSendCmd(const std::string& text, bool echo);
// 1 when the unit showed its prompt, 0 when it gave up.
int CommsWaitPrompt();
int CommsEchoCheck(const std::string& text);
// Nonzero when the byte was written.
int CommsWriteChar(uint8_t byte, int extraTries);
// The next byte 0..255, or -1 on time-out, abort, a lost line or the end of
// playback.
int CommsReadChar(uint32_t timeoutMs);
// 0 with a line (or a binary frame) in `line`, -1 on time-out or abort, -2
// when a waiting binary frame did not arrive complete. At most size-1
// characters are taken; the rest of a longer line stays for the next read.
int CommsReadLine(std::string& line, int size, uint32_t timeoutMs);
// The length of the binary frame the last CommsReadLine returned, 0 when it
// returned text.
int CommsLastFrameLength();
void CommsFlushInput();
// 0 when the unit answered its wake word, 1 otherwise.
int CommsEnterTerminal();
// false when an "ok" line came, true on time-out.
bool CommsWaitOk(uint32_t timeoutMs);
// 0 on a line holding `pattern` (lower case), 1 on time-out, -1 when the unit
// is busy. With `copy` the line from the match on is copied into it.
int CommsWaitFor(const std::string& pattern, std::string* copy, uint32_t timeoutMs);
// true on failure.
bool CommsSendWaitOk(const std::string& text);
int CommsLockedSend(const std::string& text);
int PassThroughP2h();
int PassThroughH2p();
int PassThroughP1h();
int PassThroughH1p();
// The direction the last switch set (0 none, 1 host to PC, 2 PC to host),
// read and reset with the port taken, so that a worker may ask between its
// exchanges while another thread holds the port for a moment.
int PassThroughDirection();
void ResetPassThroughDirection();

// The port read or write failed outright (the unit's end went away) since
// the port was opened.
bool CommsLineLost();
void CommsResetLineLost();
// Drops received bytes the link holds but has not handed out yet (the port
// opened, closed or was purged).
void CommsDiscardBuffered();
// What the link writes to the user when a unit vanishes mid-exchange.
constexpr const char* kConnectionLost = "Connection lost";

// Clock comparison of a line holding "Time=hh:mm:ss": the unit's minutes and
// seconds against the PC's, as the log line gives it; none when the line
// has no such clock (a field of other digits is refused). Exposed for tests.
std::optional<int> ClockDifference(const std::string& line, std::time_t pcNow);

}  // namespace devicelink
