#pragma once
// The radio cycle of the base as it last reported it: one program-wide
// value, written by whoever asks the base ("has cycle") and read by the
// monitors and the route comparison. It sits in the link layer so every
// reader reaches it without the monitor. 0 until the base has reported.
#include <atomic>

namespace devicelink {

std::atomic<int>& NetworkCycle();

// The cycle a base's report stands for: reports below 4 mean the default 8.
constexpr int CycleFromReport(int reported) { return reported < 4 ? 8 : reported; }

}  // namespace devicelink
