#pragma once
// What the two-wire voltage monitor shows of the poller's measurements: the
// twelve value texts (blank while a minimum or maximum is empty), the error
// labels, the output state's text and the caption, and the output test's
// result box.
#include <string>

#include "monitor/engine/twowire/two_wire_poller.h"

namespace monitor {

struct VoltageTexts {
  std::string voltMin, voltLatest, voltMax;
  std::string currentMin, currentLatest, currentMax, mean, peak;
  std::string returnMin, returnLatest, returnMax;
  std::string trip;
  bool overCurrent = false, vinLow = false, vinFailed = false;
};

// `stats`: the host has "show adcstats" (from "v1.33"); `trip`: trip support.
VoltageTexts MakeVoltageTexts(const TwoWirePollerParams& p, bool stats, bool trip);

// The output state shown: the host's state, 4 when tripped; the text is ""
// for a state the host never defined.
constexpr int kShownTripped = 4;
int ShownOutputState(const TwoWirePollerParams& p);
const char* OutputStateText(int shownState);
// "%s Voltage Monitor %s%s".
std::string VoltageCaption(const std::string& family, int shownState, bool testRunning);
// The result box after the Neg phase.
std::string OutputTestResultText(const TwoWirePollerParams& p);

}  // namespace monitor
