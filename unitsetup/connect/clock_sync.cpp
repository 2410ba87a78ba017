// A unit's clock against the PC's: the clock replies, the comparison as
// standard time and the set commands (clock_sync.h).
#include "unitsetup/connect/clock_sync.h"

#include <cstdio>

#include "devicelink/link/reply_scanner.h"
#include "devicelink/unit/unit_version.h"
#include "platform/clock.h"

namespace unitsetup {

namespace {

using devicelink::LinkResult;

// Each reply line is read into a buffer of this size and must arrive within kLineTimeoutMs; the
// first read that fails ends ReadUntil.
constexpr int kLineSize = 128;
constexpr uint32_t kLineTimeoutMs = 3500;
// A unit from version 3.29.22 takes a last time command at second 1 when the PC's seconds are 0;
// an older unit gets no third command then.
constexpr uint32_t kSecondsKeptFrom = 0x031D16;  // 3.29.22

// Index 0 is "Time" and index 1 is "Date": the date parser passes 1 and the time parser passes 0.
const devicelink::ReplyKeywordTable& HostKeywords() {
  static const devicelink::ReplyKeywordTable k{"Time", "Date"};
  return k;
}
// The time parser passes indexes 0 and 1 ("time", "="); the date parser passes 2 and 1 ("date",
// "=").
const devicelink::ReplyKeywordTable& KestrumKeywords() {
  static const devicelink::ReplyKeywordTable k{"time", "=", "date"};
  return k;
}

// Every line that does not parse is skipped, so the loop ends only on a parse or on a failed read
// such as a timeout. That failure is returned with `clock` holding whatever earlier parses set.
LinkResult ReadUntil(devicelink::LinkSession& link, UnitClock& clock,
                     bool (*parse)(const std::string&, UnitClock&)) {
  std::string line;
  for (;;) {
    if (const LinkResult r = link.ReadLine(line, kLineSize, kLineTimeoutMs); r != LinkResult::Ok) return r;
    if (parse(line, clock)) return LinkResult::Ok;
  }
}

LinkResult AskUntil(devicelink::LinkSession& link, const char* command, UnitClock& clock,
                    bool (*parse)(const std::string&, UnitClock&)) {
  if (const LinkResult r = link.Send(command); r != LinkResult::Ok) return r;
  return ReadUntil(link, clock, parse);
}

// At least two digits, as "%02d".
std::string Two(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

// Only a line the scanner reads fully sets the clock; any other line leaves it untouched and gives
// false, so ReadUntil reads on.
bool ParseHostDateLine(const std::string& line, UnitClock& clock) {
  uint16_t y = 0, m = 0, d = 0;
  if (devicelink::ScanReply(line, "=kwww", &HostKeywords(), {1, &y, &m, &d}) != 0) return false;
  clock.year = y, clock.month = m, clock.day = d;
  return true;
}

bool ParseHostTimeLine(const std::string& line, UnitClock& clock) {
  uint8_t h = 0, m = 0, s = 0;
  if (devicelink::ScanReply(line, "=kbbb", &HostKeywords(), {0, &h, &m, &s}) != 0) return false;
  clock.hour = h, clock.minute = m, clock.second = s;
  return true;
}

bool ParseKestrumTimeLine(const std::string& line, UnitClock& clock) {
  uint8_t h = 0, m = 0, s = 0;
  if (devicelink::ScanReply(line, "kkbbb", &KestrumKeywords(), {0, 1, &h, &m, &s}) != 0) return false;
  clock.hour = h, clock.minute = m, clock.second = s;
  return true;
}

bool ParseKestrumDateLine(const std::string& line, UnitClock& clock) {
  uint16_t d = 0, m = 0, y = 0;
  // A Kestrum date line gives day, then month, then year, the reverse of the host's order.
  if (devicelink::ScanReply(line, "kkwww", &KestrumKeywords(), {2, 1, &d, &m, &y}) != 0) return false;
  clock.day = d, clock.month = m, clock.year = y;
  return true;
}

LinkResult ReadHostClock(devicelink::LinkSession& link, UnitClock& clock, std::time_t& pcTime) {
  // This first date only seeds dayBefore; the date read inside the loop decides whether the time
  // belongs to it.
  if (const LinkResult r = AskUntil(link, "show date", clock, ParseHostDateLine); r != LinkResult::Ok) return r;
  for (;;) {
    const int dayBefore = clock.day;
    if (const LinkResult r = link.Send("show time"); r != LinkResult::Ok) return r;
    // The PC's time is taken right after the command goes out, so it pairs with the unit's time
    // answer rather than with the later date read.
    pcTime = platform::GetClock().Now();
    if (const LinkResult r = ReadUntil(link, clock, ParseHostTimeLine); r != LinkResult::Ok) return r;
    if (const LinkResult r = AskUntil(link, "show date", clock, ParseHostDateLine); r != LinkResult::Ok) return r;
    // Example: the first date says day 31, the time is 23:59:59 and the second date says day 1.
    // The days differ, so the time is asked again, with dayBefore now 1.
    if (clock.day == dayBefore) return LinkResult::Ok;
  }
}

LinkResult ReadKestrumClock(devicelink::LinkSession& link, UnitClock& clock) {
  if (const LinkResult r = ReadUntil(link, clock, ParseKestrumTimeLine); r != LinkResult::Ok) return r;
  return ReadUntil(link, clock, ParseKestrumDateLine);
}

ClockComparison CompareClocks(const UnitClock& unit, std::time_t pcTime) {
  ClockComparison c;
  const std::tm now = platform::LocalTime(pcTime);
  // While the PC is on daylight saving, the PC time is moved back an hour and mktime reads the
  // unit's fields with the same DST flag, so both sides are compared as standard time.
  c.asStandardTime = now.tm_isdst > 0;
  std::tm unitTm{};
  unitTm.tm_year = unit.year - 1900;
  unitTm.tm_mon = unit.month - 1;
  unitTm.tm_mday = unit.day;
  unitTm.tm_hour = unit.hour;
  unitTm.tm_min = unit.minute;
  unitTm.tm_sec = unit.second;
  unitTm.tm_isdst = now.tm_isdst > 0 ? 1 : 0;
  const std::time_t unitTime = std::mktime(&unitTm);
  const std::time_t pcShown = c.asStandardTime ? pcTime - 3600 : pcTime;
  c.pc = platform::LocalTime(pcShown);
  // Example: a PC at 14:00:00 in summer is shown as 13:00:00; a unit reading 13:00:30 then gives a
  // difference of +30 seconds.
  c.difference = std::difftime(unitTime, pcShown);
  return c;
}

std::string ClockDifferenceText(const ClockComparison& c) {
  char text[128];
  // %6.0f prints the difference in whole seconds, right-aligned in six characters.
  std::snprintf(text, sizeof text, "\r\nPC date=%04u-%02u-%02u\r\nPC time=%u:%02u:%02u\r\nDiff=%6.0f\r\n",
                static_cast<unsigned>(c.pc.tm_year + 1900), static_cast<unsigned>(c.pc.tm_mon + 1),
                static_cast<unsigned>(c.pc.tm_mday), static_cast<unsigned>(c.pc.tm_hour),
                static_cast<unsigned>(c.pc.tm_min), static_cast<unsigned>(c.pc.tm_sec), c.difference);
  return text;
}

std::vector<std::string> ClockSetCommands(bool kestrum, const std::string& version, uint32_t versionCode,
                                          const std::tm& pc) {
  // A host unit below 1.85 takes only hours and minutes; a Kestrum unit always takes seconds.
  const bool withSeconds = kestrum || devicelink::VersionAtLeast(version, "1.85");
  auto time = [&](int seconds) {
    if (kestrum) return "set time " + Two(pc.tm_hour) + ":" + Two(pc.tm_min) + ":" + Two(seconds);
    const std::string hourMinute = std::to_string(pc.tm_hour) + ":" + Two(pc.tm_min);
    return withSeconds ? "time = " + hourMinute + ":" + Two(seconds) : "time = " + hourMinute;
  };
  std::vector<std::string> commands{time(0)};
  const int year = pc.tm_year + 1900;
  // Kestrum takes zero-padded two-digit day, month and year (year minus 2000) joined by "/"; a
  // host takes unpadded day and month and the full year, joined by ":".
  commands.push_back(kestrum ? "set date " + Two(pc.tm_mday) + "/" + Two(pc.tm_mon + 1) + "/" + Two(year - 2000)
                             : "date = " + std::to_string(pc.tm_mday) + ":" + std::to_string(pc.tm_mon + 1) + ":" +
                                   Two(year));
  // Without seconds, the first time command and the date are the only commands.
  if (!withSeconds) return commands;
  // Example: a PC at 9:05:42 with a host of 1.85 or later gives "time = 9:05:00", then the date
  // command, then "time = 9:05:42".
  int seconds = pc.tm_sec;
  if (seconds == 0) {
    // The first command set second 0 already; from 3.29.22 the last one
    // carries second 1 instead of being left out.
    if (versionCode < kSecondsKeptFrom) return commands;
    seconds = 1;
  }
  commands.push_back(time(seconds));
  return commands;
}

std::tm PcStandardTimeNow() {
  const std::time_t now = platform::GetClock().Now();
  const std::tm local = platform::LocalTime(now);
  // This is the same hour shift as CompareClocks: an hour earlier while DST is on, otherwise local
  // time unchanged.
  return local.tm_isdst > 0 ? platform::LocalTime(now - 3600) : local;
}

}  // namespace unitsetup
