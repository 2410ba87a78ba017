#pragma once
// The port and the connection: open, configure and close the port; wake
// the unit and silence its unsolicited output; dial and hang up a modem; the
// checks every device operation makes before and after it talks to the unit.
#include <cstdint>
#include <mutex>
#include <string>

#include "devicelink/link/connect_session.h"
#include "devicelink/link/link_session.h"
#include "platform/serial_port.h"

namespace devicelink {

// The "Connecting" window as the connection procedure sees it.
class ConnectWindow {
public:
  virtual ~ConnectWindow() = default;
  // Shows the window on the calling thread while the session's worker runs:
  // it tells the session once it is up (WindowShown), passes its Cancel
  // button on (Cancel), answers the session's questions whenever the
  // session wakes it (AnswerQuestions) and closes once the session has
  // finished. It may return earlier (a window that could not open, or one
  // closed from outside); the connection then counts as cancelled and the
  // caller answers what the worker still asks.
  virtual void Run(ConnectSession& session) = 0;
};

// The "Connected" window that shows how long a modem connection is up.
class ConnectedWindow {
public:
  virtual ~ConnectedWindow() = default;
  // Creates the window the first time, later shows it; the clock restarts
  // at 00:00:00.
  virtual void ShowAndReset() = 0;
  virtual void Hide() = 0;
  // The one-second timer: refresh the elapsed time.
  virtual void Tick() = 0;
};

// A window without a screen: it answers the worker's boxes on the thread
// that runs it until the worker ends; Cancel() does what the Cancel button
// does. Installed when nothing else is.
class HeadlessConnectWindow final : public ConnectWindow {
public:
  void Run(ConnectSession& session) override;
  // Cancels the attempt under way, if any.
  void Cancel();
  // Whether Run is under way now.
  bool Showing();
  // How many times Run ran.
  int Runs();

private:
  std::mutex mutex_;
  ConnectSession* session_ = nullptr;
  int runs_ = 0;
};

void SetConnectWindows(ConnectWindow* connecting, ConnectedWindow* connected);
ConnectWindow& ConnectingWindow();
ConnectedWindow* ConnectedStatusWindow();

// "baud=%d parity=N data=8 stop=%d" (the words in any order).
bool ParseLineSettings(const std::string& text, platform::LineSettings& out);
// Device path of a port name: "COMn" through the port table, a path as it is.
std::string PortDevicePath(const std::string& portName);
// The port as boxes name it: "COM20 (/dev/pts/9)", a path alone, or the COM
// name alone when the table has no device for it.
std::string PortLabel(const std::string& portName);

// The reason shown when a port will not open: the system's text for the
// error, and for a refused permission what grants it, membership of the
// group that owns the device (usually dialout).
std::string OpenPortErrorText(const std::string& devicePath, int error);

bool CommsPortIsOpen();
// 0 when the port is open and configured, -1 when the user cancelled after
// an error. baud 0 takes the rate of the line settings.
int CommsOpenPort(uint32_t baud);
void CommsClosePort();
// 0 when a unit answered (the port stays open), -1 otherwise. The calling
// thread must not hold a LinkSession: the connect worker holds the port
// while it works (refused with -1 otherwise).
int CommsConnect();
void CommsDisconnect();
bool CommsIsConnected();
// 0 when connected; otherwise "Not connected", a disconnect and -1.
int CommsCheckConnected();
void CommsRelease(bool close);
// What a session does when it ends on a lost line: drop the modem lines,
// close the port and hide the "Connected" window.
void CommsReleaseLostLine();
// 0 when a modem result line was read (left in ModemReply()), -1 otherwise.
int ModemReadReply(LinkSession& link, uint32_t firstTimeoutMs);
const std::string& ModemReply();
// The one-second timer of a modem connection; it waits for nothing: while
// another thread holds the port the line is not idle.
void ModemInactivityTimer();
bool ModemTimerRunning();

// The connect workers, run by CommsConnect on a worker thread.
int ConnectThreadDirect(ConnectSession& session);
int ConnectThreadModem(ConnectSession& session);

// The main program's work-offline choice, cleared when a connection is seen.
void SetWorkOffline(bool offline);
bool WorkOffline();

constexpr int kConnectAttempts = 15;

}  // namespace devicelink
