#pragma once
// A two-wire host's line settings ("Advanced ... Settings"): the fields
// with their ranges and defaults, the banner scan of "show cfg", the read,
// the checks of the typed fields and the write list by firmware.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/link/link_session.h"

namespace hostcfg {

struct TwoWireSettings {
  int cycle = 128;      // Maximum RTU ID
  int slots = 64;       // Comm Slots
  int width = 82;       // Comm Bit Width
  int awolMax = 2;      // Clear Inputs after RTUs absent for (minutes)
  int stagger = 0;      // 0 or 1
  int staggerRate = 10; // seconds
  int tripCurrent = 400;  // mA
  int tripPeriod = 120;   // seconds
  bool operator==(const TwoWireSettings&) const = default;
};

// What the host's firmware carries.
struct TwoWireGates {
  bool awol = false;     // 1.28
  bool stagger = false;  // 1.39
  bool cycle = false;    // 1.46
  bool trip = false;     // 1.47
};
TwoWireGates TwoWireGatesFor(const std::string& version);

// The version text of a banner line "<product> 2 Wire Host <version>" (the
// product word and "Wire" compared without regard to case); none for any
// other line.
std::optional<std::string> TwoWireBannerVersion(const std::string& line);

// The read. `version` takes the banner's version text. False on a failed
// send, a time-out, a missing "ok" or a "trip=" line without "period=";
// `read` keeps the defaults for what was not read.
bool ReadTwoWireSettings(devicelink::LinkSession& link, TwoWireSettings& read, std::string& version);

// Typed fields in dialog order: cycle, slots, width, awol, stagger rate,
// trip current, trip period. Index of the first field out of its range (or
// not a number), with its range; none when all pass.
struct TwoWireFieldError {
  int field = 0;
  int low = 0, high = 0;
};
std::optional<TwoWireFieldError> CheckTwoWireFields(const std::array<std::string, 7>& fields, bool stagger,
                                                    TwoWireSettings& edited);

// Every command the host's firmware takes, changed or not, in order.
std::vector<std::string> TwoWireWriteCommands(const TwoWireSettings& s, const TwoWireGates& gates);
// Sends them, each answered "ok" within 2500 ms; stops at the first
// failure. The number sent successfully.
std::size_t WriteTwoWireSettings(devicelink::LinkSession& link, const std::vector<std::string>& commands);

}  // namespace hostcfg
