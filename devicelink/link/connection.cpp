// The port and the connection: open, configure, wake, dial, close, and the checks around every device operation (connection.h).
#include "devicelink/link/connection.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

#include "devicelink/link/binary_frame.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/exchange.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/port_lock.h"
#include "devicelink/link/reply_scanner.h"
#include "devicelink/link/transcript.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/port_table.h"

namespace devicelink {
namespace {

constexpr const char* kCaption = "Corvane";

// Returned by ConnectingWindow() whenever no "Connecting" window has been installed, so
// CommsConnect always has something to run the session on.
HeadlessConnectWindow g_headless;
// Atomic because the connect worker and the inactivity timer read these while the main thread may
// swap them through SetConnectWindows.
std::atomic<ConnectWindow*> g_connecting{nullptr};
std::atomic<ConnectedWindow*> g_connected{nullptr};
// Set once a modem connection is up, and cleared by CommsDisconnect and CommsReleaseLostLine;
// ModemTimerRunning reports it.
std::atomic<bool> g_timerRunning{false};
// Cleared by CommsIsConnected whenever it finds a connection.
std::atomic<bool> g_workOffline{false};
// The modem's last result line: the thread that holds the port writes and
// reads it.
std::string g_modemReply = "TIMEOUT";

platform::Clock& Clk() { return platform::GetClock(); }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output is cut by vsnprintf to 511 characters plus its terminator.
std::string Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Keeps what follows the last backslash, so "\\.\COM20" gives "COM20"; a name with no backslash is
// returned whole.
std::string DisplayName(const std::string& portName) {
  const std::size_t slash = portName.find_last_of('\\');
  return slash == std::string::npos ? portName : portName.substr(slash + 1);
}

// Does nothing when no "Connected" window is installed.
void HideConnected() {
  if (ConnectedWindow* w = g_connected.load()) w->Hide();
}

}  // namespace

// ---- the headless "Connecting" window ------------------------------------

void HeadlessConnectWindow::Run(ConnectSession& session) {
  {
    // session_ is set under the mutex so that Cancel(), called from another thread, reaches the
    // session while Run is under way.
    std::lock_guard lock(mutex_);
    session_ = &session;
    ++runs_;
  }
  // Cleared before WindowShown releases the worker, so an abort left over from an earlier attempt
  // cannot end the new attempt's first reads.
  CommsAbortFlag().store(0);
  session.WindowShown();
  // Boxes that the worker raises are shown here, on the thread that runs the window, until the
  // worker calls Finish().
  session.ServeUntilFinished();
  std::lock_guard lock(mutex_);
  // From here on Cancel() finds no session and does nothing.
  session_ = nullptr;
}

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

// A null connecting window falls back to the headless one; a null connected window means modem
// connections show no clock.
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
  platform::LineSettings s;
  std::istringstream words(text);
  std::string word;
  bool haveBaud = false;
  // Words are split on whitespace, and each one must be key=value. An unknown key, a missing value
  // or a value out of range fails the whole parse and leaves out untouched; a repeated key keeps
  // its last value.
  while (words >> word) {
    const std::size_t eq = word.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = word.substr(0, eq);
    const std::string value = word.substr(eq + 1);
    if (value.empty()) return false;
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    // strtol must consume the whole value, so "96x" is not numeric.
    const bool numeric = *end == '\0';
    if (key == "baud" && numeric && number > 0) {
      s.baud = static_cast<uint32_t>(number);
      haveBaud = true;
    } else if (key == "data" && numeric && number >= 5 && number <= 8) {
      s.dataBits = static_cast<int>(number);
    } else if (key == "stop" && numeric && (number == 1 || number == 2)) {
      s.stopBits = static_cast<int>(number);
    } else if (key == "parity" && value.size() == 1 && std::strchr("NEOneo", value[0])) {
      // Clearing bit 0x20 turns 'n', 'e' and 'o' into 'N', 'E' and 'O' and leaves upper case as it
      // is; "parity=n" gives 'N'.
      s.parity = static_cast<char>(value[0] & ~0x20);
    } else {
      return false;
    }
  }
  // Text without a baud word fails, including empty text; "baud=9600 data=8" succeeds and keeps
  // the other fields at their LineSettings defaults.
  if (!haveBaud) return false;
  out = s;
  return true;
}

