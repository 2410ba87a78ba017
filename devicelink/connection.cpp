/*
 * Opens, configures and closes the serial port and runs the connect procedure. CommsConnect opens
 * the port if needed and starts a worker thread that either dials a modem (ConnectThreadModem) or
 * wakes a directly wired unit (ConnectThreadDirect). Meanwhile the connecting window serves the
 * shared ConnectSession on the calling thread until the worker finishes. Each worker leaves the
 * port open only on success, so callers judge the outcome by Link().portOpen. For modem links,
 * CommsDisconnect, CommsRelease and ModemInactivityTimer hang up or tidy up when the carrier drops
 * or the line idles, keeping the connected window and the timer flag in step.
 */
#include "devicelink/connection.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <system_error>
#include <thread>

#include "devicelink/binary_frame.h"
#include "devicelink/debug_log.h"
#include "devicelink/exchange.h"
#include "devicelink/link_state.h"
#include "devicelink/reply_scanner.h"
#include "devicelink/transcript.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/port_table.h"

namespace devicelink {
namespace {

// Caption of every message box raised here.
constexpr const char* kCaption = "Corvane";

// Used as the connecting window whenever SetConnectWindows installed none; ConnectingWindow falls
// back to it.
HeadlessConnectWindow g_headless;
std::atomic<ConnectWindow*> g_connecting{nullptr};
std::atomic<ConnectedWindow*> g_connected{nullptr};
// Set when a modem connection comes up, cleared on hang-up or carrier loss; ModemTimerRunning
// reports it.
std::atomic<bool> g_timerRunning{false};
std::atomic<bool> g_workOffline{false};
// Last modem result line, reset to "TIMEOUT" before each read so a failed read leaves that text
// for ScanReply and the failure box.
std::string g_modemReply = "TIMEOUT";

platform::Clock& Clk() { return platform::GetClock(); }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf truncates output past 511 characters and still terminates the buffer.
std::string Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

bool IsRadio(int linkType) {
  return linkType == kDeviceRadioV1 || linkType == kDeviceRadio || linkType == kDeviceSurveyor ||
         linkType == kDeviceDcpRadio;
}

// Picks the rate for the next attempt. Radio types cycle 9600, 19200, 38400, 57600 and back to
// 9600, and any other rate (0 included) goes to 9600. A two-wire host alternates 57600 and 115200,
// and other types get 0, which makes CommsOpenPort use the configured rate. E.g. a radio starting
// from 0 tries 9600, then 19200.
uint32_t NextRate(int linkType, uint32_t rate) {
  if (linkType == kDeviceRadio || linkType == kDeviceSurveyor || linkType == kDeviceDcpRadio) {
    switch (rate) {
      case 9600: return 19200;
      case 19200: return 38400;
      case 38400: return 57600;
      default: return 9600;
    }
  }
  if (linkType == kDeviceTwoWireHost) return rate == 57600 ? 115200 : 57600;
  return 0;
}

// Keeps the part after the last backslash, so \\.\COM3 becomes COM3; a name without one is
// returned unchanged.
std::string DisplayName(const std::string& portName) {
  const std::size_t slash = portName.find_last_of('\\');
  return slash == std::string::npos ? portName : portName.substr(slash + 1);
}

void HideConnected() {
  if (ConnectedWindow* w = g_connected.load()) w->Hide();
}

}  // namespace

// ---- the headless "Connecting" window ------------------------------------

void HeadlessConnectWindow::Run(ConnectSession& session) {
  {
    std::lock_guard lock(mutex_);
    session_ = &session;
    ++runs_;
  }
  // Cleared before the worker is released so an abort left set by an earlier attempt does not stop
  // this attempt's sends.
  CommsAbortFlag().store(0);
  // WindowShown releases a worker blocked in WaitUntilShown; ServeUntilFinished then answers the
  // worker's requests, its message boxes among them, on this thread until Finish.
  session.WindowShown();
  session.ServeUntilFinished();
  // session_ is cleared under the lock, so Cancel and Showing never reach a session whose Run has
  // returned.
  std::lock_guard lock(mutex_);
  session_ = nullptr;
}

// Forwards to the running session; does nothing when none is running.
void HeadlessConnectWindow::Cancel() {
  std::lock_guard lock(mutex_);
  if (session_) session_->Cancel();
}

bool HeadlessConnectWindow::Showing() {
  std::lock_guard lock(mutex_);
  return session_ != nullptr;
}

int HeadlessConnectWindow::Runs() {
  std::lock_guard lock(mutex_);
  return runs_;
}

void SetConnectWindows(ConnectWindow* connecting, ConnectedWindow* connected) {
  g_connecting.store(connecting);
  g_connected.store(connected);
}

ConnectWindow& ConnectingWindow() {
  ConnectWindow* w = g_connecting.load();
  return w ? *w : g_headless;
}

ConnectedWindow* ConnectedStatusWindow() { return g_connected.load(); }

void SetWorkOffline(bool offline) { g_workOffline.store(offline); }
bool WorkOffline() { return g_workOffline.load(); }

// ---- the port ------------------------------------------------------------

bool ParseLineSettings(const std::string& text, platform::LineSettings& out) {
  // Starts from LineSettings' defaults, so omitted data, stop or parity words keep them; out is
  // written only when the whole text parses.
  platform::LineSettings s;
  std::istringstream words(text);
  std::string word;
  bool haveBaud = false;
  // Every space-separated word must be key=value with a non-empty value. An unknown key, a bad
  // value or a word without '=' rejects the whole text, and a repeated key takes its last value.
  // E.g. "parity=e baud=9600" gives baud 9600 and parity 'E'.
  while (words >> word) {
    const std::size_t eq = word.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = word.substr(0, eq);
    const std::string value = word.substr(eq + 1);
    if (value.empty()) return false;
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    // Numeric only when strtol consumed the whole value, so "96k" is rejected.
    const bool numeric = *end == '\0';
    if (key == "baud" && numeric && number > 0) {
      s.baud = static_cast<uint32_t>(number);
      haveBaud = true;
    } else if (key == "data" && numeric && number >= 5 && number <= 8) {
      s.dataBits = static_cast<int>(number);
    } else if (key == "stop" && numeric && (number == 1 || number == 2)) {
      s.stopBits = static_cast<int>(number);
    } else if (key == "parity" && value.size() == 1 && std::strchr("NEOneo", value[0])) {
      // Clearing bit 0x20 upper-cases the ASCII letter, so 'e' is stored as 'E'.
      s.parity = static_cast<char>(value[0] & ~0x20);
    } else {
      return false;
    }
  }
  // A text without a baud word fails even if every other word is valid.
  if (!haveBaud) return false;
  out = s;
  return true;
}

std::string PortDevicePath(const std::string& portName) { return platform::ResolvePortName(DisplayName(portName)); }

bool CommsPortIsOpen() { return Link().portOpen; }

// Loops until the port opens or the user declines to retry. Each failure closes the port, logs the
// error and asks Retry/Cancel.
int CommsOpenPort(uint32_t baud) {
  DeviceLinkState& link = Link();
  LogText(Format("[[uart init %d]]", static_cast<int>(baud)));
  for (;;) {
    // Failure stage shown before the dot in the error text: 1 for resolving or opening the path, 3
    // for parsing the line settings, 4 for configuring.
    int step = 1;
    int error = 0;
    const std::string path = PortDevicePath(link.portName);
    platform::LineSettings settings;
    if (path.empty()) {
      error = ENOENT;
    } else if (link.port.Open(path) != platform::kSerialOk) {
      error = link.port.LastError();
    } else if (step = 3; !ParseLineSettings(link.lineSettings, settings)) {
      error = EINVAL;
    } else {
      // A baud of 0 keeps the parsed rate; hardware flow control is turned off whatever the
      // settings say.
      if (baud != 0) settings.baud = baud;
      settings.hardwareFlow = false;
      step = 4;
      if (link.port.Configure(settings) != platform::kSerialOk) error = link.port.LastError();
    }
    if (error == 0) {
      // RTS is held on; a pseudo-terminal has no RTS and says so.
      link.port.SetRts(true);
      // Data queued before the open is dropped, together with what CommsDiscardBuffered clears, so
      // the next reply read belongs to this session.
      link.port.FlushInput();
      link.port.FlushOutput();
      CommsDiscardBuffered();
      link.portOpen = true;
      link.promptSeen = false;
      CommsResetLineLost();
      // The debug console is opened only when its state is 0 (closed).
      if (ConsoleState() == 0) OpenDebugConsole();
      return 0;
    }
    link.port.Close();
    const std::string reason = std::strerror(error);
    const std::string text = Format("Error %u.%lu opening comm port %s : %s", static_cast<unsigned>(step),
                                    static_cast<unsigned long>(error), DisplayName(link.portName).c_str(),
                                    reason.c_str());
    LogText("\r\n[*" + text + "]\r\n");
    // Any answer other than Retry, including dismissing the box, returns -1 with the port closed.
    if (platform::ShowMessageBox(text, kCaption, platform::kMbRetryCancel | platform::kMbIconWarning) !=
        platform::kIdRetry)
      return -1;
  }
}

void CommsClosePort() {
  DeviceLinkState& link = Link();
  // portOpen is cleared first, so CommsPortIsOpen and CommsIsConnected report closed during the
  // close.
  link.portOpen = false;
  link.port.Close();
  CommsDiscardBuffered();
  // Console state 2 keeps the console open across the close; CommsDisconnect lowers it to 1
  // beforehand.
  if (ConsoleState() != 2) CloseDebugConsole();
}

// ---- connecting ------------------------------------------------------------

int ConnectThreadDirect(ConnectSession& session) {
  // Each of up to kConnectAttempts attempts greets the unit and, on success, may silence its
  // unsolicited output; a failed attempt reopens the port at NextRate's rate. When all attempts
  // fail, a Retry box starts another round. Returns 0 with the port open, -1 with it closed.
  DeviceLinkState& link = Link();
  SetConnectStatus("Querying unit");
  // Playback mode is put back after the sends; when it was 1, the attempt counts as answered
  // whatever the sends returned.
  const int playbackWas = PlaybackMode();
  LogText(Format("[[Connect %s]]", DeviceTypeName(link.deviceType)));
  session.WaitUntilShown();
  // Starting at 0 makes NextRate choose its first rate on the first failure.
  uint32_t rate = 0;
  const int type = link.linkType;
  for (;;) {
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
      int result = -1;
      if (type != kDeviceDcpRadio) CommsFlushInput();
      // A two-wire RTU waits one second and sends a paced "q00" instead of the hello sequence.
      if (type == kDeviceTwoWireRtu) {
        Clk().Sleep(1000);
        result = CommsSend("q00", kSendPaced | kSendEcho);
      } else {
        CommsWriteChar('\r', 0);
        // A two-wire host gets one hello per attempt, others up to kHelloTriesPerAttempt; the loop
        // stops early on Aborted.
        const int tries = type == kDeviceTwoWireHost ? 1 : kHelloTriesPerAttempt;
        for (int i = 0; i < tries && !Aborted(); ++i) {
          result = CommsSend("hello", kSendEcho);
          if (result == 0) break;
        }
        // Only host V1 and two-wire host send these lists, and result keeps the last command's
        // outcome, so only the final command decides.
        if (result == 0 && link.quietOnConnect) {
          static const char* const kHostQuiet[] = {"host monitor = 0", "host monitor = 0", "host dbg = 0",
                                                   "host comms = 0",   "host unsol = 0",   "debug set 0"};
          static const char* const kTwoWireQuiet[] = {"w2s unsol = 0", "w2s dbg = 0", "man dbg = 0",
                                                      "mbs dbg = 0",   "ivc dbg = 0", "elgal dbg = 0",
                                                      "pid dbg 0",     "per dbg 0",   "ps dbg 0"};
          if (type == kDeviceHostV1) {
            for (const char* c : kHostQuiet) result = CommsSend(c, kSendEcho);
          } else if (type == kDeviceTwoWireHost) {
            for (const char* c : kTwoWireQuiet) result = CommsSend(c, kSendEcho);
          }
        }
        SetPlaybackMode(playbackWas);
        if (playbackWas == 1) result = 0;
      }
      // A cancel seen after the sends closes the port and ends with -1 even if the unit answered.
      if (session.Cancelled()) {
        CommsClosePort();
        return -1;
      }
      if (result == 0) {
        CommsFlushInput();
        // With quietOnConnect off, or for a host V1 already silenced above, the greeting alone is
        // success.
        if (!link.quietOnConnect || type == kDeviceHostV1) return 0;
        if (IsRadio(type)) {
          result = CommsSend("debug 0", kSendPaced | kSendEcho);
          if (result == 0) result = CommsSend("unsol 0", kSendPaced | kSendEcho);
          // Only unitRole 1 also gets "timestamp 0"; any failed command sends the attempt to the
          // reopen below.
          if (result == 0 && link.unitRole == 1) result = CommsSend("timestamp 0", kSendPaced | kSendEcho);
          if (result == 0) {
            // A radio gets 800 ms after its last command before success is returned.
            Clk().Sleep(800);
            return 0;
          }
        } else {
          result = CommsSend("quiet", kSendEcho);
          if (result == 0) return 0;
        }
      }
      // A declined open error during the reopen ends the worker with -1.
      CommsClosePort();
      rate = NextRate(type, rate);
      if (CommsOpenPort(rate) != 0) return -1;
      // After reopening, a radio V1 waits up to 2000 ms for one character.
      if (type == kDeviceRadioV1) CommsReadChar(2000);
    }
    if (platform::ShowMessageBox("Unit not responding", kCaption,
                                 platform::kMbRetryCancel | platform::kMbIconWarning) != platform::kIdRetry) {
      CommsClosePort();
      return -1;
    }
  }
}

