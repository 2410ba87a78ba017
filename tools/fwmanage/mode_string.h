#pragma once
// Port settings from the short mode text "96,n,8,2" (baud abbreviated to
// its first two digits, parity, data bits, stop bits).
#include <string>

#include "platform/serial_port.h"

namespace fwmanage {

bool ParseModeString(const std::string& text, platform::LineSettings& settings);

}  // namespace fwmanage