// An empty result means the table has no device for the name; CommsOpenPort treats that as ENOENT.
std::string PortDevicePath(const std::string& portName) { return platform::ResolvePortName(DisplayName(portName)); }

std::string PortLabel(const std::string& portName) {
  const std::string name = DisplayName(portName);
  const std::string path = PortDevicePath(portName);
  // As the port list names it: a COM name alone says nothing about the device.
  return path.empty() || path == name ? name : name + " (" + path + ")";
}

static std::string NotRespondingText(const std::string& portName) {
  return "Unit not responding on " + PortLabel(portName);
}

std::string OpenPortErrorText(const std::string& devicePath, int error) {
  std::string text = std::strerror(error);
  if (error != EACCES && error != EPERM) return text;
  // Serial devices belong to a group (Debian's is dialout); its members may
  // open them, everyone else is refused.
  std::string groupName = "dialout";
  struct stat st{};
  // When stat fails, the hint keeps the default group name.
  if (::stat(devicePath.c_str(), &st) == 0) {
    // The buffer holds the strings that getgrgid_r returns. If the lookup fails, or the owner is
    // root, "dialout" stays.
    std::vector<char> buffer(16384);
    struct group entry{};
    struct group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name &&
        std::strcmp(found->gr_name, "root") != 0)
      groupName = found->gr_name;
  }
  // For example: "Permission denied. Opening /dev/ttyS0 needs membership of the group dialout:
  // sudo usermod -aG dialout $USER, then log in again".
  return text + ". Opening " + devicePath + " needs membership of the group " + groupName + ": sudo usermod -aG " +
         groupName + " $USER, then log in again";
}

bool CommsPortIsOpen() { return LinkPortOpen(); }

int CommsOpenPort(uint32_t baud) {
  DeviceLinkState& link = Link();
  LogText(Format("[[uart init %d]]", static_cast<int>(baud)));
  // Loops until the port opens or the user picks anything but Retry in the error box.
  for (;;) {
    // step names the stage that failed, and the box shows it before the errno: 1 for resolving or
    // opening, 3 for parsing the settings, 4 for configuring. "Error 4.x" means the port opened
    // but would not take the settings.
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
      // baud 0 keeps the settings' rate. Hardware flow control is always off, whatever the text
      // says.
      if (baud != 0) settings.baud = baud;
      settings.hardwareFlow = false;
      step = 4;
      if (link.port.Configure(settings) != platform::kSerialOk) error = link.port.LastError();
    }
    if (error == 0) {
      // RTS is held on; a pseudo-terminal has no RTS and says so.
      link.port.SetRts(true);
      link.port.FlushInput();
      link.port.FlushOutput();
      // Besides the driver queues, this drops bytes left in the process-side receive buffer, so a
      // stale reply cannot be read as an answer on the fresh port.
      CommsDiscardBuffered();
      link.portOpen = true;
      // With promptSeen false, the first prompt-waiting send waits for a fresh prompt.
      link.promptSeen = false;
      CommsResetLineLost();
      if (ConsoleState() == 0) OpenDebugConsole();
      return 0;
    }
    // Closed on every failure, even when the open itself failed, before a retry opens again.
    link.port.Close();
    const std::string reason = OpenPortErrorText(path, error);
    const std::string text = Format("Error %u.%lu opening comm port %s : %s", static_cast<unsigned>(step),
                                    static_cast<unsigned long>(error), PortLabel(link.portName).c_str(),
                                    reason.c_str());
    LogText("\r\n[*" + text + "]\r\n");
    // When the caller is the connect worker, its ThreadMessageBoxRoute sends this box to the
    // waiting thread.
    if (platform::ShowMessageBox(text, kCaption, platform::kMbRetryCancel | platform::kMbIconWarning) !=
        platform::kIdRetry)
      return -1;
  }
}

