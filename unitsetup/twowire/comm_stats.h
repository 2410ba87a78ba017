#pragma once
// The host's field-bus message statistics: six counters as the host
// reports them ("Lifetime") and counted from the opening or the last
// restart ("Recent"), with how long each has been counting.
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace unitsetup {

inline constexpr int kStatCounters = 6;

struct StatsLine {
  std::array<uint32_t, kStatCounters> values{};
  uint32_t hostSeconds = 0;
  bool hostReportsSeconds = false;
};

// The numbers after "Stats:" (from the line's start without it) and the
// seconds after "secs ="; none when six integers do not follow.
std::optional<StatsLine> ParseStatsLine(const std::string& line);

struct StatsColumn {
  std::array<uint32_t, kStatCounters> values{};
  uint32_t seconds = 0;
};

// The counters as the dialog shows them. Feed it each statistics line;
// `now` is the PC's time.
class CommStatsTracker {
public:
  explicit CommStatsTracker(std::time_t start) : start_(start) {}
  void Feed(const StatsLine& line, std::time_t now);
  // The host was told to clear its counters: its next line is the zero.
  void Restart(std::time_t now);

  const StatsColumn& Lifetime() const { return lifetime_; }
  const StatsColumn& Recent() const { return recent_; }
  // "Recent statistics started    <time>" or "Lifetime …"; empty until the
  // first line.
  const std::string& Header() const { return header_; }

private:
  std::time_t start_;
  bool firstReading_ = true;
  bool restarted_ = false;
  StatsColumn baseline_;
  StatsColumn lifetime_;
  StatsColumn recent_;
  std::string header_;
};

// The texts of a column: six counters, seconds and the rate of valid
// messages (" " for both while the seconds are 0).
struct StatsColumnTexts {
  std::array<std::string, kStatCounters> values;
  std::string seconds;
  std::string rate;
};
StatsColumnTexts ColumnTexts(const StatsColumn& column);

}  // namespace unitsetup
