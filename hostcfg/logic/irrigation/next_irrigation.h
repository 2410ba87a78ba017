#pragma once
// When a sequence next runs, seen from a moment counted in seconds from
// 2000 (platform/calendar.h), and the editor's text for the time left.
#include <cstdint>
#include <optional>
#include <string>

#include "hostcfg/logic/irrigation/sequence_record.h"

namespace hostcfg {

// The season is searched a year at a time. Every valid sequence runs within
// one 28-year cycle of the calendar (a one-day season may wait 11 years for
// its weekday), so the search gives up after that: none.
constexpr int kSearchYears = 28;

// The first start moment later than `now`; none when there is none within
// the search. The sequence is taken to be valid (sequence_editor.h).
std::optional<uint32_t> NextIrrigation(const SequenceBlock& block, uint32_t now);

// " 0 days 5 hours and 1 min": days, hours and minutes of a difference.
std::string TimeLeftText(uint32_t seconds);

// The editor's text: "Invalid sequence" for an invalid sequence or one
// that never runs, else the time left.
std::string NextIrrigationText(const SequenceBlock& block, bool valid, uint32_t now);

}  // namespace hostcfg
