/*
 * Formats frequencies and bands, and applies a compliance slot to a radio's reported settings. It
 * narrows them in place and returns the warning, the texts and which controls to show.
 */
#include "unitsetup/radio/radio_band.h"

#include <cstdio>

namespace radio {

std::string FrequencyText(uint32_t hz) {
  char text[32];
  // The fraction is rounded to 10 Hz and printed as five digits: 433050004 Hz gives 433.05000.
  std::snprintf(text, sizeof text, "%u.%05u", hz / 1000000, ((hz + 5) / 10) % 100000);
  return text;
}

std::string BandText(uint32_t minHz, uint32_t maxHz) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f - %.3f MHz", minHz / 1e6, maxHz / 1e6);
  return text;
}

BandOutcome ApplyBandLimits(RadioSettings& s, const ComplianceSlot& limits) {
  BandOutcome out;
  const std::string& name = limits.schemeName;
  // Disallowed when the radio's band and the scheme's band do not overlap at all.
  s.disallowed = limits.freqMax < s.rangeMin || s.rangeMax < limits.freqMin;
  char text[512];
  if (s.disallowed) {
    std::snprintf(text, sizeof text,
                  "DISALLOWED ON RADIO NETWORK\n\nThis radio has internal compliance settings\nthat prevent it "
                  "operating in the frequency range\nrequired by the %s compliance\nwhich has been chosen in "
                  "Corvane!",
                  name.c_str());
    out.warning = text;
    out.bandText = "(no compliant frequency)";
  } else {
    // Band edges move inward to 12.5 kHz steps: a scheme minimum of 433060000 rounds up to
    // 433062500, and a maximum of 434790000 rounds down to 434787500.
    if (s.rangeMin < limits.freqMin) s.rangeMin = (limits.freqMin + 12499) / 12500 * 12500;
    if (limits.freqMax < s.rangeMax) s.rangeMax = limits.freqMax / 12500 * 12500;
    uint32_t target = 0;
    if (s.frequency < s.rangeMin) target = s.rangeMin;
    if (s.frequency > s.rangeMax) target = s.rangeMax;
    // A target of 0 means the frequency already lies inside the narrowed band. Only a radio with a
    // settable frequency is actually moved.
    if (target != 0) {
      std::snprintf(text, sizeof text,
                    s.freqSettable ? "WARNING\n\nThis radio has been operating at %.4f MHz\nbut will be moved to "
                                     "%.4f MHz to comply\nwith the %s compliance set in Corvane!"
                                   : "WARNING\n\nThis radio is operating at %.4f MHz but it\nshould be moved (eg. "
                                     "to %.4f MHz) to comply\nwith the %s compliance set in Corvane!",
                    s.frequency / 1e6, target / 1e6, name.c_str());
      out.warning = text;
      if (s.freqSettable) s.frequency = target;
    }
    out.bandText = BandText(s.rangeMin, s.rangeMax);
  }
  // maxPower is a table step, so the list keeps maxPower + 1 entries, held to 0 to 28; a maxPower
  // of -1 leaves the list empty.
  out.powerItems = limits.maxPower + 1;
  if (out.powerItems < 0) out.powerItems = 0;
  if (out.powerItems > kPowerSteps) out.powerItems = kPowerSteps;
  // A missing or too-high power drops to the scheme's maximum step.
  if (s.powerDbm < 0 || s.powerDbm > limits.maxPower) s.powerDbm = limits.maxPower;
  s.editFrequency = SnapTo6250(s.frequency);
  out.frequencyText = FrequencyText(s.editFrequency);
  // A net id outside 1 to 3 resets to 1.
  if (s.netId < 1 || s.netId > 3) s.netId = 1;
  out.bandTextShown = s.freqSettable;
  out.powerList = s.freqSettable;
  out.frequencyControls = s.freqSettable && !s.disallowed;
  return out;
}

}  // namespace radio
