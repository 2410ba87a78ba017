/*
 * Provides the power table and its milliwatt labels as function-local statics built on first use,
 * and maps a power to the highest table step that does not exceed it. It also fills the two
 * process-wide compliance slots from a country-scheme row loaded from the catalogue.
 */
#include "unitsetup/radio/compliance.h"

#include "configdb/connections/main_services.h"

namespace radio {

const std::array<int, kPowerSteps>& RadioPowerTable() {
  static const std::array<int, kPowerSteps> table = {10,  13,  16,  20,  25,  30,   40,   50,   60,   80,
                                                     100, 130, 160, 200, 250, 320,  400,  500,  630,  800,
                                                     1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000};
  return table;
}

const std::array<std::string, kPowerSteps>& RadioPowerLabels() {
  static const std::array<std::string, kPowerSteps> labels = [] {
    std::array<std::string, kPowerSteps> out;
    for (int i = 0; i < kPowerSteps; ++i) {
      const int tenths = RadioPowerTable()[i];
      // Tenths become a label with a decimal only when needed: 25 gives 2.5, and 100 gives 10.
      out[i] = std::to_string(tenths / 10);
      if (tenths % 10 != 0) out[i] += "." + std::to_string(tenths % 10);
    }
    return out;
  }();
  return labels;
}

int PowerToDbmIndex(int tenthsMw) {
  int index = -1;
  // The table rises, so the loop stops at the first power above the input. For example, 55 tenths
  // gives index 7 (50), and anything below 10 gives -1.
  for (int i = 0; i < kPowerSteps && RadioPowerTable()[i] <= tenthsMw; ++i) index = i;
  return index;
}

std::array<ComplianceSlot, 2>& ComplianceLimits() {
  static std::array<ComplianceSlot, 2> slots;
  return slots;
}

int ApplyComplianceScheme(configdb::DbConnectionSet& set, int slot, int schemeId) {
  // Out-of-range slots are clamped, so a negative slot fills the default slot.
  if (slot > 1) slot = 1;
  if (slot < 0) slot = 0;
  configdb::CountrySchemeResult found;
  const int rows = configdb::LoadCountrySchemes(set, "WHERE CountrySchemeID = ?", {std::to_string(schemeId)}, 1,
                                                found);
  if (rows <= 0 || found.rows.empty()) return rows;
  const configdb::CountryScheme& row = found.rows.front();
  ComplianceSlot& s = ComplianceLimits()[slot];
  s.schemeId = schemeId;
  // powerMax is scaled by ten to tenths of a milliwatt for the lookup, and the slot stores the
  // resulting step index.
  s.maxPower = PowerToDbmIndex(row.powerMax * 10);
  s.freqMax = static_cast<unsigned>(row.freqMax);
  s.freqMin = static_cast<unsigned>(row.freqMin);
  s.schemeName = row.countrySchemeName.str();
  // Keeps the first four characters, or the whole abbreviation when it is shorter.
  s.abbreviation = row.otaAbbrev.str().substr(0, 4);
  return rows;
}

int ComplianceButtonOf(int schemeId) {
  for (int i = 0; i < kComplianceButtons; ++i)
    if (kComplianceButtonScheme[i] == schemeId) return i;
  return -1;
}

int ComplianceChoiceOnOk(int chosenButton, int storedId) {
  // A button index outside 0 to 4, such as -1 for none, keeps the stored id.
  if (chosenButton >= 0 && chosenButton < kComplianceButtons) return kComplianceButtonScheme[chosenButton];
  return storedId;
}

}  // namespace radio
