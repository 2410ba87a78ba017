#pragma once
// The radio setup's exchanges, each inside the caller's LinkSession: the
// start-up probe for factory firmware, the read of every setting, and the
// programming of the changed settings in an order the radio accepts.
#include <functional>
#include <string>
#include <vector>

#include "devicelink/link/link_session.h"
#include "unitsetup/radio/radio_editing.h"
#include "unitsetup/radio/radio_settings.h"

namespace radio {

// The progress box of an exchange; either function may be empty.
struct SetupProgress {
  std::function<void(const std::string& caption, const std::string& text, int steps)> start;
  std::function<void()> step;
  void Start(const std::string& caption, const std::string& text, int steps) const {
    if (start) start(caption, text, steps);
  }
  void Step() const {
    if (step) step();
  }
};

// Per reply line.
constexpr uint32_t kLineTimeoutMs = 3500;
constexpr uint32_t kConfirmTimeoutMs = 2500;
// Busy answers taken before the unit counts as gone.
constexpr int kBusyTries = 10;

// "radio down", then "batt": factory firmware does not know it. Ok, or
// what lost the line.
devicelink::LinkResult ProbeFactoryMode(devicelink::LinkSession& link, const RadioKind& kind, bool& factoryMode);

// Reads every setting the radio has into `s` (s.factoryMode as probed; a
// corrupt range reply sets it too). Ok, or what ended the read.
devicelink::LinkResult LoadRadioSettings(devicelink::LinkSession& link, const RadioKind& kind, RadioSettings& s,
                                         const SetupProgress& progress = {});
// Steps the read's progress box counts.
int LoadSteps(const RadioKind& kind, bool factoryMode);

// The thresholds in the order the radio takes them while it keeps
// good > warn > low > fail after every command.
std::vector<Threshold> ThresholdOrder(const Thresholds& current, const Thresholds& wanted);

struct ProgramPlan {
  int steps = 0;
  bool any = false;
  bool disruptive = false;  // network id, frequency or power
};
// The first pass: what would change from what the radio reported.
ProgramPlan PlanProgramming(const RadioKind& kind, const RadioFeatures& f, const RadioSettings& reported,
                            const RadioSettings& wanted);

struct ProgramOutcome {
  devicelink::LinkResult result = devicelink::LinkResult::Ok;
  bool reconnect = false;  // the radio was reset and must be connected again
};
// The second pass: sends each change, updating `current` as the radio
// confirms it, then makes the radio take the settings.
ProgramOutcome ProgramRadioSettings(devicelink::LinkSession& link, const RadioKind& kind, const RadioFeatures& f,
                                    RadioSettings& current, const RadioSettings& wanted,
                                    const SetupProgress& progress = {});

}  // namespace radio
