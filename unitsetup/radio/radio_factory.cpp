/*
 * Starts factory radio tests and polls their output over the caller's LinkSession. StartRadioTest
 * brings the radio down, then sets frequency and power, each checked against the number in its
 * confirmation line, and finally sends the test command and waits for its answer line. Each
 * failure makes it return false. ReadFactoryLine makes one short read for a polling timer.
 */
#include "unitsetup/radio/radio_factory.h"

#include "unitsetup/radio/radio_exchange.h"
#include "unitsetup/radio/radio_replies.h"

namespace radio {

using devicelink::LinkResult;

namespace {

bool ReadTo(devicelink::LinkSession& link, const std::string& label, std::string& line) {
  for (;;) {
    if (link.ReadLine(line, 260, kLineTimeoutMs) != LinkResult::Ok) return false;
    if (line.find(label) != std::string::npos) return true;
  }
}

bool Confirmed(devicelink::LinkSession& link, const std::string& command, const std::string& label,
               long long expected) {
  std::string line;
  if (link.Send(command) != LinkResult::Ok || !ReadTo(link, label, line)) return false;
  // The number right after the label must equal the value sent.
  const auto n = NumberAfter(line, label);
  return n && *n == expected;
}

}  // namespace

bool StartRadioTest(devicelink::LinkSession& link, uint32_t frequency, int power, const std::string& command,
                    const std::string& answer) {
  (void)link.Send("radio down");
  if (!Confirmed(link, "set freq " + std::to_string(frequency), "requency set to", frequency)) return false;
  if (!Confirmed(link, "set dbm limit " + std::to_string(power), "limit set to", power)) return false;
  std::string line;
  return link.Send(command) == LinkResult::Ok && ReadTo(link, answer, line);
}

std::string ReadFactoryLine(devicelink::LinkSession& link) {
  std::string line;
  // A failed or timed-out read gives an empty string, never a partial line.
  return link.ReadLine(line, 30, 200) == LinkResult::Ok ? line : std::string();
}

}  // namespace radio