void CommsClosePort() {
  DeviceLinkState& link = Link();
  // Cleared before closing, so that reads and writes see the port as closed at once.
  link.portOpen = false;
  link.port.Close();
  CommsDiscardBuffered();
  // A console in state 2 stays open across the close.
  if (ConsoleState() != 2) CloseDebugConsole();
}

// ---- connecting ------------------------------------------------------------

namespace {

// Sent right after the unit answered "hello", each with echo check; the
// attempt's result is that of the last one.
const std::vector<const char*>& QuietBeforeFlush(QuietRule rule) {
  static const std::vector<const char*> kHost = {"host monitor = 0", "host monitor = 0", "host dbg = 0",
                                                 "host comms = 0",   "host unsol = 0",   "debug set 0"};
  static const std::vector<const char*> kTwoWire = {"w2s unsol = 0", "w2s dbg = 0", "man dbg = 0",
                                                    "mbs dbg = 0",   "ivc dbg = 0", "elgal dbg = 0",
                                                    "pid dbg 0",     "per dbg 0",   "ps dbg 0"};
  static const std::vector<const char*> kNone;
  // Radio, Quiet and None get the empty list; for those, only QuietAfterFlush silences the unit.
  if (rule == QuietRule::HostCommands) return kHost;
  if (rule == QuietRule::TwoWireHost) return kTwoWire;
  return kNone;
}

// After the flush that follows an answer: true when the unit is quiet.
bool QuietAfterFlush(LinkSession& link, const Dialect& dialect) {
  // HostCommands was already silenced before the flush. Radio sends paced, echoed commands, adding
  // "timestamp 0" only for a base unit, then pauses 800 ms. TwoWireHost and Quiet send "quiet".
  switch (dialect.quiet) {
    case QuietRule::None:
    case QuietRule::HostCommands: return true;
    case QuietRule::Radio: {
      const SendFlag flags = SendFlag::Paced | SendFlag::Echo;
      LinkResult result = link.Send("debug 0", flags);
      if (result == LinkResult::Ok) result = link.Send("unsol 0", flags);
      if (result == LinkResult::Ok && link.State().unitRole == UnitRole::Base) result = link.Send("timestamp 0", flags);
      if (result != LinkResult::Ok) return false;
      link.Pause(800);
      return true;
    }
    case QuietRule::TwoWireHost:
    case QuietRule::Quiet: return link.Send("quiet", SendFlag::Echo) == LinkResult::Ok;
  }
  // Reached only for a value outside the listed rules, which counts as not quiet.
  return false;
}

}  // namespace

