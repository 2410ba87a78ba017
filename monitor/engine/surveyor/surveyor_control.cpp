// The surveyor monitor dialog without its window (surveyor_control.h): the
// four buttons per tab, the rows and status of each tab, the threshold (only
// a whole number in -110..-84 is ever sent) and the clock offset.
#include "monitor/engine/surveyor/surveyor_control.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "devicelink/shared/command_ring.h"
#include "devicelink/unit/unit_version.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/common/named_event.h"
#include "monitor/engine/radio/radio_monitor_worker.h"
#include "platform/calendar.h"

namespace monitor {

// Rounds to the nearest multiple of 5, with remainders 3 and 4 going up: 37 has a remainder of 2
// and gives 35, while 38 has 3 and gives 40. RunAction passes seconds of the day, so the input is
// never negative.
int RoundClockOffset(int seconds) {
  const int rest = seconds % 5;
  return rest <= 2 ? seconds - rest : seconds + 5 - rest;
}

// Spaces are trimmed from both ends first, so "  -95 " gives -95. The rest must be digits with an
// optional sign first, so "-95.5" and "-9 5" are refused. A lone "-" passes the character check,
// but atoi reads it as 0, which the range check rejects.
std::optional<int> ParseThreshold(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t end = text.size();
  while (end > i && text[end - 1] == ' ') --end;
  const std::string core = text.substr(i, end - i);
  // The five-character cap also keeps the number small enough that atoi cannot overflow.
  if (core.empty() || core.size() > 5) return std::nullopt;
  for (std::size_t k = 0; k < core.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(core[k])) && !(k == 0 && (core[k] == '-' || core[k] == '+')))
      return std::nullopt;
  const int v = std::atoi(core.c_str());
  if (v < kThresholdLowest || v > kThresholdHighest) return std::nullopt;
  return v;
}

// One int is shared by every caller for the program run and starts at zero on first use; callers
// assign through the returned reference.
int& CsPowerThreshold() {
  static int threshold = 0;
  return threshold;
}

