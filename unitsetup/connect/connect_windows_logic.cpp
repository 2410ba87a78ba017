// The rules of the "Connecting" and "Connected" windows: the icon
// animation, their timers and the elapsed-time text
// (connect_windows_logic.h).
#include "unitsetup/connect/connect_windows_logic.h"

#include <atomic>
#include <cstdio>

namespace unitsetup {
namespace {
std::atomic<int> g_iconCounter{0};
}  // namespace

int NextConnectIcon() {
  // fetch_add returns the value before the increment; every caller shares this one counter.
  const int n = g_iconCounter.fetch_add(1);
  // The double modulo keeps the offset in 0 to 3 even for a negative counter: n = -3 gives (-3 % 4
  // + 4) % 4 = 1, which is icon 416.
  return kFirstConnectIcon + (n % kConnectIconCount + kConnectIconCount) % kConnectIconCount;
}

int ConnectIconFrame(int icon) {
  const int frame = icon - kFirstConnectIcon;
  return frame >= 0 && frame < kConnectIconCount ? frame : -1;
}

std::string ElapsedText(long long seconds) {
  if (seconds < 0) seconds = 0;
  char text[48];
  // Hours do not wrap: 90061 seconds gives "25:01:01".
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
  return text;
}

void ConnectionClock::Created(std::time_t now) {
  created_ = true;
  start_ = now;
}

bool ConnectionClock::Reset(std::time_t now) {
  // Before Created, the start time stays untouched.
  if (!created_) return false;
  start_ = now;
  return true;
}

std::string ConnectionClock::Text(std::time_t now) const { return ElapsedText(static_cast<long long>(now - start_)); }

}  // namespace unitsetup
