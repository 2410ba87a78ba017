// Commands typed to the unit and its replies read against time-outs (exchange.h).
#include "devicelink/link/exchange.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>

#include "devicelink/link/binary_frame.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/port_lock.h"
#include "devicelink/link/reply_scanner.h"
#include "devicelink/link/transcript.h"
#include "platform/clock.h"

namespace devicelink {
namespace {

// Waits on the port are cut into slices so that CommsAbortFlag, set by
// another thread, ends them promptly.
constexpr uint32_t kAbortSliceMs = 100;

std::atomic<bool> g_lineLost{false};
// Belongs to the thread that holds the port.
int g_lastFrameLength = 0;

platform::Clock& Clk() { return platform::GetClock(); }
void Stamp() { Link().lastActivity = Clk().Now(); }

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool InPlayback() { return PlaybackMode() == 1; }

void TrackPrompt(uint8_t byte) {
  DeviceLinkState& link = Link();
  if (byte == '\n') {
    link.promptTracker = 1;
  } else if (byte == '>' && link.promptTracker == 1) {
    link.promptTracker = 2;
  } else if (byte == ' ' && link.promptTracker == 2) {
    link.promptSeen = true;
    link.outputAfterPrompt = false;
    link.promptTracker = 0;
  } else {
    link.outputAfterPrompt = true;
    link.promptTracker = 0;
  }
}

void Received(uint8_t byte) {
  if (ConsoleState() != 0) ConsoleWrite(std::string(1, byte == 7 ? static_cast<char>(0xE1) : static_cast<char>(byte)));
  LogDirect(std::string(1, static_cast<char>(byte)));
  BinaryRxByte(byte);
  TrackPrompt(byte);
}

// Bytes already taken from the driver but not yet handed out. Reading the
// driver in blocks keeps the per-byte cost low; the bytes are still handed
// out (and followed for echo, prompt and frames) one at a time. Belongs to
// the thread that holds the port.
struct ReceiveBuffer {
  uint8_t data[512];
  std::size_t next = 0;
  std::size_t end = 0;
};
ReceiveBuffer g_rx;

// One byte from the port (or playback): 0..255, -1 on time-out, abort or a
// lost line. `framed` tells whether the byte belonged to a binary frame.
int ReadByte(uint32_t timeoutMs, bool* framed) {
  if (framed) *framed = false;
  if (InPlayback()) return PlaybackReadByte();
  DeviceLinkState& link = Link();
  if (!link.portOpen) return -1;
  const uint32_t start = Clk().TickCount();
  while (g_rx.next == g_rx.end) {
    if (Aborted()) return -1;
    const int waiting = link.port.BytesAvailable();
    if (waiting > link.largestInputQueue) link.largestInputQueue = waiting;
    const uint32_t spent = Clk().TickCount() - start;
    if (spent >= timeoutMs && waiting <= 0) return -1;
    const uint32_t slice = waiting > 0 ? 0 : std::min(kAbortSliceMs, timeoutMs - spent);
    const int n = link.port.Read(g_rx.data, sizeof g_rx.data, slice);
    if (n > 0) {
      g_rx.next = 0;
      g_rx.end = static_cast<std::size_t>(n);
    } else if (n == platform::kSerialError || n == platform::kSerialNotOpen) {
      // The other end went away: report it at once instead of waiting out
      // every time-out of the callers.
      g_lineLost.store(true);
      return -1;
    }
  }
  if (Aborted()) return -1;
  const uint8_t byte = g_rx.data[g_rx.next++];
  Received(byte);
  if (framed) {
    const FrameReceiver& rx = FrameReceiverOfLink();
    *framed = rx.State() != 0 || rx.Marker() == 2;
  }
  return byte;
}

void WriteText(const std::string& text, bool paced) {
  for (char c : text) {
    if (Aborted()) return;
    CommsWriteChar(static_cast<uint8_t>(c), 0);
    if (paced) Clk().Sleep(CharDelayMs(Link().deviceType));
  }
}

// Two decimal digits at `at` (a field of the unit's clock), -1 otherwise.
int TwoDigitsAt(const std::string& line, std::size_t at) {
  if (at + 2 > line.size()) return -1;
  const unsigned char high = static_cast<unsigned char>(line[at]), low = static_cast<unsigned char>(line[at + 1]);
  if (!std::isdigit(high) || !std::isdigit(low)) return -1;
  return (high - '0') * 10 + (low - '0');
}

}  // namespace

bool CommsLineLost() { return g_lineLost.load(); }
void CommsDiscardBuffered() { g_rx.next = g_rx.end = 0; }
void CommsResetLineLost() { g_lineLost.store(false); }

int CommsWriteChar(uint8_t byte, int extraTries) {
  DeviceLinkState& link = Link();
  if (byte == '\r') link.promptSeen = false;
  if (!link.portOpen) return 0;
  for (int attempt = 0; attempt <= extraTries; ++attempt) {
    if (link.port.Write(&byte, 1) == 1) return 1;
  }
  g_lineLost.store(true);
  return 0;
}

int CommsReadChar(uint32_t timeoutMs) { return ReadByte(timeoutMs, nullptr); }

int CommsSend(const std::string& text, unsigned flags) {
  if (text.empty()) return 0;
  DeviceLinkState& link = Link();
  Stamp();
  if ((flags & kSendPlayback) && PlaybackIsOpen()) {
    SetPlaybackMode(1);
  } else {
    SetPlaybackMode(0);
    // A command that never went out cannot have echoed: with an echo check
    // asked for, that is a failure, not a success.
    if (link.waitForPrompt && !CommsWaitPrompt()) return (flags & kSendEcho) ? -1 : 0;
  }
  const bool paced = (flags & kSendPaced) != 0;
  for (char c : text) {
    if (Aborted()) return 1;
    CommsWriteChar(static_cast<uint8_t>(c), 0);
    if (paced) Clk().Sleep(CharDelayMs(link.deviceType));
  }
  if (InPlayback()) {
    CommsWriteChar('\r', 0);
    PlaybackFindLine(&text);
    return 0;
  }
  int result = 0;
  if (flags & kSendEcho) result = CommsEchoCheck(text);
  CommsWriteChar('\r', 0);
  return result;
}

int CommsSendCmd(const std::string& text, bool echo) { return CommsSend(text, kSendPaced | (echo ? kSendEcho : 0u)); }

int CommsWaitPrompt() {
  DeviceLinkState& link = Link();
  Stamp();
  const uint32_t start = Clk().TickCount();
  while (!link.promptSeen || link.outputAfterPrompt) {
    link.promptSeen = false;
    if (Clk().TickCount() - start > 4000) return 0;
    CommsWriteChar('\r', 0);
    for (;;) {
      const int c = ReadByte(20, nullptr);
      if (Aborted()) return 0;
      if (c < 0 || link.promptSeen) break;
      if (c == 7) Clk().Sleep(200);
    }
    if (CommsLineLost()) return 0;
  }
  link.promptSeen = false;
  return 1;
}

int CommsEchoCheck(const std::string& text) {
  DeviceLinkState& link = Link();
  FrameReceiver& rx = FrameReceiverOfLink();
  Stamp();
  link.echoStart = Clk().Now();
  std::size_t cursor = 0;
  bool first = true;
  bool skipping = false;
  while (cursor < text.size()) {
    const int c = ReadByte(first ? 2000 : 1000, nullptr);
    first = false;
    if (Aborted()) return 1;
    if (c < 0) {
      LogText("[*USE:" + text + "]");
      return -1;
    }
    if (c == 7) Stamp();
    if (rx.Marker() == 1) {
      // Bytes of a binary frame are not part of the echo.
    } else if (rx.Marker() == 2) {
      rx.SetMarker(0);
      if (!KeepFrame()) {
        // The frame cut into our command: the unit lost it, so type it again.
        WriteText(text, false);
        CommsWriteChar('\r', 0);
        Stamp();
        link.echoStart = Clk().Now();
        cursor = 0;
        skipping = false;
      }
    } else if (skipping) {
      if (c == '\n') skipping = false;
    } else if (static_cast<char>(c) == text[cursor]) {
      ++cursor;
    } else if (!link.echoSkipSet.empty() && link.echoSkipSet.find(static_cast<char>(c)) != std::string::npos) {
      skipping = true;
    } else {
      cursor = 0;
    }
    const std::time_t now = Clk().Now();
    if (now - link.lastActivity > 5 || now - link.echoStart > 12) {
      LogText("[*USE:" + text + "]");
      return -1;
    }
  }
  LogText("[use]");
  return 0;
}

std::optional<int> ClockDifference(const std::string& line, std::time_t pcNow) {
  const std::size_t at = line.find("Time=");
  if (at == std::string::npos) return std::nullopt;
  // Exactly hh:mm:ss: a longer field, or one that is no clock, is the unit's
  // mistake and not compared.
  const std::size_t clock = at + 5;
  const int hours = TwoDigitsAt(line, clock), minutes = TwoDigitsAt(line, clock + 3),
            seconds = TwoDigitsAt(line, clock + 6);
  if (hours < 0 || minutes < 0 || seconds < 0 || line[clock + 2] != ':' || line[clock + 5] != ':') return std::nullopt;
  if (clock + 8 < line.size() && std::isdigit(static_cast<unsigned char>(line[clock + 8]))) return std::nullopt;
  const int pc = static_cast<int>(pcNow % 3600);
  int diff = minutes * 60 + seconds - pc;
  if (diff > 1800) diff -= 3600;
  return diff;
}

int CommsLastFrameLength() { return g_lastFrameLength; }

int CommsReadLine(std::string& line, int size, uint32_t timeoutMs) {
  line.clear();
  g_lastFrameLength = 0;
  if (size < 1) return -1;
  FrameReceiver& rx = FrameReceiverOfLink();
  if (InPlayback()) {
    if (PlaybackFindLine(nullptr) != 1) return -1;
    line = PlaybackLine().substr(0, static_cast<std::size_t>(size - 1));
    Stamp();
    return 0;
  }
  for (;;) {
    if (rx.Ready()) {
      const int length = rx.FrameLength();
      if (length > size) {
        rx.ClearReady();
        line.clear();
        return 0;
      }
      line.assign(reinterpret_cast<const char*>(rx.Payload()), static_cast<std::size_t>(length));
      g_lastFrameLength = length;
      if (!KeepFrame()) rx.ClearReady();
      return 0;
    }
    // The buffer holds size-1 characters and its terminator: once full the
    // line ends and the rest waits for the next read (a size of 1 reads none).
    if (line.size() >= static_cast<std::size_t>(size - 1)) break;
    bool framed = false;
    const int c = ReadByte(timeoutMs, &framed);
    if (Aborted()) return -1;
    if (c < 0) {
      LogText("[gets]");
      if (rx.State() >= 2) {
        // A frame that began but never ended is dropped whole.
        rx.Reset();
        line.clear();
        return -2;
      }
      return -1;
    }
    if (framed) continue;
    if (c == '\n') continue;
    if (c == '\r' || c == 0) break;
    line.push_back(static_cast<char>(c));
  }
  Stamp();
  const std::time_t now = Clk().Now();
  if (const std::optional<int> diff = ClockDifference(line, now)) {
    const int pc = static_cast<int>(now % 3600);
    char text[96];
    std::snprintf(text, sizeof text, "\r\nPC calc=%02u:%02u\r\nDiff=%d\r\n", static_cast<unsigned>(pc / 60),
                  static_cast<unsigned>(pc % 60), *diff);
    LogText(text);
    ConsoleWrite(text);
  }
  return 0;
}

void CommsFlushInput() {
  if (InPlayback()) return;
  DeviceLinkState& link = Link();
  // Flushing the output means letting it go out, not throwing it away: the
  // CR of the last command may still sit in the queue.
  link.port.Drain(1000);
  Stamp();
  const uint32_t start = Clk().TickCount();
  for (;;) {
    if (Aborted()) return;
    if (ReadByte(50, nullptr) < 0) {
      if (!Aborted()) link.promptSeen = false;
      return;
    }
    if (Clk().TickCount() - start > 5000) return;
  }
}

int CommsEnterTerminal() {
  if (InPlayback()) return 0;
  const Dialect& dialect = DialectOf(Link().deviceType);
  CommsWriteChar('\r', 0);
  CommsSend(dialect.wakeWord, kSendEcho);
  std::string line;
  for (;;) {
    if (CommsReadLine(line, 128, 3500) != 0) return 1;
    if (line.find(dialect.wakeAnswer) != std::string::npos) return 0;
  }
}

bool CommsWaitOk(uint32_t timeoutMs) {
  const DeviceLinkState& link = Link();
  const bool anywhere = DialectOf(link.linkType).okAnywhereForRtuX8 && link.unitVariant == kVariantRtuX8;
  std::string line;
  for (;;) {
    if (CommsReadLine(line, 128, timeoutMs) != 0) {
      if (PlaybackMode() != 0) {
        LogText("[ok]");
        return false;
      }
      if (!Aborted()) LogText("[*WOK]");
      return true;
    }
    line = Lower(line);
    const bool ok = anywhere ? line.find("ok") != std::string::npos
                             : ScanReply(line, "k", &ModemKeywords(), {kKeywordOk}) == 0;
    if (ok) {
      LogText("[ok]");
      return false;
    }
  }
}

int CommsWaitFor(const std::string& pattern, std::string* copy, uint32_t timeoutMs) {
  const DeviceType linkType = Link().linkType;
  if (IsRadio(linkType) && linkType != DeviceType::RadioV1) {
    std::string line;
    bool complete = false;
    for (;;) {
      const int c = ReadByte(timeoutMs, nullptr);
      if (c < 0 || c >= 0x80) {
        LogText("[*WR]");
        return 1;
      }
      if (c == '\r') {
        if (Lower(line).find("system busy, try again later") != std::string::npos) {
          LogText("[wrbusy]");
          return -1;
        }
        complete = true;
      } else if (c != '\n') {
        if (complete) {
          line.clear();
          complete = false;
        }
        if (line.size() >= 127) line.erase(0, 1);
        line.push_back(static_cast<char>(c));
      }
      const std::size_t at = Lower(line).find(pattern);
      if (at != std::string::npos && (!copy || complete)) {
        if (copy) *copy = line.substr(at, 127);
        LogText("[wr]");
        return 0;
      }
    }
  }
  // Whole lines: the Radio V1, and (bounded by the time-out as a whole) any
  // other unit.
  const bool bounded = linkType != DeviceType::RadioV1;
  const uint32_t start = Clk().TickCount();
  std::string line;
  for (;;) {
    if (CommsReadLine(line, 128, timeoutMs) != 0 || (bounded && Clk().TickCount() - start > timeoutMs)) {
      LogText("[*WR1]");
      return 1;
    }
    const std::string lower = Lower(line);
    const std::size_t at = lower.find(pattern);
    if (at != std::string::npos) {
      if (copy) *copy = line.substr(at, 127);
      LogText("[wr]");
      return 0;
    }
  }
}

bool CommsSendWaitOk(const std::string& text) {
  if (CommsSend(text, kSendEcho) != 0) return true;
  return CommsWaitOk(2500);
}

int CommsLockedSend(const std::string& text) {
  if (!CommsIsConnected()) return -1;
  LinkSession session;
  switch (session.Send(text, SendFlag::Echo)) {
    case LinkResult::Ok: return 0;
    case LinkResult::Aborted: return 1;
    default: return -1;
  }
}

namespace {
int PassThrough(const char* command, int direction) {
  // The direction is the port holder's state: it is set under the same hold
  // as the switch that changes it, never by a thread that let the port go.
  const std::lock_guard<PortLock> port(CommsPortLock());
  const int result = CommsLockedSend(command);
  Link().passThroughDirection = direction;
  if (direction == 1) Link().passThroughTime = Clk().Now();
  return result;
}
}  // namespace

int PassThroughDirection() {
  const std::lock_guard<PortLock> port(CommsPortLock());
  return Link().passThroughDirection;
}

void ResetPassThroughDirection() {
  const std::lock_guard<PortLock> port(CommsPortLock());
  Link().passThroughDirection = 0;
}

int PassThroughP2h() { return PassThrough("p2h", 2); }
int PassThroughH2p() { return PassThrough("h2p", 1); }
int PassThroughP1h() { return PassThrough("p1h", 2); }
int PassThroughH1p() { return PassThrough("h1p", 1); }

}  // namespace devicelink