int ConnectThreadDirect(ConnectSession& session) {
  LinkSession link;
  DeviceLinkState& state = link.State();
  SetConnectStatus("Querying unit");
  // CommsSend switches playback mode, so the mode is saved here and restored after the greeting;
  // with playback on, the attempt always counts as answered.
  const int playbackWas = PlaybackMode();
  LogText(Format("[[Connect %s]]", DeviceTypeName(state.deviceType)));
  // The result is ignored: a cancel that came first is acted on at the Cancelled() check after the
  // first attempt.
  session.WaitUntilShown();
  uint32_t rate = 0;
  const Dialect& dialect = DialectOf(state.linkType);
  for (;;) {
    // Each round makes up to kConnectAttempts (15) attempts, reopening the port at the next rate
    // after each failure, and then asks Retry or Cancel.
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
      LinkResult result = LinkResult::TimedOut;
      if (dialect.flushPerAttempt) static_cast<void>(link.Flush());
      // Units greeted with "q00" get one paced command after a 1 s pause and no "hello".
      if (dialect.greeting == Greeting::Q00) {
        link.Pause(1000);
        result = link.Send("q00", SendFlag::Paced | SendFlag::Echo);
      } else {
        static_cast<void>(link.WriteChar('\r'));
        for (int i = 0; i < dialect.helloTries && !Aborted(); ++i) {
          result = link.Send("hello", SendFlag::Echo);
          if (result == LinkResult::Ok) break;
        }
        if (result == LinkResult::Ok && state.quietOnConnect) {
          for (const char* command : QuietBeforeFlush(dialect.quiet)) result = link.Send(command, SendFlag::Echo);
        }
        SetPlaybackMode(playbackWas);
        if (playbackWas == 1) result = LinkResult::Ok;
      }
      // Checked even after a good answer, so a cancel wins over success and leaves the port
      // closed.
      if (session.Cancelled()) {
        CommsClosePort();
        return -1;
      }
      if (result == LinkResult::Ok) {
        static_cast<void>(link.Flush());
        // Success returns with the port open. Without quietOnConnect the unit is not silenced.
        if (!state.quietOnConnect || QuietAfterFlush(link, dialect)) return 0;
      }
      CommsClosePort();
      // NextRate starts from 0, the rate of the line settings. If CommsOpenPort fails, the user
      // cancelled its box and the port is already closed.
      rate = NextRate(dialect, rate);
      if (CommsOpenPort(rate) != 0) return -1;
      if (dialect.waitByteOnReopen) {
        int byte = 0;
        // Waits up to 2 s for one byte after the reopen; the byte is only logged and discarded.
        static_cast<void>(link.ReadChar(byte, 2000));
      }
    }
    if (platform::ShowMessageBox(NotRespondingText(state.portName), kCaption,
                                 platform::kMbRetryCancel | platform::kMbIconWarning) != platform::kIdRetry) {
      CommsClosePort();
      return -1;
    }
  }
}

int ConnectThreadModem(ConnectSession& session) {
  static const char* const kStateNames[] = {"Initialising modem", "Dialing", "Querying",
                                            "Disconnecting",      "Closing port", "Done"};
  LinkSession link;
  DeviceLinkState& state = link.State();
  state.port.SetDtr(true);
  state.port.SetRts(true);
  ModemReadReply(link, 1000);
  static_cast<void>(link.Flush());
  // Steps are 0 init, 1 dial, 2 query, 3 hang up, 4 close port, 5 done, and kStateNames is indexed
  // by step. A cancel before the window appears goes straight to closing.
  int step = session.WaitUntilShown() ? 0 : 4;
  while (step != 5) {
    SetConnectStatus(kStateNames[step]);
    switch (step) {
      case 0:
        if (session.Cancelled()) {
          step = 4;
          break;
        }
        static_cast<void>(link.Send(state.modemInit, SendFlag::Echo));
        // On failure, Retry leaves step at 0, so the init string is sent again.
        if (ModemReadReply(link, 1000) == 0) {
          step = 1;
        } else if (platform::ShowMessageBox("Modem not responding", kCaption,
                                            platform::kMbRetryCancel | platform::kMbIconWarning) !=
                   platform::kIdRetry) {
          step = 4;
        }
        break;
      case 1: {
        if (session.Cancelled()) {
          step = 4;
          break;
        }
        static_cast<void>(link.Send("atdt" + state.phoneNumber, SendFlag::Echo));
        bool cancelled = false;
        // Up to 120 tries, each lasting at least the 500 ms of ModemReadReply's first read.
        for (int i = 0; i < 120; ++i) {
          if (session.Cancelled()) {
            cancelled = true;
            break;
          }
          if (ModemReadReply(link, 500) == 0) break;
        }
        if (cancelled) {
          // A cancel while dialing hangs up first; cancels in steps 0 and 1 before dialing only
          // close the port.
          step = 3;
          break;
        }
        // A zero from ScanReply means the reply is the connect keyword; otherwise the reply text
        // is shown, and Retry dials again.
        if (ScanReply(ModemReply(), "k", &ModemKeywords(), {kKeywordConnect}) == 0) {
          step = 2;
        } else if (platform::ShowMessageBox(Format("Connection failure (%s)", ModemReply().c_str()), kCaption,
                                            platform::kMbRetryCancel | platform::kMbIconWarning) !=
                   platform::kIdRetry) {
          step = 4;
        }
        break;
      }
      case 2: {
        // Defaults to hanging up, unless "hello" gets a line back within three tries.
        step = 3;
        for (int i = 0; i < 3 && !session.Cancelled(); ++i) {
          std::string line;
          static_cast<void>(link.Send("hello", SendFlag::Echo));
          if (link.ReadLine(line, 128, 500) == LinkResult::Ok) {
            step = 5;
            break;
          }
        }
        // After a cancel there is no box; the modem is simply hung up.
        if (step == 3 && !session.Cancelled())
          platform::ShowMessageBox(NotRespondingText(state.portName), kCaption, platform::kMbOk | platform::kMbIconWarning);
        break;
      }
      case 3:
        state.port.SetDtr(false);
        state.port.SetRts(false);
        // The hang-up must reach the modem even after a cancel.
        CommsAbortFlag().store(0);
        static_cast<void>(link.Send("ath", SendFlag::Echo));
        step = 4;
        break;
      case 4:
        CommsClosePort();
        step = 5;
        break;
      default:
        step = 5;
        break;
    }
  }
  SetConnectStatus(kStateNames[5]);
  // Every path except the one where step 2 succeeds passes step 4, which closes the port; an open
  // port therefore means the unit answered.
  return state.portOpen ? 0 : -1;
}

