#pragma once
// The port and the connection: open, configure and close the port; wake
// the unit and silence its unsolicited output; dial and hang up a modem; the
// checks every device operation makes before and after it talks to the unit.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/serial_port.h"

namespace devicelink {

// The "Connecting" window as the connection procedure sees it. The dialog
// (or a headless stand-in) implements it; the worker only reads the
// cancelled flag, waits for the window and ends it.
class ConnectWindow {
public:
  virtual ~ConnectWindow() = default;
  // Clears the cancelled flag (before each modal run).
  virtual void ClearCancelled() = 0;
  // Runs modally until the worker calls End(); clears CommsAbortFlag as the
  // window opens.
  virtual void RunModal() = 0;
  // Called by the worker: blocks until the window exists and is enabled;
  // false when it was cancelled meanwhile.
  virtual bool WaitUntilShown() = 0;
  // Called by the worker when it has finished.
  virtual void End() = 0;
  virtual bool Cancelled() = 0;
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

// A window without a screen: RunModal waits for End(); Cancel() does what
// the Cancel button does. Installed when nothing else is.
class HeadlessConnectWindow final : public ConnectWindow {
public:
  void ClearCancelled() override;
  void RunModal() override;
  bool WaitUntilShown() override;
  void End() override;
  bool Cancelled() override;
  // Sets the cancelled flag and CommsAbortFlag.
  void Cancel();
  // Whether RunModal is waiting now.
  bool Showing();
  // How many times RunModal ran.
  int Runs();

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool showing_ = false;
  bool ended_ = false;
  bool cancelled_ = false;
  int runs_ = 0;
};

void SetConnectWindows(ConnectWindow* connecting, ConnectedWindow* connected);
ConnectWindow& ConnectingWindow();
ConnectedWindow* ConnectedStatusWindow();

// "baud=%d parity=N data=8 stop=%d" (the words in any order).
bool ParseLineSettings(const std::string& text, platform::LineSettings& out);
// Device path of a port name: "COMn" through the port table, a path as it is.
std::string PortDevicePath(const std::string& portName);

bool CommsPortIsOpen();
// 0 when the port is open and configured, -1 when the user cancelled after
// an error. baud 0 takes the rate of the line settings.
int CommsOpenPort(uint32_t baud);
void CommsClosePort();
// 0 when a unit answered (the port stays open), -1 otherwise.
int CommsConnect();
void CommsDisconnect();
bool CommsIsConnected();
// 0 when connected; otherwise "Not connected", a disconnect and -1.
int CommsCheckConnected();
void CommsRelease(bool close);
// 0 when a modem result line was read (left in ModemReply()), -1 otherwise.
int ModemReadReply(uint32_t firstTimeoutMs);
const std::string& ModemReply();
// The one-second timer of a modem connection.
void ModemInactivityTimer();
bool ModemTimerRunning();

// The connect workers, run by CommsConnect on a worker thread.
int ConnectThreadDirect();
int ConnectThreadModem();

// The main program's work-offline choice, cleared when a connection is seen.
void SetWorkOffline(bool offline);
bool WorkOffline();

// How many "hello"s one attempt of a direct connection sends at most before
// it counts as failed and the next rate is tried.
constexpr int kHelloTriesPerAttempt = 2;
constexpr int kConnectAttempts = 15;

}  // namespace devicelink
