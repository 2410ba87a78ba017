#pragma once
// The regulatory limits a radio is set up within: the power table that links
// milliwatts to the radio's dBm setting, and the process-wide compliance
// slots filled from the catalogue's country schemes.
#include <array>
#include <string>

namespace configdb {
class DbConnectionSet;
}

namespace radio {

constexpr int kPowerSteps = 28;
// Powers of dBm settings 0..27 in tenths of a milliwatt.
const std::array<int, kPowerSteps>& RadioPowerTable();
// The same powers as the power lists show them, in milliwatts.
const std::array<std::string, kPowerSteps>& RadioPowerLabels();
// The highest setting whose power does not exceed `tenthsMw`; -1 below 1 mW.
int PowerToDbmIndex(int tenthsMw);

struct ComplianceSlot {
  int schemeId = 0;
  std::string schemeName;
  std::string abbreviation;  // at most four characters
  unsigned freqMin = 0;
  unsigned freqMax = 0;
  int maxPower = 0;  // dBm setting
};
constexpr int kDefaultCompliance = 0;
constexpr int kRadioCompliance = 1;
// Slot 0 is the default compliance every reader uses; slot 1 the radio's.
std::array<ComplianceSlot, 2>& ComplianceLimits();
inline const ComplianceSlot& DefaultCompliance() { return ComplianceLimits()[kDefaultCompliance]; }

// Fills a slot (above 1 taken as 1) from the catalogue's row of the scheme.
// Returns the rows read; 0 or a negative catalogue result leaves the slot
// as it was.
int ApplyComplianceScheme(configdb::DbConnectionSet& set, int slot, int schemeId);

// The compliance dialog's five buttons and the schemes their texts describe.
constexpr int kComplianceButtons = 5;
constexpr std::array<int, kComplianceButtons> kComplianceButtonScheme = {0, 1, 3, 4, 2};
// The button of a stored scheme id; -1 when none stands for it.
int ComplianceButtonOf(int schemeId);
// What OK stores: the scheme of the chosen button, or the stored id when no
// button was chosen (an id from the country no button stands for is kept
// rather than widened to the unlimited scheme).
int ComplianceChoiceOnOk(int chosenButton, int storedId);

}  // namespace radio