int ConnectThreadModem(ConnectSession& session) {
  // State numbers index these names: 0 initialise, 1 dial, 2 query, 3 hang up, 4 close, 5 done.
  // The names and the switch cases must stay in step.
  static const char* const kStateNames[] = {"Initialising modem", "Dialing", "Querying",
                                            "Disconnecting",      "Closing port", "Done"};
  DeviceLinkState& link = Link();
  // Raises DTR and RTS, discards any pending reply within 1 s and flushes input before the first
  // command.
  link.port.SetDtr(true);
  link.port.SetRts(true);
  ModemReadReply(1000);
  CommsFlushInput();
  // A window cancelled before it appeared skips straight to closing the port.
  int state = session.WaitUntilShown() ? 0 : 4;
  while (state != 5) {
    SetConnectStatus(kStateNames[state]);
    switch (state) {
      case 0:
        if (session.Cancelled()) {
          state = 4;
          break;
        }
        CommsSend(link.modemInit, kSendEcho);
        // On failure, Retry leaves the state at 0 so the init string is sent again.
        if (ModemReadReply(1000) == 0) {
          state = 1;
        } else if (platform::ShowMessageBox("Modem not responding", kCaption,
                                            platform::kMbRetryCancel | platform::kMbIconWarning) !=
                   platform::kIdRetry) {
          state = 4;
        }
        break;
      case 1: {
        if (session.Cancelled()) {
          state = 4;
          break;
        }
        CommsSend("atdt" + link.phoneNumber, kSendEcho);
        bool cancelled = false;
        // Up to 120 reads with a 500 ms first timeout each (ModemReadReply also waits up to 3.5 s
        // for its second line), checking for cancel between reads; a cancel still hangs up through
        // state 3.
        for (int i = 0; i < 120; ++i) {
          if (session.Cancelled()) {
            cancelled = true;
            break;
          }
          if (ModemReadReply(500) == 0) break;
        }
        if (cancelled) {
          state = 3;
          break;
        }
        // A 0 from ScanReply for kKeywordConnect moves on to querying. Otherwise the reply text is
        // shown, and Retry dials again.
        if (ScanReply(ModemReply(), "k", &ModemKeywords(), {kKeywordConnect}) == 0) {
          state = 2;
        } else if (platform::ShowMessageBox(Format("Connection failure (%s)", ModemReply().c_str()), kCaption,
                                            platform::kMbRetryCancel | platform::kMbIconWarning) !=
                   platform::kIdRetry) {
          state = 4;
        }
        break;
      }
      case 2: {
        state = 3;
        // Up to three hellos; any line read within 500 ms counts as the unit answering.
        for (int i = 0; i < 3 && !session.Cancelled(); ++i) {
          std::string line;
          CommsSend("hello", kSendEcho);
          if (CommsReadLine(line, 128, 500) == 0) {
            state = 5;
            break;
          }
        }
        // No box after a cancel; either way the modem is hung up next.
        if (state == 3 && !session.Cancelled())
          platform::ShowMessageBox("Unit not responding", kCaption, platform::kMbOk | platform::kMbIconWarning);
        break;
      }
      case 3:
        link.port.SetDtr(false);
        link.port.SetRts(false);
        // The hang-up must reach the modem even after a cancel.
        CommsAbortFlag().store(0);
        CommsSend("ath", kSendEcho);
        state = 4;
        break;
      case 4:
        CommsClosePort();
        state = 5;
        break;
      default:
        state = 5;
        break;
    }
  }
  SetConnectStatus(kStateNames[5]);
  // Only the success of state 2 skips the close in state 4, so an open port means the unit
  // answered.
  return link.portOpen ? 0 : -1;
}

