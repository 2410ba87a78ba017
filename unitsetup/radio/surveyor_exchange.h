#pragma once
// A surveyor unit's frequency and power, read and programmed within the
// default compliance, each exchange inside the caller's LinkSession.
#include <cstdint>
#include <string>

#include "devicelink/link/link_session.h"
#include "unitsetup/radio/compliance.h"
#include "unitsetup/radio/radio_exchange.h"

namespace radio {

struct SurveyorSettings {
  uint32_t rangeMin = 402000000;  // Hz, within the compliance band
  uint32_t rangeMax = 470000000;
  bool freqSettable = true;
  uint32_t frequency = 402000000;  // rounded to 6250 Hz
  uint32_t frequencyRead = 0;      // 0 until read
  bool offset = false;
  int power = 13;                  // dBm setting
  int maxPower = 27;               // the unit's own
  int powerItems = kPowerSteps;    // list entries within the compliance
  std::string bandText = "402.000 - 470.000 MHz";
  std::string frequencyText = "402.000";
};

// "set freq 500000000" for the range, "get freq", "get dbm limit".
devicelink::LinkResult LoadSurveyorSettings(devicelink::LinkSession& link, const ComplianceSlot& limits,
                                            SurveyorSettings& s, const SetupProgress& progress = {});

// Whether OK has anything to send.
bool SurveyorChanged(const SurveyorSettings& read, uint32_t frequency, int power);
// "set dbm limit", "set freq", "reset", "reset", each confirmed. A power or
// frequency outside the compliance is refused before anything is sent.
devicelink::LinkResult ProgramSurveyor(devicelink::LinkSession& link, const ComplianceSlot& limits,
                                       const SurveyorSettings& read, uint32_t frequency, int power,
                                       const SetupProgress& progress = {});

}  // namespace radio