int CommsConnect() {
  // The worker's own LinkSession would wait for this thread, and this thread would wait for the
  // worker.
  if (CommsPortLock().HeldByThisThread()) {
    // The worker would wait for this thread, and this thread for the worker.
    LogText("[*connect inside a session]");
    return -1;
  }
  bool modem = false;
  {
    // Scoped so that the port lock is released again before the worker takes its own LinkSession.
    LinkSession link;
    DeviceLinkState& state = link.State();
    if (!state.portOpen && CommsOpenPort(0) != 0) return -1;
    link.Pause(100);
    static_cast<void>(link.Flush());
    modem = state.modem;
  }
  // Lives on this stack and is captured by reference; the join below keeps it alive until the
  // worker ends.
  ConnectSession session;
  std::thread worker;
  try {
    worker = std::thread([&session, modem] {
      // Every box of the worker goes to the thread that waits for it.
      const platform::ThreadMessageBoxRoute route(session);
      // The worker's return value is not used: success is judged by whether the port is open after
      // the join.
      modem ? ConnectThreadModem(session) : ConnectThreadDirect(session);
      session.Finish();
    });
  } catch (const std::system_error&) {
    // No thread means no window to run: the port opened above is closed again.
    CommsClosePort();
    return -1;
  }
  ConnectingWindow().Run(session);
  // A window that closed before the worker ended cancels the attempt; the
  // worker's last questions are answered here, never left waiting.
  if (!session.Finished()) session.Cancel();
  session.ServeUntilFinished();
  worker.join();
  // The workers leave the port open only when a unit answered.
  if (!LinkPortOpen()) return -1;
  if (modem) {
    if (ConnectedWindow* w = g_connected.load()) w->ShowAndReset();
    // Starts the inactivity timer's run, which ModemInactivityTimer serves each second.
    g_timerRunning.store(true);
  }
  return 0;
}

int ModemReadReply(LinkSession& link, uint32_t firstTimeoutMs) {
  std::string line;
  // Set to "TIMEOUT" before each read, so a failed read leaves "TIMEOUT". On success the value
  // kept is the second line, read within 3.5 s after the first.
  g_modemReply = "TIMEOUT";
  if (link.ReadLine(line, 64, firstTimeoutMs) != LinkResult::Ok) return -1;
  g_modemReply = line;
  g_modemReply = "TIMEOUT";
  if (link.ReadLine(line, 64, 3500) != LinkResult::Ok) return -1;
  g_modemReply = line;
  return 0;
}