int CommsConnect() {
  DeviceLinkState& link = Link();
  // An unopened port is opened at the configured rate; the pause and flush drop anything the open
  // stirred up.
  if (!link.portOpen && CommsOpenPort(0) != 0) return -1;
  Clk().Sleep(100);
  CommsFlushInput();
  // The worker captures the session by reference, so the join below must happen before this
  // function returns.
  ConnectSession session;
  const bool modem = link.modem;
  std::thread worker;
  try {
    worker = std::thread([&session, modem] {
      // Every box of the worker goes to the thread that waits for it.
      const platform::ThreadMessageBoxRoute route(session);
      modem ? ConnectThreadModem(session) : ConnectThreadDirect(session);
      session.Finish();
    });
  } catch (const std::system_error&) {
    CommsClosePort();
    return -1;
  }
  // Blocks until the window ends.
  ConnectingWindow().Run(session);
  // A window that closed before the worker ended cancels the attempt; the
  // worker's last questions are answered here, never left waiting.
  if (!session.Finished()) session.Cancel();
  session.ServeUntilFinished();
  worker.join();
  if (!link.portOpen) return -1;
  if (link.modem) {
    // A modem connection shows the connected window with its clock reset and starts the inactivity
    // timer flag.
    if (ConnectedWindow* w = g_connected.load()) w->ShowAndReset();
    g_timerRunning.store(true);
  }
  return 0;
}