// Minutes, seconds and tenths come from one count of tenths: 1234 gives 1234/600 = 2 minutes, 123
// % 60 = 3 seconds and tenth 4, so "2:03.4".
std::string CsDurationText(long tenths) {
  return Format("%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
}

// The queueing result is discarded, so a command that cannot be queued is not reported.
void SurveyorControl::Queue(const std::string& command) { (void)devicelink::CommsQueueCommand(command); }

// Reselecting the current tab changes nothing. p_.view tells the measurement parser which tab (0,
// 1 or 2) should set redraw.
void SurveyorControl::SetTab(int t) {
  if (t == tab) return;
  tab = t;
  p_.view = t;
  // On entering Interference, the previous-entry values go to -1 so the first ring entry becomes
  // only a baseline. The CS data is cleared under the lock only when no CS test runs, so a live
  // test keeps its rings.
  if (t == kInterference) {
    lastPulses = lastCs = -1;
    SurveyorMeasurement& m = *p_.measurement;
    std::lock_guard<std::mutex> lock(m.Lock());
    if (!m.csActive) m.ResetCsData();
  }
}

void SurveyorControl::SetOptions(bool blankLines, bool longTerm, bool totals) {
  showBlank = blankLines;
  showLongTerm = longTerm;
  showTotals = totals;
  // Resetting the previous-entry values and moving the chosen ring's cursor to its tail makes the
  // next Refresh replay that ring from its oldest entry with the new options.
  lastPulses = lastCs = -1;
  SurveyorMeasurement& m = *p_.measurement;
  std::lock_guard<std::mutex> lock(m.Lock());
  if (showLongTerm) m.minuteCursor = m.minuteTail;
  else m.testCursor = m.testTail;
}

// Everything that touches the measurement runs under its lock. The status text is stored only
// after the lock is released, and the one-second event is signalled last, after all state is set.
void SurveyorControl::RunAction(int button, const std::string& threshold, const std::string& unitVersion) {
  p_.berCycle = kBerCycleOff;
  SurveyorMeasurement& m = *p_.measurement;
  std::string status;
  {
    std::lock_guard<std::mutex> lock(m.Lock());
    // With no tab chosen yet (-1), the buttons act as on RSSI Floor. Button 1 also zeroes the
    // sample total; any button clears the current histogram and starts counting a new RSSI run.
    if (tab == kRssiFloor || tab < 0) {
      if (button == 1) m.sampleTotal = 0;
      m.current.fill(0);
      Queue("rssi");
      m.counting = true;
      if (m.loggedOn) m.unitState = 20;
    } else if (tab == kInterference) {
      if (button == 1) {
        if (m.csActive) {
          status = "To restart test or change Power Threshold, press Stop first";
        } else {
          const std::optional<int> level = ParseThreshold(threshold);
          if (!level) {
            status = "The Power Threshold must be a whole number from -110 to -84";
          } else {
            lastPulses = lastCs = -1;
            m.ResetCsData();
            // The parsed threshold is sent. csRequest and attempts = 1 arm the start-up retries
            // that Refresh runs while csActive is still false.
            Queue(Format("cs monitor %d", *level));
            p_.csRequest = 1;
            attempts = 1;
            const platform::ShortDateTime now = platform::NowDateTime();
            // The time of day, rounded to 5 s, becomes the offset added to the ring's test times
            // so rows show clock time: 10:15:38 is 36938 s and gives 36940.
            clockOffset = RoundClockOffset(now.hour * 3600 + now.minute * 60 + now.second);
          }
        }
      } else {
        // Firmware older than 2.15 is stopped with two resets, newer firmware with "cs monitor
        // disable". Either way csActive is cleared at once, and attempts = 0 stops Refresh from
        // trying to restart.
        if (devicelink::VersionBelow(unitVersion, "2.15")) {
          Queue("reset");
          Queue("reset");
        } else {
          Queue("cs monitor disable");
        }
        m.csActive = false;
        attempts = 0;
        p_.csRequest = 1;
      }
    } else {
      if (m.csActive) {
        status = "Disable CS Monitor first";
      } else {
        // Step values are zeroed because ChannelQualityRows treats a nonzero base dBm as a result
        // that has arrived. The device maximum replaces the fourth level only when it lies in
        // 11..29.
        for (auto& v : m.stepValues) v.fill(0);
        if (m.maximum >= 11 && m.maximum <= 29) levels[3] = m.maximum;
        cycleLevel = m.dbmLimit;
        // Buttons 1, 2 and 3 choose levels 0, 10 and 20 by default, and button 5 chooses the
        // fourth. BerResult files level L under step L + 1, so nextLevel = level + 1 is the first
        // step to show.
        const int index = button == 5 ? 3 : std::clamp(button - 1, 0, 2);
        const int level = levels[static_cast<std::size_t>(index)];
        nextLevel = level + 1;
        if (button == 5) p_.berCycle = kBerCycleStart;
        Queue(Format("ber test %d", level));
        m.berState = kBerRunning;
        status = "Starting BER test";
      }
    }
  }
  pendingStatus_ = status;
  NamedEvent::Open(kOneSecondEvent)->Signal();
}

void SurveyorControl::InterferenceRows(SurveyorMeasurement& m, View& v) {
  const bool minutes = showLongTerm;
  const std::vector<RingEntry>& ring = minutes ? m.minutes : m.tests;
  const int size = minutes ? kMinuteRing : kTestRing;
  int& cursor = minutes ? m.minuteCursor : m.testCursor;
  const int head = minutes ? m.minuteHead : m.testHead;
  // The walk goes from the cursor to the head, at most one ring's length, and leaves the cursor at
  // the head, so each call adds only entries that arrived since the last.
  for (int guard = 0; cursor != head && guard < size; ++guard, cursor = (cursor + 1) % size) {
    const RingEntry& e = ring[static_cast<std::size_t>(cursor)];
    const bool differs = e.pulses != lastPulses || e.csTenths != lastCs;
    // An entry gives a row when blank lines are wanted or its values differ from the previous
    // entry's. With deltas and no previous entry (lastPulses -1), the first entry becomes only the
    // baseline.
    if ((showBlank || differs) && (lastPulses >= 0 || showTotals)) {
      const long t = static_cast<long>(e.time) + clockOffset;
      std::string when;
      // Long-term rows show days and hh:mm. Test rows show m:ss under an hour, else the hour of
      // day: t = 3725 gives "1:02:05".
      if (minutes) when = Format("%ldd %02ld:%02ld", t / 86400, t / 3600 % 24, t / 60 % 60);
      else if (t < 3600) when = Format("%ld:%02ld", t / 60, t % 60);
      else when = Format("%ld:%02ld:%02ld", t / 3600 % 24, t / 60 % 60, t % 60);
      // Without totals, the pulse and CS figures are differences from the previous entry, with a
      // previous value of -1 counted as 0.
      const long pulses = showTotals ? e.pulses : e.pulses - std::max(lastPulses, 0L);
      const long cs = showTotals ? e.csTenths : e.csTenths - std::max(lastCs, 0L);
      std::string over = minutes && showTotals
                             ? Format("%ldd %02ld:%02ld", cs / 10 / 86400, cs / 10 / 3600 % 24, cs / 10 / 60 % 60)
                             : CsDurationText(cs);
      v.rows.push_back({{"", when, Format("%lu", static_cast<unsigned long>(std::max(pulses, 0L))), over}, -1});
    }
    // The baseline advances on every entry, whether or not it was shown.
    lastPulses = e.pulses;
    lastCs = e.csTenths;
  }
  // The percentage is CS time over test time, csTenths * 10 / testDuration: 150 tenths over 60 s
  // gives 25%. A zero duration gives 0.
  v.status = Format("Test at %d dBm (%u secs): %u pulses over %u.%u secs (%d%%)", m.testLevel,
                    static_cast<unsigned>(m.testDuration), static_cast<unsigned>(m.pulses),
                    static_cast<unsigned>(m.csTenths / 10), static_cast<unsigned>(m.csTenths % 10),
                    m.testDuration > 0 ? static_cast<int>(static_cast<long>(m.csTenths) * 10 / m.testDuration) : 0);
  // A running CS test stops the start-up retries in Refresh.
  attempts = 0;
}

void SurveyorControl::ChannelQualityRows(SurveyorMeasurement& m, View& v) {
  const bool cycle = p_.berCycle.load() != kBerCycleOff;
  // During a BER cycle, rows are read again from the step above cycleLevel on every call.
  // Otherwise nextLevel keeps its place between calls, so each call resumes at the first step
  // still without a result.
  if (cycle) nextLevel = cycleLevel + 1;
  nextLevel = std::clamp(nextLevel, 0, kBerSteps - 1);
  // Steps are shown going down while a step's base dBm is nonzero, which after RunAction's zeroing
  // means a result came. Step 0 is never shown, and a row's level is step - 1.
  while (nextLevel > 0 && m.stepValues[static_cast<std::size_t>(nextLevel)][kBaseDbm] != 0) {
    const int step = nextLevel;
    const auto& s = m.stepValues[static_cast<std::size_t>(step)];
    SurveyorRow row{{"", "", "", "", "", ""}, step - 1};
    if (!cycle) {
      row.cells[2] = std::to_string(s[kBaseErrors]);
      row.cells[3] = std::to_string(s[kBaseDbm]);
      row.cells[4] = std::to_string(s[kRemoteErrors]);
      row.cells[5] = std::to_string(s[kRemoteDbm]);
    } else {
      auto errors = [&](int quantity, int value) {
        const BerStat& st = m.stats[static_cast<std::size_t>(quantity)][static_cast<std::size_t>(step)];
        // Means round to nearest. Errors add half the count before dividing, so a sum of 5 over 2
        // gives 3. dBm subtracts it, so a negative sum of -181 over 2 gives -91.
        const int mean = st.count ? (st.sum + st.count / 2) / st.count : 0;
        return Format("%dx%u(%d=%d..%d)", value, static_cast<unsigned>(st.hits), mean, st.minimum, st.maximum);
      };
      auto dbm = [&](int quantity, int value) {
        const BerStat& st = m.stats[static_cast<std::size_t>(quantity)][static_cast<std::size_t>(step)];
        const int mean = st.count ? (st.sum - st.count / 2) / st.count : 0;
        return Format("%d(%d=%d..%d)", value, mean, st.minimum, st.maximum);
      };
      row.cells[2] = errors(0, s[kBaseErrors]);
      row.cells[3] = dbm(2, s[kBaseDbm]);
      row.cells[4] = errors(1, s[kRemoteErrors]);
      row.cells[5] = dbm(3, s[kRemoteDbm]);
    }
    v.rows.push_back(std::move(row));
    v.status = "Running BER test";
    --nextLevel;
  }
  // Reaching step 0 with rows blanks the status with a space, which, unlike "", replaces the text.
  // A timeout or refusal is reported once, since berState goes back to idle and nextLevel to 0.
  if (nextLevel == 0 && !v.rows.empty()) {
    v.status = " ";
  } else if (m.berState == kBerTimedOut || m.berState == kBerRefused) {
    v.status = m.berState == kBerTimedOut ? "BER Test timed out" : "Radio busy: please try again";
    m.berState = kBerIdle;
    nextLevel = 0;
  }
}

SurveyorControl::View SurveyorControl::Refresh(const std::string& threshold) {
  View v;
  SurveyorMeasurement& m = *p_.measurement;
  // The lock is held for the whole refresh, so the worker's parser waits until the view is built.
  std::lock_guard<std::mutex> lock(m.Lock());
  v.caption = Format("Monitor Tavix Surveyor  (%sline)", m.loggedOn ? "On" : "Off");
  if (tab == kRssiFloor) {
    if (!m.counting || m.unitState == 0) {
      v.listCleared = true;
      // The shown columns run from the lowest to the highest nonzero long-term bin; zero bins
      // inside that range still get columns.
      for (int b = 0; b < kRssiBins; ++b) {
        if (m.longTerm[static_cast<std::size_t>(b)] == 0) continue;
        if (v.lowBin < 0) v.lowBin = b;
        v.highBin = b;
      }
      if (v.lowBin >= 0) {
        SurveyorRow count{{"Count"}, -1}, percent{{"Percent"}, -1};
        for (int b = v.lowBin; b <= v.highBin; ++b) {
          const long c = m.longTerm[static_cast<std::size_t>(b)];
          count.cells.push_back(std::to_string(c));
          // Percent with one decimal uses integer arithmetic: 37 of 200 gives 37*100/200 = 18 and
          // 37*1000/200 % 10 = 5, so "18.5".
          percent.cells.push_back(m.sampleTotal ? Format("%ld.%ld", c * 100 / m.sampleTotal, c * 1000 / m.sampleTotal % 10)
                                                : "");
        }
        v.rows = {count, percent};
      }
      // The recommendation is shown only when it is negative.
      if (m.recommended < 0)
        v.status = Format("RSSI from %d samples.  Recommended CS threshold: %d dBm", m.sampleTotal, m.recommended);
    }
    // A unit state below 10 retries the RSSI run. A state of 10 or more, which the parser sets
    // after more than 12 empty samples while counting, resets the unit. Either way the state then
    // returns to 0.
    if (m.counting && m.unitState != 0) {
      if (m.unitState < 10) {
        v.status = "Retrying...";
        m.current.fill(0);
        Queue("rssi");
        if (m.loggedOn) m.unitState = 20;
      } else {
        v.status = "Resetting Tavix Surveyor";
        Queue("reset");
        Queue("reset");
      }
      m.unitState = 0;
    }
  } else if (tab == kInterference) {
    if (!m.csActive) {
      v.status = "CS Monitor not running";
      // The retry counter cycles through 1..16, since 16 % 16 + 1 gives 1. The refresh that
      // reaches 4 resets the unit; the others resend the start command whenever the threshold text
      // still parses.
      if (attempts != 0) {
        attempts = attempts % 16 + 1;
        if (attempts == 4) {
          Queue("reset");
          Queue("reset");
          v.status = "Resetting Tavix Surveyor";
        } else {
          const std::optional<int> level = ParseThreshold(threshold);
          if (level) Queue(Format("cs monitor %d", *level));
          v.status = attempts < 4 ? "Attempting to start CS Monitor" : "Waiting for CS Monitor to start";
        }
      }
    } else {
      InterferenceRows(m, v);
    }
  } else if (tab == kChannelQuality) {
    ChannelQualityRows(m, v);
  }
  // The button's text is shown only when the tab set no status, and it is dropped after one
  // refresh either way.
  if (!pendingStatus_.empty() && v.status.empty()) v.status = pendingStatus_;
  pendingStatus_.clear();
  return v;
}

}  // namespace monitor
