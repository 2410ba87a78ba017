#pragma once
// The factory tests of a radio running factory-test firmware, each inside
// the caller's LinkSession.
#include <cstdint>
#include <string>

#include "devicelink/link/link_session.h"

namespace radio {

// "radio down", the frequency and power confirmed, then `command` answered
// by a line holding `answer`. False on any failed send, time-out or a
// confirmation that differs; the caller says nothing.
bool StartRadioTest(devicelink::LinkSession& link, uint32_t frequency, int power, const std::string& command,
                    const std::string& answer);

// The factory timer's read: one line of at most 30 characters within
// 200 ms; "" when none came.
std::string ReadFactoryLine(devicelink::LinkSession& link);

}  // namespace radio
