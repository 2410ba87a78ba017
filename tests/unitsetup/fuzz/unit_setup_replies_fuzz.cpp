// Fuzz target: a two-wire RTU's configuration word lines, a Kestrum unit's
// battery lines and the clock replies of hosts and Kestrum units. Each input
// line goes through every reader; none may read outside the line, and what
// they give stays in range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "unitsetup/system/battery_charge.h"
#include "unitsetup/connect/clock_sync.h"
#include "unitsetup/twowire/rtu_setup_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;

    for (bool rtuX8 : {false, true}) {
      const auto word = unitsetup::ParseOpenCircuitWord(line, rtuX8);
      if (word && *word > 0xFFFF) std::abort();
    }
    if (const auto charge = unitsetup::BatteryChargeText(line)) {
      // "Remote #255 - 255%" is the longest a byte can make.
      if (charge->size() > 18) std::abort();
    }
    unitsetup::UnitClock clock;
    // Every reader sees the line, as a reply may hold a date and a time.
    bool read = unitsetup::ParseHostDateLine(line, clock);
    read = unitsetup::ParseHostTimeLine(line, clock) || read;
    read = unitsetup::ParseKestrumTimeLine(line, clock) || read;
    read = unitsetup::ParseKestrumDateLine(line, clock) || read;
    if (read && (clock.hour > 255 || clock.year > 65535 || clock.year < 0)) std::abort();
    // Whatever a unit says, the comparison and its record stay bounded.
    if (read && unitsetup::ClockDifferenceText(unitsetup::CompareClocks(clock, 1767225600)).size() > 127) std::abort();
  }
  return 0;
}