// Reads two lines. The first, within firstTimeoutMs, is overwritten at once; the second, within
// 3.5 s, is what ModemReply returns. A failed read returns -1 with "TIMEOUT" left as the reply.
int ModemReadReply(uint32_t firstTimeoutMs) {
  std::string line;
  g_modemReply = "TIMEOUT";
  if (CommsReadLine(line, 64, firstTimeoutMs) != 0) return -1;
  g_modemReply = line;
  g_modemReply = "TIMEOUT";
  if (CommsReadLine(line, 64, 3500) != 0) return -1;
  g_modemReply = line;
  return 0;
}

const std::string& ModemReply() { return g_modemReply; }

void CommsDisconnect() {
  DeviceLinkState& link = Link();
  // Lowering console state 2 to 1 lets CommsClosePort close the debug console.
  if (ConsoleState() == 2) SetConsoleState(1);
  if (!link.portOpen) return;
  if (!link.modem) {
    CommsClosePort();
    return;
  }
  // Modem hang-up: drop RTS and DTR, wait 1 s, send "ath", wait up to 60 s for a reply, then close
  // the port, hide the window and stop the timer.
  CommsFlushInput();
  link.port.SetRts(false);
  link.port.SetDtr(false);
  Clk().Sleep(1000);
  CommsSend("ath", kSendEcho);
  ModemReadReply(60000);
  CommsClosePort();
  HideConnected();
  g_timerRunning.store(false);
}

