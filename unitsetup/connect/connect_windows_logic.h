#pragma once
// The rules of the "Connecting" and "Connected" windows, apart from any
// widget: the icon animation, the timer ids they ask for, the elapsed-time
// text, and the connection clock that exists only once its window does.
#include <ctime>
#include <string>

namespace unitsetup {

// The four icons of the "Connecting" animation, shown in turn.
constexpr int kFirstConnectIcon = 415;
constexpr int kConnectIconCount = 4;
// One program-wide counter: the next icon (415, 416, 417, 418, 415, ...).
int NextConnectIcon();
// The animation frame (0 to 3) an icon shows; -1 for any other number.
int ConnectIconFrame(int icon);

// The timer of the "Connecting" window: the first id the system accepts of
// 100, 129, 158, ...
constexpr int kConnectTimerFirstId = 100;
constexpr int kConnectTimerStep = 29;
constexpr int kConnectTimerPeriodMs = 100;

// "%02d:%02d:%02d" of hours, minutes and seconds; negative counts as 0.
std::string ElapsedText(long long seconds);

// The clock of the "Connected" window.
class ConnectionClock {
public:
  // The window was created: the clock starts now at 00:00:00.
  void Created(std::time_t now);
  bool IsCreated() const { return created_; }
  // Restarts at now; false (and nothing changes) before the window exists.
  bool Reset(std::time_t now);
  std::string Text(std::time_t now) const;

private:
  bool created_ = false;
  std::time_t start_ = 0;
};

}  // namespace unitsetup