const std::string& ModemReply() { return g_modemReply; }

void CommsDisconnect() {
  // Moving console state 2 to 1 lets CommsClosePort close the debug console.
  if (ConsoleState() == 2) SetConsoleState(1);
  LinkSession link;
  DeviceLinkState& state = link.State();
  if (!state.portOpen) return;
  if (!state.modem) {
    CommsClosePort();
    return;
  }
  static_cast<void>(link.Flush());
  state.port.SetRts(false);
  state.port.SetDtr(false);
  link.Pause(1000);
  static_cast<void>(link.Send("ath", SendFlag::Echo));
  // Waits up to 60 s for the modem's answer to the hang-up.
  ModemReadReply(link, 60000);
  CommsClosePort();
  HideConnected();
  g_timerRunning.store(false);
}

namespace {
// For the thread that holds the port.
bool CarrierPresent() {
  unsigned status = 0;
  const int rc = Link().port.GetModemStatus(status);
  // A line without modem status (a pseudo-terminal) cannot lose a carrier.
  if (rc == platform::kSerialUnsupported) return true;
  // Any other error from the status query counts as no carrier.
  return rc == platform::kSerialOk && (status & platform::kModemCarrier) != 0;
}
}  // namespace

bool CommsIsConnected() {
  // For a non-modem link, an open port counts as connected.
  bool connected = LinkPortOpen();
  if (connected && LinkModem()) {
    // The holder of the port finds out about the carrier by its own reads;
    // only a free port is asked here.
    PortLock& lock = CommsPortLock();
    // try_lock never blocks; while another thread holds the port, an open port counts as
    // connected.
    if (lock.try_lock()) {
      connected = CarrierPresent();
      lock.unlock();
    }
  }
  if (connected) SetWorkOffline(false);
  return connected;
}

int CommsCheckConnected() {
  if (CommsIsConnected()) return 0;
  platform::ShowMessageBox("Not connected", kCaption, platform::kMbOk | platform::kMbIconWarning);
  // Disconnects only a port that is still open; a lost line is torn down the same way.
  if (LinkPortOpen()) CommsDisconnect();
  return -1;
}

void CommsReleaseLostLine() {
  LinkSession link;
  DeviceLinkState& state = link.State();
  // Only a modem has DTR and RTS lowered and its window hidden; any other link is just closed.
  if (state.modem) {
    state.port.SetDtr(false);
    state.port.SetRts(false);
  }
  CommsClosePort();
  if (state.modem) {
    HideConnected();
    g_timerRunning.store(false);
  }
}

void CommsRelease(bool close) {
  LinkSession link;
  DeviceLinkState& state = link.State();
  if (state.modem) {
    // A lost carrier is released whatever close says; a modem with a carrier, or any other link,
    // closes only when close is true.
    if (state.portOpen && !CarrierPresent()) {
      CommsReleaseLostLine();
    } else if (close) {
      CommsDisconnect();
    }
  } else if (close) {
    CommsClosePort();
  }
}

void ModemInactivityTimer() {
  PortLock& lock = CommsPortLock();
  // The timer never waits: a port held elsewhere is in use, not idle.
  if (!lock.try_lock()) return;
  // Adopts the lock already taken, so it is released on both paths, after CommsDisconnect too.
  const std::lock_guard held(lock, std::adopt_lock);
  const DeviceLinkState& link = Link();
  // Seconds since the last Stamp; sends, reads and echo checks all update lastActivity.
  const double idle = static_cast<double>(Clk().Now() - link.lastActivity);
  if (idle > link.inactivityLimit) {
    CommsDisconnect();
  } else if (ConnectedWindow* w = g_connected.load()) {
    w->Tick();
  }
}

bool ModemTimerRunning() { return g_timerRunning.load(); }

}  // namespace devicelink
