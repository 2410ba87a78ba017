/*
 * Reads and programs a surveyor unit's frequency and power over the caller's LinkSession.
 * LoadSurveyorSettings gets the unit's range from its reply to "set freq 500000000", then sends
 * "get freq" and "get dbm limit". It narrows what it reads to the given ComplianceSlot and fills
 * SurveyorSettings. ProgramSurveyor compares the wanted values with those read and sends only on a
 * change. Any link failure comes back to the caller as the link's own result.
 */
#include "unitsetup/radio/surveyor_exchange.h"

#include "unitsetup/radio/radio_band.h"
#include "unitsetup/radio/radio_replies.h"

namespace radio {

using devicelink::LinkResult;
using devicelink::LinkSession;

namespace {

constexpr int kLineSize = 128;

// Reads lines until one contains the label, passing over echoes and other output; the first failed
// ReadLine, such as a time-out on one line, ends the wait with that result.
LinkResult ReadTo(LinkSession& link, const std::string& label, std::string& line) {
  for (;;) {
    const LinkResult r = link.ReadLine(line, kLineSize, kLineTimeoutMs);
    if (r != LinkResult::Ok) return r;
    if (line.find(label) != std::string::npos) return LinkResult::Ok;
  }
}

}  // namespace

LinkResult LoadSurveyorSettings(LinkSession& link, const ComplianceSlot& limits, SurveyorSettings& s,
                                const SetupProgress& progress) {
  progress.Start("Loading", "Loading radio info", 2);
  (void)link.Send("debug 0");
  (void)link.EnterTerminal();
  // The reply to this command is scanned for "range ("; a unit answering "!Unknown" cannot set its
  // frequency and is given the range 400025000 - 499975000 Hz.
  LinkResult r = link.Send("set freq 500000000");
  if (r != LinkResult::Ok) return r;
  s.freqSettable = true;
  std::string line;
  for (;;) {
    if ((r = link.ReadLine(line, kLineSize, kLineTimeoutMs)) != LinkResult::Ok) return r;
    if (line.find("!Unknown") != std::string::npos) {
      s.freqSettable = false;
      line = "range (400025000 - 499975000";
    }
    if (line.find("range (") != std::string::npos) break;
  }
  const auto range = ReadRange(line);
  if (!range) return LinkResult::Lost;
  // The unit's range is narrowed to the compliance band: a unit range of 400025000-499975000
  // inside a band of 402000000-470000000 gives 402000000-470000000.
  s.rangeMin = range->min < limits.freqMin ? limits.freqMin : range->min;
  s.rangeMax = range->max > limits.freqMax ? limits.freqMax : range->max;
  s.bandText = BandText(s.rangeMin, s.rangeMax);
  // maxPower + 1 list entries, held within 0..kPowerSteps.
  s.powerItems = limits.maxPower + 1 < 0 ? 0 : (limits.maxPower + 1 > kPowerSteps ? kPowerSteps : limits.maxPower + 1);
  progress.Step();

  if ((r = link.Send("get freq")) != LinkResult::Ok) return r;
  progress.Step();
  if ((r = ReadTo(link, "Frequency:", line)) != LinkResult::Ok) return r;
  const auto f = NumberAfter(line, "Frequency:");
  // The value must fit a uint32_t; anything else is reported as a lost link.
  if (!f || *f < 0 || *f > 0xFFFFFFFFLL) return LinkResult::Lost;
  s.frequencyRead = static_cast<uint32_t>(*f);
  s.frequency = SnapTo6250(s.frequencyRead);
  // Offset is true when the snapped frequency is an odd multiple of 6250 Hz: 434756250 / 6250 =
  // 69561, which is odd.
  s.offset = (s.frequency / 6250) % 2 == 1;
  s.frequencyText = FrequencyText(s.frequency);
  progress.Step();

  if ((r = link.Send("get dbm limit")) != LinkResult::Ok) return r;
  if ((r = ReadTo(link, "dBm Limit:", line)) != LinkResult::Ok) return r;
  const auto power = NumberAfter(line, "dBm Limit:");
  if (!power) return LinkResult::Lost;
  // A power outside 0 to the compliance's maxPower reads as 7.
  s.power = *power < 0 || *power > limits.maxPower ? 7 : static_cast<int>(*power);
  const auto max = NumberAfter(line, "Max:");
  // A reply without "Max:" takes the power as the maximum, and the maximum is never left below the
  // power.
  s.maxPower = max ? static_cast<int>(*max) : s.power;
  if (s.maxPower < s.power) s.maxPower = s.power;
  return LinkResult::Ok;
}

bool SurveyorChanged(const SurveyorSettings& read, uint32_t frequency, int power) {
  return frequency != read.frequency || power != read.power;
}

LinkResult ProgramSurveyor(LinkSession& link, const ComplianceSlot& limits, const SurveyorSettings& read,
                           uint32_t frequency, int power, const SetupProgress& progress) {
  // With nothing changed, nothing is sent and Ok is returned.
  if (!SurveyorChanged(read, frequency, power)) return LinkResult::Ok;
  // Whatever the controls hold, nothing outside the band or the power
  // limit goes to the unit.
  if (power < 0 || power > limits.maxPower || frequency < read.rangeMin || frequency > read.rangeMax)
    return LinkResult::Refused;
  // Six steps, one after each command and each confirmation up to the first "reset".
  progress.Start("Updating", "Updating radio info", 6);
  const std::string p = std::to_string(power), f = std::to_string(frequency);
  LinkResult r;
  if ((r = link.Send("set dbm limit " + p)) != LinkResult::Ok) return r;
  progress.Step();
  // The awaited text ends with a space after the number, so a longer number beginning with the
  // same digits is a different text.
  if ((r = link.WaitFor("set to " + p + " ", nullptr, kConfirmTimeoutMs)) != LinkResult::Ok) return r;
  progress.Step();
  if ((r = link.Send("set freq " + f)) != LinkResult::Ok) return r;
  progress.Step();
  if ((r = link.WaitFor("set to " + f + " ", nullptr, kConfirmTimeoutMs)) != LinkResult::Ok) return r;
  progress.Step();
  if ((r = link.Send("reset")) != LinkResult::Ok) return r;
  progress.Step();
  if ((r = link.WaitFor("'reset'", nullptr, kConfirmTimeoutMs)) != LinkResult::Ok) return r;
  progress.Step();
  // The rest of the answer line and the prompt would stand in the way of
  // the second command's echo.
  link.Pause(50);
  (void)link.Flush();
  // The second "reset" is sent without waiting for a confirmation, and its send result is
  // returned.
  return link.Send("reset");
}

}  // namespace radio
