/*
 * Decides which settings a radio has from its kind, using link type, base or remote, role and
 * firmware version; in factory mode it has none. The setup layout and the dialog both read the
 * result.
 */
#include "unitsetup/radio/radio_settings.h"

#include "devicelink/unit/unit_version.h"

namespace radio {

RadioFeatures FeaturesOf(const RadioKind& kind, bool factoryMode) {
  RadioFeatures f;
  if (factoryMode) return f;
  const bool remote = !kind.base;
  if (kind.Dcp()) {
    std::string version = kind.versionText;
    // A version without a leading "v", such as "3.26", gets one before the comparison with
    // "v3.26".
    if (version.empty() || version[0] != 'v') version = "v" + version;
    f.thresholds = f.battsWord = devicelink::VersionAtLeast(version, "v3.26");
  } else {
    f.thresholds = true;
  }
  f.ocTest = remote && (!kind.Dcp() || kind.versionWord > 795);
  f.diAsap = remote && !kind.Dcp();
  f.fireAndTimeouts = remote && !kind.Dcp();
  f.reportRates = f.fireAndTimeouts && kind.versionWord >= 565;
  f.reportRatesShown = f.reportRates && kind.role == 2;
  f.safLevel = kind.V1();
  f.commissioning = kind.V1() && kind.base;
  return f;
}

}  // namespace radio
