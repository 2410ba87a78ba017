// The two-wire voltage monitor's texts, caption and result box
// (two_wire_voltage_texts.h).
#include "monitor/engine/twowire/two_wire_voltage_texts.h"

#include <cstdio>

#include "monitor/engine/common/format_scaled.h"

namespace monitor {

namespace {

// A minimum at or above kEmptyMinimum is the empty marker and shows blank. A maximum shows blank
// at 0, so a real maximum of zero also shows blank.
std::string Minimum(const MeasuredTriple& t, int decimals) {
  return t.minimum >= kEmptyMinimum ? " " : FormatScaled(t.minimum, decimals);
}
std::string Maximum(int value, int decimals) { return value == 0 ? " " : FormatScaled(value, decimals); }

}  // namespace

// Voltages (input and return) use three decimals, currents none. Mean and peak stay empty unless
// the host has adcstats. With trip support, the mean also carries parenFirst in parentheses, so
// 412 and 3 give "412 (3)".
VoltageTexts MakeVoltageTexts(const TwoWirePollerParams& p, bool stats, bool trip) {
  VoltageTexts t;
  t.voltLatest = FormatScaled(p.vinSns.latest, 3);
  t.voltMin = Minimum(p.vinSns, 3);
  t.voltMax = Maximum(p.vinSns.maximum, 3);
  t.currentLatest = FormatScaled(p.vSnsAvg.latest, 0);
  t.currentMin = Minimum(p.vSnsAvg, 0);
  t.currentMax = Maximum(p.vSnsAvg.maximum, 0);
  if (stats) {
    if (trip) {
      char text[48];
      std::snprintf(text, sizeof text, "%u (%u)", static_cast<unsigned>(p.vSnsFiltered.latest),
                    static_cast<unsigned>(p.parenFirst));
      t.mean = text;
    } else {
      t.mean = FormatScaled(p.vSnsFiltered.latest, 0);
    }
    t.peak = Maximum(p.vSnsPeak.maximum, 0);
  }
  // The trip text is "average/trip", so 120 and 500 give "120/500". It stays blank while the trip
  // current is 0.
  if (trip) {
    char text[48];
    std::snprintf(text, sizeof text, "%u/%u", static_cast<unsigned>(p.averageCurrent),
                  static_cast<unsigned>(p.tripCurrent));
    t.trip = p.tripCurrent == 0 ? " " : text;
  }
  t.returnLatest = FormatScaled(p.vOut.latest, 3);
  t.returnMin = Minimum(p.vOut, 3);
  t.returnMax = Maximum(p.vOut.maximum, 3);
  // Bit 0 of errorBits is over-current, bit 1 is input low and bit 2 is input failed. Any higher
  // bits are not shown.
  t.overCurrent = (p.errorBits & 1) != 0;
  t.vinLow = (p.errorBits & 2) != 0;
  t.vinFailed = (p.errorBits & 4) != 0;
  return t;
}

// The tripped flag overrides whatever state the host last reported, so the caption shows index 4,
// "- TRIPPED!".
int ShownOutputState(const TwoWirePollerParams& p) { return p.tripped ? kShownTripped : p.outputState; }

// kOutputUnknown (-1) and any value above 4 give the empty text.
const char* OutputStateText(int shownState) {
  static const char* const kTexts[] = {"- Normal", "- Off", "- Pos", "- Neg", "- TRIPPED!"};
  return shownState >= 0 && shownState <= kShownTripped ? kTexts[shownState] : "";
}

// With an empty state, the caption drops both the state and " Test", even while the test runs.
// Otherwise it reads, for example, "Two-wire Voltage Monitor - Pos Test".
std::string VoltageCaption(const std::string& family, int shownState, bool testRunning) {
  const std::string state = OutputStateText(shownState);
  if (state.empty()) return family + " Voltage Monitor";
  return family + " Voltage Monitor " + state + (testRunning ? " Test" : "");
}

// Only indices 1 to 3 are reported, and index 0 stays unused. Each average is the eight-sample
// ring sum shifted right by 3. Each "secs" count is the number of test steps, and there is one
// step per two 500 ms cycles.
std::string OutputTestResultText(const TwoWirePollerParams& p) {
  char text[256];
  std::snprintf(text, sizeof text,
                "Output Test currents:\n\nOff = %u mA after %u secs\nPos = %u mA after %u secs\nNeg = %u mA after %u secs",
                static_cast<unsigned>(p.phaseResults[1].average.load()), static_cast<unsigned>(p.phaseResults[1].seconds.load()),
                static_cast<unsigned>(p.phaseResults[2].average.load()), static_cast<unsigned>(p.phaseResults[2].seconds.load()),
                static_cast<unsigned>(p.phaseResults[3].average.load()), static_cast<unsigned>(p.phaseResults[3].seconds.load()));
  return text;
}

}  // namespace monitor
