#pragma once
// Setting a unit's clock from the PC's: reading a host's or a Kestrum
// unit's date and time, comparing them with the PC's (as standard time while
// daylight saving is on, as the units keep no summer time), and the
// commands that set them.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "devicelink/link/link_session.h"

namespace unitsetup {

struct UnitClock {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

// The replies, one line each; false when the line is another.
bool ParseHostDateLine(const std::string& line, UnitClock& clock);  // "Date=2026/12/13" form
bool ParseHostTimeLine(const std::string& line, UnitClock& clock);  // "Time=10:20:30" form
bool ParseKestrumTimeLine(const std::string& line, UnitClock& clock);
bool ParseKestrumDateLine(const std::string& line, UnitClock& clock);

// "show date", then "show time" with the PC's time taken as it is asked,
// then "show date" again, repeating the time while the day changed
// between the two dates.
devicelink::LinkResult ReadHostClock(devicelink::LinkSession& link, UnitClock& clock, std::time_t& pcTime);
// The time and date lines a Kestrum unit sends after its version.
devicelink::LinkResult ReadKestrumClock(devicelink::LinkSession& link, UnitClock& clock);

struct ClockComparison {
  std::tm pc{};                 // the PC's local time, an hour back in summer time
  bool asStandardTime = false;  // the PC is on daylight-saving time
  double difference = 0;        // unit minus PC, in seconds
};
ClockComparison CompareClocks(const UnitClock& unit, std::time_t pcTime);

// The debug log's record of a comparison.
std::string ClockDifferenceText(const ClockComparison& comparison);

// A host within two minutes of the PC is left as it is.
inline bool ClockCloseEnough(double difference) { return difference >= -120 && difference <= 120; }

// The commands that set the unit's clock to `pc` (already standard time):
// time at second 0, date, then time with the seconds. versionCode is the
// unit's three-part version as one number (3.29.22 is 0x031D16).
std::vector<std::string> ClockSetCommands(bool kestrum, const std::string& version, uint32_t versionCode,
                                          const std::tm& pc);

// The PC's local time now, an hour back while daylight saving is on.
std::tm PcStandardTimeNow();

}  // namespace unitsetup
