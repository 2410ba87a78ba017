#pragma once
// A Kestrum unit's battery report: "batt" answered by one line per unit
// with " C=" and the charge, then "ok".
#include <optional>
#include <string>
#include <vector>

#include "devicelink/link/link_session.h"

namespace unitsetup {

// "Local 87%" or "Remote #3 - 55%" for a charge line; none for any other.
// Numbers past a byte are shown modulo 256, as the unit keeps them.
std::optional<std::string> BatteryChargeText(const std::string& line);

// Sends "batt" and gathers the charge texts in arrival order until "ok".
devicelink::LinkResult ReadBatteryCharges(devicelink::LinkSession& link, std::vector<std::string>& charges);

}  // namespace unitsetup