namespace {
bool CarrierPresent() {
  unsigned status = 0;
  const int rc = Link().port.GetModemStatus(status);
  // A line without modem status (a pseudo-terminal) cannot lose a carrier.
  if (rc == platform::kSerialUnsupported) return true;
  // Any other status failure counts as a lost carrier.
  return rc == platform::kSerialOk && (status & platform::kModemCarrier) != 0;
}
}  // namespace

bool CommsIsConnected() {
  const DeviceLinkState& link = Link();
  // A non-modem link counts as connected whenever its port is open.
  const bool connected = link.portOpen && (!link.modem || CarrierPresent());
  if (connected) SetWorkOffline(false);
  return connected;
}

int CommsCheckConnected() {
  if (CommsIsConnected()) return 0;
  platform::ShowMessageBox("Not connected", kCaption, platform::kMbOk | platform::kMbIconWarning);
  // The disconnect runs only when the port is still open, e.g. a modem whose carrier dropped.
  if (Link().portOpen) CommsDisconnect();
  return -1;
}

// A modem whose carrier has gone is tidied without sending "ath", whatever close says. Otherwise
// the port is closed only when close is true, a modem through CommsDisconnect's hang-up.
void CommsRelease(bool close) {
  DeviceLinkState& link = Link();
  if (link.modem) {
    if (link.portOpen && !CarrierPresent()) {
      link.port.SetDtr(false);
      link.port.SetRts(false);
      CommsClosePort();
      HideConnected();
      g_timerRunning.store(false);
    } else if (close) {
      CommsDisconnect();
    }
  } else if (close) {
    CommsClosePort();
  }
}

void ModemInactivityTimer() {
  const DeviceLinkState& link = Link();
  // Idle time in clock units since the last activity; past inactivityLimit the modem is hung up,
  // otherwise the connected window ticks.
  const double idle = static_cast<double>(Clk().Now() - link.lastActivity);
  if (idle > link.inactivityLimit) {
    CommsDisconnect();
  } else if (ConnectedWindow* w = g_connected.load()) {
    w->Tick();
  }
}

bool ModemTimerRunning() { return g_timerRunning.load(); }

}  // namespace devicelink
