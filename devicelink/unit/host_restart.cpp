// Restarting a host and waiting for its banner, around its safe mode (host_restart.h).
#include "devicelink/unit/host_restart.h"

#include <algorithm>

#include "devicelink/unit/unit_version.h"
#include "platform/clock.h"

namespace devicelink {

namespace {

// Every restart is given at least 20 seconds to announce itself.
constexpr int kMinimumCountDown = 20;
constexpr int kBannerLineSize = 200;
constexpr uint32_t kBannerLineTimeoutMs = 3500;
constexpr uint32_t kBetweenReadsMs = 50;
constexpr int kSafeModeAliveMinutes = 2;

// Each second is one link pause of 1000 ms and one progress step.
void WaitSeconds(LinkSession& link, int seconds, RestartProgress& progress) {
  for (int i = 0; i < seconds; ++i) {
    link.Pause(1000);
    progress.Step();
  }
}

bool Contains(const std::string& line, const char* fragment) { return line.find(fragment) != std::string::npos; }

}  // namespace

// Two-wire hosts always get 8 extra seconds. Otherwise, v3.10 gets reset save with no extra time,
// and v3.22 gets reset save plus 4 extra seconds.
RestartKind RestartKindOf(const std::string& version, bool twoWireHost) {
  RestartKind k;
  if (twoWireHost) {
    k.extraSeconds = 8;
    k.resetSave = VersionAtLeast(version, "v1.57");
  } else if (VersionAtLeast(version, "v2.00")) {
    k.resetSave = VersionAtLeast(version, "v3.04");
    k.extraSeconds = VersionAtLeast(version, "v3.22") ? 4 : 0;
  } else {
    k.extraSeconds = VersionAtLeast(version, "v1.95") ? 4 : 0;
  }
  return k;
}

std::string SafeModeWaitText(const HostHealth& health) {
  // No wait is due once the host has been alive 2 minutes or has restarted fewer times than its
  // limit. A count equal to the limit gives "avoid" and a count above it gives "exit".
  if (health.aliveMinutes >= kSafeModeAliveMinutes || health.restartCount < health.restartLimit) return "";
  return std::string("Wait ") + (health.aliveMinutes == 0 ? "2 minutes" : "1 minute") + " to " +
         (health.restartCount == health.restartLimit ? "avoid" : "exit") + " Safe mode";
}

void RestartForPendingSettings(LinkSession& link, RestartProgress& progress) {
  constexpr int kSeconds = 4;
  progress.Start("Restarting", "Restarting the System", kSeconds);
  static_cast<void>(link.WriteChar('\r'));
  static_cast<void>(link.Send("reset save", SendFlag::Echo));
  WaitSeconds(link, kSeconds, progress);
}

bool RestartHost(LinkSession& link, const std::string& version, const HostHealth& health, unsigned flags,
                 RestartProgress& progress) {
  const bool twoWire = (flags & kRestartTwoWireHost) != 0;
  const RestartKind kind = RestartKindOf(version, twoWire);
  std::string command;
  int countDown = 0;
  int preWait = 0;
  if (flags & kRestartOnlyWait) {
    // Nothing is sent; the program only waits the kind's extra seconds plus 3.
    preWait = kind.extraSeconds + 3;
  } else {
    if (!twoWire && !health.safeModeLocked) {
      // With a limit of 10, a count of 6 clears the counter.
      if (health.restartCount > health.restartLimit / 2 && VersionAtLeast(version, "v3.22")) {
        // Clearing the restart counter keeps the host out of safe mode, and
        // the settings must then survive the restart.
        static_cast<void>(link.WriteChar('\r'));
        static_cast<void>(link.Send("sr = 0", SendFlag::Echo));
        flags |= kRestartKeepSettings;
      } else if (const std::string wait = SafeModeWaitText(health); !wait.empty()) {
        // Alive 0 minutes gives 120 seconds; alive 1 minute gives 60.
        const int seconds = (kSafeModeAliveMinutes - health.aliveMinutes) * 60;
        progress.Start("Please wait", wait, seconds);
        WaitSeconds(link, seconds, progress);
      }
    }
    command = "reset now";
    countDown = 3;
    if (flags & kRestartKeepSettings) {
      if (kind.resetSave) {
        command = "reset save";
        countDown = 4;
      } else {
        // Without "reset save", keeping the settings means waiting 6 seconds before "reset now".
        preWait = 6;
      }
    }
    countDown += kind.extraSeconds;
  }
  // For example, "reset now" with 4 extra seconds gives 7, which is raised to 20.
  countDown = std::max(countDown, kMinimumCountDown);
  progress.Start("Restarting", "Restarting the System", countDown + 2 + preWait);
  progress.Step();
  WaitSeconds(link, preWait, progress);

  static_cast<void>(link.WriteChar('\r'));
  // The command is sent twice; when only waiting, the command is empty and nothing is sent.
  for (int i = 0; i < 2 && !command.empty(); ++i) static_cast<void>(link.Send(command, SendFlag::Echo));
  platform::Clock& clock = platform::GetClock();
  std::time_t second = clock.Now();
  bool announced = false;
  while (countDown > 0) {
    link.Pause(kBetweenReadsMs);
    std::string line;
    if (link.ReadLine(line, kBannerLineSize, kBannerLineTimeoutMs) == LinkResult::Ok) {
      if (twoWire) {
        if (Contains(line, " Host ")) announced = true;
      } else {
        // After its banner a host that needs extra time gets just that long
        // to send its ESN; one that needs none is back with the banner.
        if (Contains(line, "sim_769") || Contains(line, "2-Wire")) {
          // After a banner the count-down restarts at the kind's extra seconds. With none, the
          // banner itself counts as the announcement.
          countDown = kind.extraSeconds;
          if (countDown == 0) announced = true;
        }
        if (Contains(line, "ESN =")) announced = true;
      }
      if (announced) break;
    }
    // The count-down drops by one each time the clock's second changes, not once per read.
    if (const std::time_t now = clock.Now(); now != second) {
      second = now;
      progress.Step();
      --countDown;
    }
  }
  return announced;
}

}  // namespace devicelink
