// What the surveyor monitor measures (surveyor_measurement.h): the parser,
// the histograms, the minute and test rings, resampling, BER recording and
// statistics. The worker never holds Lock() across a message to the dialog.
#include "monitor/engine/surveyor/surveyor_measurement.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "devicelink/shared/command_ring.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/surveyor/surveyor_worker.h"
#include "platform/clock.h"

namespace monitor {

namespace {

// The longest reply line and the wait in milliseconds passed to each ReadLine in ParseReplies.
constexpr uint32_t kReplyLineMs = 400;
constexpr int kReplyLineSize = 200;

// Whole and first decimal digit of a number at pos: "25.57" -> 25, '5'.
bool TenthsAt(std::string_view line, std::size_t pos, long& whole, int& digit) {
  // The whole part comes from NumberAt and is clamped so whole * 10 stays in int range. The digit
  // is found by skipping spaces, signs and digits to a '.' and taking only the first digit after
  // it, without rounding: "25.57" gives 25 and 5, and "25" gives digit 0.
  const std::optional<long> w = NumberAt(line, pos);
  if (!w) return false;
  whole = std::clamp(*w, -100000L, 100000L);
  digit = 0;
  std::size_t p = pos;
  while (p < line.size() && (line[p] == ' ' || line[p] == '-' || line[p] == '+')) ++p;
  while (p < line.size() && line[p] >= '0' && line[p] <= '9') ++p;
  if (p + 1 < line.size() && line[p] == '.' && line[p + 1] >= '0' && line[p + 1] <= '9') digit = line[p + 1] - '0';
  return true;
}

// Clamps before narrowing to int; every caller passes bounds inside int's range.
int Clamp(long v, long lo, long hi) { return static_cast<int>(std::clamp(v, lo, hi)); }

}  // namespace

SurveyorMeasurement::SurveyorMeasurement() = default;
SurveyorMeasurement::~SurveyorMeasurement() = default;

// Equal heads and tails leave both rings empty, and cursors at the tails make the dialog start
// from the beginning. restart makes the next ResampleToMinutes seed the minute ring afresh.
void SurveyorMeasurement::ResetCsData() {
  csActive = false;
  testLevel = testDuration = pulses = csTenths = 0;
  minuteHead = minuteTail = testHead = testTail = 0;
  previous = RingEntry{};
  nextMinuteMark = 0;
  restart = true;
  testCursor = testTail;
  minuteCursor = minuteTail;
}

void SurveyorMeasurement::LogLine(const std::string& text) {
  // Each line opens the log for appending and closes it again; with no path or a failed open, the
  // line is not logged. The CRLF comes before the local timestamp, so each entry begins on a new
  // line.
  if (logPath.empty()) return;
  std::FILE* f = std::fopen(logPath.c_str(), "a+");
  if (!f) return;
  const std::tm t = platform::LocalTimeNow();
  std::fprintf(f, "\r\n%4d/%02d/%02d %2d:%02d:%02d %s", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
               t.tm_sec, text.c_str());
  std::fclose(f);
}

void SurveyorMeasurement::FreeBerRecording() {
  // clear followed by shrink_to_fit gives back the recording's memory. Setting recordingOn to
  // false stops BerResult and EndBerRow from writing to it.
  rows.clear();
  rows.shrink_to_fit();
  for (auto* v : {&baseErrors, &remoteErrors}) {
    v->clear();
    v->shrink_to_fit();
  }
  for (auto* v : {&baseDbm, &remoteDbm}) {
    v->clear();
    v->shrink_to_fit();
  }
  recordingOn = false;
}

bool SurveyorMeasurement::StartBerRecording() {
  lastBerStart = platform::GetClock().Now();
  FreeBerRecording();
  unanswered = 0;
  currentRow = 0;
  lowestStep = 0;
  highestStep = dbmLimit;
  // Steps run from 0 up to the dBm limit: a limit of 20 gives 21 steps, each holding kBerRows rows
  // in every table.
  const long steps = static_cast<long>(highestStep) - lowestStep + 1;
  // The step tables hold kBerSteps steps; a limit past them has no store.
  if (steps >= 1 && steps <= kBerSteps) {
    try {
      const std::size_t cells = static_cast<std::size_t>(steps) * kBerRows;
      rows.resize(kBerRows);
      baseErrors.resize(cells);
      remoteErrors.resize(cells);
      baseDbm.resize(cells);
      remoteDbm.resize(cells);
      rows[0] = BerRow{};
      recordingStart = lastBerStart;
      recordingOn = true;
    } catch (const std::bad_alloc&) {
      FreeBerRecording();
    }
  }
  // The statistics are cleared whether or not a recording could start; the return value says
  // whether one did.
  for (auto& q : stats) q.fill(BerStat{});
  return recordingOn;
}

void SurveyorMeasurement::EndBerRow() {
  // Once all kBerRows rows are used, recording ends and its memory is freed; rows do not wrap.
  if (!recordingOn) return;
  ++currentRow;
  if (currentRow < kBerRows) rows[static_cast<std::size_t>(currentRow)] = BerRow{};
  else FreeBerRecording();
}

void SurveyorMeasurement::AddStat(int quantity, int step, int value, bool hit) {
  // An out-of-range quantity or step is ignored. The sum takes the raw value, while minimum and
  // maximum see it clamped to the int16 range they are stored in.
  if (quantity < 0 || quantity > 3 || step < 0 || step >= kBerSteps) return;
  BerStat& s = stats[static_cast<std::size_t>(quantity)][static_cast<std::size_t>(step)];
  s.sum += value;
  ++s.count;
  const int16_t v = static_cast<int16_t>(std::clamp(value, -30000, 30000));
  s.minimum = std::min(s.minimum, v);
  s.maximum = std::max(s.maximum, v);
  if (hit) ++s.hits;
}

void SurveyorMeasurement::PushMinute(int time, int cs, int pulseCount) {
  // The ring keeps at most kMinuteRing - 1 entries. When the head meets the tail, the oldest entry
  // is dropped, and a cursor on the slot now counted as free moves to the new oldest entry.
  minutes[static_cast<std::size_t>(minuteHead)] = RingEntry{time, cs, pulseCount};
  minuteHead = (minuteHead + 1) % kMinuteRing;
  if (minuteHead == minuteTail) {
    minuteTail = (minuteTail + 1) % kMinuteRing;
    if (minuteCursor == minuteHead) minuteCursor = minuteTail;
  }
}

void SurveyorMeasurement::ResampleToMinutes() {
  const long total = testDuration;
  if (total <= 0) return;
  // m is the test duration cut down to a whole minute, so 185 s gives 180; minute entries are only
  // placed below it.
  const int m = testDuration / 60 * 60;
  // scaled(x, t) is x * t / total, rounded to nearest.
  auto scaled = [total](long x, long t) { return static_cast<int>((x * t + total / 2) / total); };
  // The first result after a reset seeds one entry a minute before m, by proportion: a total of
  // 185 with 370 CS tenths puts (370*120 + 92)/185 = 240 tenths at 120 s.
  if (restart) {
    restart = false;
    testCursor = minuteCursor = 0;
    if (m > 60) {
      nextMinuteMark = previous.time = m - 60;
      previous.csTenths = scaled(csTenths, previous.time);
      previous.pulses = scaled(pulses, previous.time);
      PushMinute(previous.time, previous.csTenths, previous.pulses);
      nextMinuteMark += 60;
    }
  }
  const long span = total - previous.time;
  // Each further minute moves the previous values toward the new totals by the share part / span
  // of the time since the previous result. span > 0 keeps the division defined when the duration
  // has not advanced.
  while (nextMinuteMark < m && span > 0) {
    const long part = 60 - previous.time % 60;
    previous.csTenths += static_cast<int>(((static_cast<long>(csTenths) - previous.csTenths) * part + span / 2) / span);
    previous.pulses += static_cast<int>(((static_cast<long>(pulses) - previous.pulses) * part + span / 2) / span);
    PushMinute(nextMinuteMark, previous.csTenths, previous.pulses);
    nextMinuteMark += 60;
  }
  // The latest result becomes the starting point for the next call.
  previous = RingEntry{testDuration, csTenths, pulses};
}

void SurveyorMeasurement::BerResult(const std::string& line, SurveyorThreadParams& p) {
  // Every BER line is logged, even one that is then rejected.
  LogLine(line);
  const std::optional<long> level = NumberAfter(line, "BER Test @");
  // Level L is stored at step L + 1, so the level must leave room below kBerSteps. Level 0 marks
  // the test idle.
  if (!level || *level < 0 || *level >= kBerSteps - 1) return;
  const int step = static_cast<int>(*level) + 1;
  if (*level == 0) berState = kBerIdle;
  auto& v = stepValues[static_cast<std::size_t>(step)];
  // Each search starts from the previous match. The four numbers are therefore, in order: base
  // errors after "dBm.", base dBm after the first "errors @", remote errors after "dBm," and
  // remote dBm after the second "errors @". If any is missing, nothing is stored.
  const std::size_t dbmDot = Find(line, "dBm.");
  const std::size_t errors1 = Find(line, "errors @", dbmDot);
  const std::size_t dbmComma = Find(line, "dBm,", errors1);
  const std::size_t errors2 = Find(line, "errors @", dbmComma);
  const std::optional<long> be = dbmDot == kNoPos ? std::nullopt : NumberAt(line, dbmDot + 4);
  const std::optional<long> bd = errors1 == kNoPos ? std::nullopt : NumberAt(line, errors1 + 8);
  const std::optional<long> re = dbmComma == kNoPos ? std::nullopt : NumberAt(line, dbmComma + 4);
  const std::optional<long> rd = errors2 == kNoPos ? std::nullopt : NumberAt(line, errors2 + 8);
  if (!be || !bd || !re || !rd) return;
  // The clamps match the uint16_t and int8_t casts used for the recording tables below.
  v[kBaseErrors] = Clamp(*be, 0, 65535);
  v[kBaseDbm] = Clamp(*bd, -128, 127);
  v[kRemoteErrors] = Clamp(*re, 0, 65535);
  v[kRemoteDbm] = Clamp(*rd, -128, 127);
  if (p.view.load() == 2) redraw = true;
  // Only steps from lowestStep + 1 to highestStep + 1 are recorded, and they go into the current
  // row.
  if (!recordingOn || step < lowestStep + 1 || step > highestStep + 1) return;
  BerRow& row = rows[static_cast<std::size_t>(currentRow)];
  // Step s is bit s - 1 of the row's masks. On each side, an error count at or above
  // kErrorThreshold sets the failure bit, and the row's first such step goes into firstFail. A
  // count below it after a failure sets the recovered bit.
  const uint32_t bit = 1u << (step - 1);
  const int sideErrors[2] = {v[kBaseErrors], v[kRemoteErrors]};
  for (int side = 0; side < 2; ++side) {
    if (sideErrors[side] < kErrorThreshold) {
      if (row.failures[static_cast<std::size_t>(side)]) row.recovered[static_cast<std::size_t>(side)] |= bit;
    } else {
      if (!row.failures[static_cast<std::size_t>(side)]) row.firstFail[static_cast<std::size_t>(side)] = static_cast<uint8_t>(step);
      row.failures[static_cast<std::size_t>(side)] |= bit;
    }
  }
  // The tables are step-major: each step's kBerRows rows lie together, so the index is the step
  // offset * kBerRows + row.
  const std::size_t at = static_cast<std::size_t>(step - lowestStep - 1) * kBerRows + static_cast<std::size_t>(currentRow);
  baseErrors[at] = static_cast<uint16_t>(v[kBaseErrors]);
  remoteErrors[at] = static_cast<uint16_t>(v[kRemoteErrors]);
  baseDbm[at] = static_cast<int8_t>(v[kBaseDbm]);
  remoteDbm[at] = static_cast<int8_t>(v[kRemoteDbm]);
  // hits counts a result only when it is at the row's first failing step on that side.
  AddStat(0, step, v[kBaseErrors], step == row.firstFail[0]);
  AddStat(1, step, v[kRemoteErrors], step == row.firstFail[1]);
  AddStat(2, step, v[kBaseDbm], false);
  AddStat(3, step, v[kRemoteDbm], false);
  // While redraw is set, a row's first step stamps the row's time: seconds since the recording
  // began plus highestStep - step.
  if (redraw) {
    unanswered = 0;
    if (row.redraw == 0) {
      const std::time_t now = platform::GetClock().Now();
      lastBerStart = now;
      row.time = static_cast<int>(now - recordingStart) + (highestStep - step);
    }
    row.redraw |= bit;
  }
}

void SurveyorMeasurement::TestResult(const std::string& line, SurveyorThreadParams& p) {
  const std::optional<long> duration = NumberAfter(line, "Test Duration");
  const std::size_t at = Find(line, "@");
  const std::optional<long> level = at == kNoPos ? std::nullopt : NumberAt(line, at + 1);
  // CS seconds follow "CS Duration", and tenths follow the first '.' after it. The tenths are
  // clamped to one digit, so "12.3" gives 123 and "12.34" gives 129.
  const std::size_t cs = Find(line, "CS Duration");
  const std::optional<long> secs = cs == kNoPos ? std::nullopt : NumberAt(line, cs + 11);
  const std::size_t dot = cs == kNoPos ? kNoPos : Find(line, ".", cs);
  const std::optional<long> tenths = dot == kNoPos ? std::nullopt : NumberAt(line, dot + 1);
  const std::optional<long> pulseCount = NumberAfter(line, "Pulses");
  // The line is ignored, and not logged, unless all five numbers parse and the duration is not
  // negative.
  if (!duration || !level || !secs || !tenths || !pulseCount || *duration < 0) return;
  LogLine(line);
  csActive = true;
  // A week of seconds at most, so the minute arithmetic stays in range.
  testDuration = Clamp(*duration, 0, 100000000);
  testLevel = Clamp(*level, -1000, 1000);
  csTenths = Clamp(*secs * 10 + std::clamp(*tenths, 0L, 9L), 0, 1000000000);
  pulses = Clamp(*pulseCount, 0, 1000000000);
  // The entry is written at the head before ResampleToMinutes, and the head advances after. A full
  // ring drops its oldest entry, as the minute ring does.
  tests[static_cast<std::size_t>(testHead)] = RingEntry{testDuration, csTenths, pulses};
  ResampleToMinutes();
  testHead = (testHead + 1) % kTestRing;
  if (testHead == testTail) {
    testTail = (testTail + 1) % kTestRing;
    if (testCursor == testHead) testCursor = testTail;
  }
  if (p.view.load() == 1) redraw = true;
  // When the duration is not a multiple of 5, countdown is set to 4 minus the remainder, so 62 s
  // gives 2.
  if (testDuration % 5 != 0) p.countdown = 4 - testDuration % 5;
}

void SurveyorMeasurement::ParseLine(const std::string& line, SurveyorThreadParams& p) {
  // Checks run in order, and most return on a match. Echoed "Command:" lines are skipped, except
  // "Bad Argument" ones, which the CS refusal check further down needs.
  if (Has(line, "Command:") && !Has(line, "Bad Argument")) return;
  if (Has(line, "Welcome")) {
    LogLine(line);
    csActive = false;
    loggedOn = false;
    unitState = 1;
    return;
  }
  // The "drift" line marks the unit offline with state 19; the "Drift" line below marks it online
  // with state 20.
  if (Has(line, "drift")) {
    loggedOn = false;
    unitState = 19;
    return;
  }
  if (Has(line, "Drift")) {
    loggedOn = true;
    unitState = 20;
    return;
  }
  // There is no return here, so a "Logged On" line goes on to the checks below.
  if (Has(line, "Logged On")) loggedOn = true;
  if (Has(line, "Frequency:") || Has(line, "Freq:")) {
    LogLine(line);
    // The frequency is the number after the line's first ':'.
    const std::size_t colon = Find(line, ":");
    if (const std::optional<long> f = NumberAt(line, colon + 1)) frequency = *f;
    return;
  }
  if (Has(line, "dBm Limit:")) {
    LogLine(line);
    if (const std::optional<long> limit = NumberAfter(line, "dBm Limit:")) dbmLimit = Clamp(*limit, -1000, 1000);
    if (const std::optional<long> most = NumberAfter(line, "Max:")) maximum = Clamp(*most, -1000, 1000);
    return;
  }
  if (Has(line, "ESN")) {
    LogLine(line);
    return;
  }
  // The number starts right after "ITemp:", or 12 characters after "Temperature:".
  const std::size_t temp = Has(line, "ITemp:") ? Find(line, "ITemp:") + 6 : Find(line, "Temperature:");
  if (temp != kNoPos) {
    const std::size_t from = Has(line, "ITemp:") ? temp : temp + 12;
    long whole;
    int digit;
    if (TenthsAt(line, from, whole, digit)) {
      // Tenths keep the sign of the whole part: 25.5 gives 255, and -3.5 gives -35.
      temperature = static_cast<int>(whole * 10 + (whole < 0 ? -digit : digit));
      temperatureText = Format("%ld.%c", whole, static_cast<char>('0' + digit));
      redraw = true;
    }
    // The logged-on state comes from the number after the second '(' that follows a '[' and then a
    // '{'; a value greater than 0 means on.
    std::size_t q = Find(line, "[", from);
    q = q == kNoPos ? q : Find(line, "{", q);
    q = q == kNoPos ? q : Find(line, "(", q);
    q = q == kNoPos ? q : Find(line, "(", q + 1);
    if (q != kNoPos)
      if (const std::optional<long> n = NumberAt(line, q + 1)) loggedOn = *n > 0;
    return;
  }
  // The voltage follows "Vbatt =", or the ':' after "Battery".
  const std::size_t vb = Has(line, "Vbatt =") ? Find(line, "Vbatt =") + 7 : (Has(line, "Battery") ? Find(line, ":", Find(line, "Battery")) : kNoPos);
  if (vb != kNoPos) {
    const std::size_t from = Has(line, "Vbatt =") ? vb : vb + 1;
    const std::optional<long> volts = NumberAt(line, from);
    if (volts) {
      int milli = 0;
      // Up to three digits after the first '.' are read as millivolts and padded: "12.5" gives
      // 12*1000 + 500 = 12500, shown as "12.500".
      const std::size_t dot = Find(line, ".", from);
      if (dot != kNoPos) {
        int n = 0;
        for (std::size_t i = dot + 1; i < line.size() && n < 3 && line[i] >= '0' && line[i] <= '9'; ++i, ++n)
          milli = milli * 10 + (line[i] - '0');
        for (; n < 3; ++n) milli *= 10;
      }
      battery = Clamp(*volts, 0, 1000000) * 1000 + milli;
      batteryText = Format("%d.%03d", battery / 1000, battery % 1000);
      redraw = true;
    }
    return;
  }
  if (Has(line, "RSSI:")) {
    const std::optional<long> v = NumberAfter(line, "RSSI:");
    if (!v) return;
    // A zero reading ends a sample and clears the current histogram. While counting, sampleTotal
    // counts these samples, and more than 12 sets unit state 10, which makes Refresh reset the
    // unit.
    if (*v == 0) {
      current.fill(0);
      if (unitState == 0) unitState = 1;
      if (counting && ++sampleTotal > 12) unitState = 10;
      redraw = true;
    } else if (*v >= -144) {
      // -144 is bin 0; the table ends at bin 255.
      const long bin = (*v + 144) / 3;
      if (bin >= 0 && bin < kRssiBins) ++current[static_cast<std::size_t>(bin)];
    }
    return;
  }
  if (Has(line, "Recommended CS threshold:")) {
    LogLine(line);
    // The finished run's histogram is added to the long-term one, and sampleTotal becomes the
    // number of readings it held. Setting counting to false ends the run.
    sampleTotal = 0;
    counting = false;
    if (const std::optional<long> r = NumberAfter(line, "Recommended CS threshold:")) recommended = Clamp(*r, -1000, 1000);
    for (std::size_t i = 0; i < current.size(); ++i) {
      longTerm[i] += current[i];
      sampleTotal += current[i];
      current[i] = 0;
    }
    if (p.view.load() == 0) redraw = true;
    return;
  }
  if (Has(line, "BER Test @")) {
    BerResult(line, p);
    return;
  }
  // There is no return here: EndBerRow closes the recording row, and then the checks go on.
  if (Has(line, "BER Test Ended")) EndBerRow();
  if (Has(line, "Test Duration")) {
    TestResult(line, p);
    return;
  }
  if (Has(line, "CS Active,") || Has(line, "CS Monitor first")) {
    // The unit reports CS monitoring as already on, so it is marked active and "cs monitor" is
    // queued without a level.
    csActive = true;
    (void)devicelink::CommsQueueCommand("cs monitor");
    return;
  }
  if (Has(line, "CS Level too high") || Has(line, "CS Disabled") || Has(line, "Bad Argument for Command: cs monitor") ||
      Has(line, "Radio is in use")) {
    // A refusal stops CS. A BER test still running becomes refused, which ChannelQualityRows
    // reports once.
    csActive = false;
    if (p.view.load() == 1) redraw = true;
    if (berState == kBerRunning) {
      berState = kBerRefused;
      if (p.view.load() == 2) redraw = true;
    }
    return;
  }
  if (Has(line, "BER Test Timed Out")) {
    LogLine(line);
    berState = kBerTimedOut;
    if (p.view.load() == 2) redraw = true;
  }
}

void SurveyorMeasurement::ParseReplies(ListingSource& lines, SurveyorThreadParams& p) {
  std::string line;
  for (;;) {
    const devicelink::LinkResult r = lines.ReadLine(line, kReplyLineSize, kReplyLineMs);
    // The lock is taken only after ReadLine returns, so the wait of up to kReplyLineMs never holds
    // it, and each line is parsed under it. The first result other than Ok ends the loop, with its
    // code in readStatus.
    std::lock_guard<std::mutex> lock(mutex_);
    if (r != devicelink::LinkResult::Ok) {
      readStatus = static_cast<int>(r);
      return;
    }
    ParseLine(line, p);
  }
}

}  // namespace monitor
