#pragma once
// How much longer a console program waits for a device's answer than the
// device needs. A real device answers well inside the protocol's waits; a
// simulated one in a test shares a loaded machine with everything else and
// may be scheduled late, so tests stretch the waits through
// CORVANE_TIMEOUT_SCALE. Only waits for an answer are stretched: pauses the
// device itself needs (reset pulses, settling) keep their length.
#include <cstdint>

namespace platform {

constexpr uint32_t kMaxTimeoutScale = 100;

// The factor CORVANE_TIMEOUT_SCALE names: a whole number from 1 to
// kMaxTimeoutScale. Unset, empty or anything else gives 1, the waits as the
// device protocol has them.
uint32_t TimeoutScaleSetting();

}  // namespace platform
