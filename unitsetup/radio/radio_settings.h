#pragma once
// What the radio setup holds: the kind of radio, the settings as read and
// as edited, and which settings the radio has.
#include <cstdint>
#include <string>

#include "devicelink/dialect.h"
#include "unitsetup/radio/radio_replies.h"
#include "unitsetup/radio/radio_tables.h"

namespace radio {

struct RadioKind {
  devicelink::DeviceType linkType = devicelink::DeviceType::Radio;
  bool base = false;         // role 1; every other role is a remote
  int role = 2;              // role 2 reads the Din report rates
  bool twoByTwo = false;     // variant bit value 2
  int versionWord = 0;       // major * 256 + minor
  std::string versionText;   // "v3.26" or "3.26"
  bool V1() const { return linkType == devicelink::DeviceType::RadioV1; }
  bool Dcp() const { return linkType == devicelink::DeviceType::DcpRadio; }
};

// Which settings a radio in setup mode 0 has (none in factory mode).
struct RadioFeatures {
  bool thresholds = false;
  bool battsWord = false;      // the DCP radio's one "batts" word
  bool ocTest = false;
  bool diAsap = false;
  bool fireAndTimeouts = false;
  bool reportRates = false;    // read and programmed
  bool reportRatesShown = false;
  bool safLevel = false;
  bool commissioning = false;
};
RadioFeatures FeaturesOf(const RadioKind& kind, bool factoryMode);

struct RadioSettings {
  uint32_t frequency = 0;
  uint32_t editFrequency = 0;
  uint32_t rangeMin = 0;
  uint32_t rangeMax = 0;
  bool freqSettable = true;
  int netId = 1;
  int powerDbm = 10;
  int maxDbm = 27;
  int safLevel = 0;
  int commissioning = 0;
  Thresholds batt;
  int fireLevel = 0;
  int ocTestMask = 0;
  int diAsapMask = 0;
  int outOnIndex = 0;
  int idleIndex = 0;
  int repAfter = 0;
  int repOver = 0;
  int repUnder = 0;
  int diOver = 0;
  bool factoryMode = false;
  bool disallowed = false;
};

}  // namespace radio
