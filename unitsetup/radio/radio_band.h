#pragma once
// The default compliance applied to what a radio reported: its band
// narrowed to the scheme's, a frequency outside it moved to the nearest
// edge, its power held to the scheme's maximum.
#include <cstdint>
#include <string>

#include "unitsetup/radio/compliance.h"
#include "unitsetup/radio/radio_settings.h"

namespace radio {

struct BandOutcome {
  std::string warning;    // shown before the dialog ("" none)
  std::string bandText;   // "433.050 - 434.788 MHz" or "(no compliant frequency)"
  std::string frequencyText;
  int powerItems = kPowerSteps;  // entries the power list keeps
  bool frequencyControls = true;
  bool powerList = true;
  bool bandTextShown = true;
};

// Narrows `s` (frequency, band, power, edit frequency) in place.
BandOutcome ApplyBandLimits(RadioSettings& s, const ComplianceSlot& limits);

// "%d.%05d" of a frequency in Hz, the fraction rounded to 10 Hz.
std::string FrequencyText(uint32_t hz);
// (hz + 3125) / 6250 * 6250.
inline uint32_t SnapTo6250(uint32_t hz) { return static_cast<uint32_t>((uint64_t{hz} + 3125) / 6250 * 6250); }
std::string BandText(uint32_t minHz, uint32_t maxHz);

}  // namespace radio
