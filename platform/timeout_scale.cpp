/*
 * Parses CORVANE_TIMEOUT_SCALE as plain decimal digits. Any other character, a value above
 * kMaxTimeoutScale, or 0 gives 1.
 */
#include "platform/timeout_scale.h"

#include <cstdlib>

namespace platform {

uint32_t TimeoutScaleSetting() {
  const char* value = std::getenv("CORVANE_TIMEOUT_SCALE");
  if (value == nullptr || *value == '\0') return 1;
  uint32_t scale = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 1;
    scale = scale * 10 + static_cast<uint32_t>(*p - '0');
    // The check runs after each digit, so a long string of digits returns before scale can
    // overflow.
    if (scale > kMaxTimeoutScale) return 1;
  }
  return scale == 0 ? 1 : scale;
}

}  // namespace platform
