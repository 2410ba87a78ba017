/*
 * Loads a system's radio compliance lists from the catalogue database, keeps the chosen index into
 * each, and writes the choice to the user database. Open reads the regions and network IDs, then
 * chooses the first region. That loads the region's bands, channel bandwidths and offsets, and
 * builds the frequency raster and power list. Open then moves these choices to the stored row's
 * values where the texts match. Choose calls move one index and rebuild what depends on it, and
 * Save writes the chosen values as one change.
 */
#include "ioconfig/settings/radio_compliance_model.h"

#include <cctype>
#include <cstdlib>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/settings/setting_lists.h"

namespace ioconfig::settings {
namespace {

constexpr unsigned kTrace = 57100;

// A real of the catalogue ("12.5") in kHz, as whole Hz.
long long KHzToHz(const std::string& text) { return static_cast<long long>(std::atof(text.c_str()) * 1000.0); }

// Only a non-empty run of decimal digits passes, so atoll in LoadStored never sees a sign, spaces
// or other text.
bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

template <typename T, typename F>
std::vector<std::string> Texts(const std::vector<T>& items, F text) {
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const T& item : items) texts.push_back(text(item));
  return texts;
}

int FirstOf(std::size_t count) { return count == 0 ? -1 : 0; }

}  // namespace

void RadioComplianceModel::Open() {
  regions_.clear();
  {
    // Each row of the view becomes a region entry, and a region's bands are read from rows of this
    // same view. A region with several band rows is therefore listed once per row.
    configdb::SqlRows rows(catalogue_, "SELECT RegionName, RegionID FROM RadioCompliance_View ORDER BY RegionID",
                           kTrace + 1);
    while (rows.Next()) regions_.push_back({rows.Text(0).str(), rows.Int(1)});
  }
  networks_.clear();
  {
    configdb::SqlRows rows(catalogue_, "SELECT NetworkID FROM RadioNetworkID ORDER BY NetworkID", kTrace + 2);
    while (rows.Next()) networks_.push_back(rows.Int(0));
  }
  network_ = FirstOf(networks_.size());
  if (!regions_.empty()) ChooseRegion(0);
  LoadStored();
  // ChooseRegion, and LoadStored through it, set the flag. It is cleared here so that only the
  // user's choices count as a change.
  changed_ = false;
}

bool RadioComplianceModel::ChooseRegion(int index) {
  if (index < 0 || index >= static_cast<int>(regions_.size())) return false;
  region_ = index;
  // The index is taken even when its region ID equals the loaded one. Nothing is then reloaded,
  // and false tells the caller nothing changed, so two rows of one region count as the same
  // choice. lastRegionId_ starts at -1, so the first region chosen loads its lists.
  if (regions_[static_cast<std::size_t>(index)].id == lastRegionId_) return false;
  lastRegionId_ = regions_[static_cast<std::size_t>(index)].id;
  LoadRegionLists(lastRegionId_);
  RebuildFrequencies();
  RebuildPowers();
  changed_ = true;
  return true;
}

void RadioComplianceModel::LoadRegionLists(int regionId) {
  const CString id = configdb::IntToStr(regionId);
  bands_.clear();
  {
    configdb::SqlRows rows(catalogue_, "SELECT Fmin, Fmax FROM RadioCompliance_View WHERE RegionID = " + id,
                           kTrace + 3);
    while (rows.Next()) bands_.push_back({rows.Int(0), rows.Int(1)});
  }
  channels_.clear();
  {
    configdb::SqlRows rows(catalogue_,
                           "SELECT BandWidth, Unit FROM RadioChannelBandWidth WHERE RegionID = " + id +
                               " ORDER BY BandWidth",
                           kTrace + 4);
    while (rows.Next()) channels_.push_back({rows.Text(0).str(), rows.Text(1).str()});
  }
  offsets_.clear();
  {
    configdb::SqlRows rows(catalogue_,
                           "SELECT Offset, Unit FROM RadioOffset WHERE RegionID = " + id + " ORDER BY Offset",
                           kTrace + 5);
    while (rows.Next()) offsets_.push_back({rows.Text(0).str(), rows.Text(1).str()});
  }
  band_ = FirstOf(bands_.size());
  channel_ = FirstOf(channels_.size());
  offset_ = FirstOf(offsets_.size());
}

void RadioComplianceModel::RebuildFrequencies() {
  // With no band or channel there is no raster, and a missing offset counts as 0 Hz. Example: band
  // 433050-434790 kHz, channel "25" and offset "12.5" give 433062500 Hz in steps of 25000 Hz, 70
  // entries up to 434787500 Hz.
  if (band_ < 0 || channel_ < 0) return;
  const Band& band = bands_[static_cast<std::size_t>(band_)];
  const long long offset = offset_ < 0 ? 0 : KHzToHz(offsets_[static_cast<std::size_t>(offset_)].value);
  std::vector<long long> raster =
      FrequencyRaster(band.fminKHz * 1000LL, band.fmaxKHz * 1000LL,
                      KHzToHz(channels_[static_cast<std::size_t>(channel_)].value), offset);
  if (raster.empty()) return;
  frequencies_ = std::move(raster);
  frequency_ = 0;
}

void RadioComplianceModel::RebuildPowers() {
  if (band_ < 0) return;
  const Band& band = bands_[static_cast<std::size_t>(band_)];
  int maximum = 0;
  configdb::SqlRows rows(catalogue_,
                         "SELECT MaxPower FROM RadioCompliance_View WHERE RegionID = " +
                             configdb::IntToStr(lastRegionId_) + " AND Fmin = " + configdb::IntToStr(band.fminKHz) +
                             " AND Fmax = " + configdb::IntToStr(band.fmaxKHz),
                         kTrace + 6);
  while (rows.Next()) maximum = rows.Int(0);
  // The last matching row gives the maximum. A maximum of 0 or less leaves powers_ and power_
  // untouched.
  if (maximum <= 0) return;
  powers_ = PowerSteps(maximum);
  power_ = FirstOf(powers_.size());
}

// Rejects an index outside 0..count-1 and the index already held, so a repeated selection event
// neither sets changed_ nor rebuilds anything.
bool RadioComplianceModel::Take(int& held, int index, int count) {
  if (index < 0 || index >= count || index == held) return false;
  held = index;
  changed_ = true;
  return true;
}

// A band change rebuilds both the raster, whose bounds are the band's, and the power list, whose
// maximum is read per band.
bool RadioComplianceModel::ChooseBand(int index) {
  if (!Take(band_, index, static_cast<int>(bands_.size()))) return false;
  RebuildFrequencies();
  RebuildPowers();
  return true;
}

// Channel width and offset shape only the raster; the power list does not depend on them.
bool RadioComplianceModel::ChooseChannel(int index) {
  if (!Take(channel_, index, static_cast<int>(channels_.size()))) return false;
  RebuildFrequencies();
  return true;
}

bool RadioComplianceModel::ChooseOffset(int index) {
  if (!Take(offset_, index, static_cast<int>(offsets_.size()))) return false;
  RebuildFrequencies();
  return true;
}

bool RadioComplianceModel::ChooseFrequency(int index) {
  return Take(frequency_, index, static_cast<int>(frequencies_.size()));
}
bool RadioComplianceModel::ChoosePower(int index) { return Take(power_, index, static_cast<int>(powers_.size())); }
bool RadioComplianceModel::ChooseNetwork(int index) {
  return Take(network_, index, static_cast<int>(networks_.size()));
}

// The stored choices, each taken only when its list offers it exactly; the
// band is not stored and stays on the region's first.
void RadioComplianceModel::LoadStored() {
  configdb::SqlRows rows(user_,
                         "SELECT Region, Frequency, BandWidth, Offset, Power, NetworkID FROM TempRadioSetting "
                         "WHERE SystemID = " +
                             configdb::IntToStr(systemId_),
                         kTrace + 7);
  if (!rows.Next()) return;
  // Sets an index directly rather than through Take, so matching stored values is not a change. A
  // text the list lacks leaves the index alone.
  auto select = [](int& held, const std::vector<std::string>& entries, const std::string& text) {
    const int at = IndexOf(entries, text);
    if (at >= 0) held = at;
  };
  const int region = IndexOf(RegionTexts(), rows.Text(0).str());
  // The region goes first because it reloads the channel and offset lists that the next lines
  // match against.
  if (region >= 0) ChooseRegion(region);
  // The stored value gets the " kHz" that ChannelTexts and OffsetTexts append. It matches only
  // where the catalogue's unit text is "kHz".
  select(channel_, ChannelTexts(), rows.Text(2).str() + " kHz");
  select(offset_, OffsetTexts(), rows.Text(3).str() + " kHz");
  // The raster is rebuilt from the stored channel and offset before the stored frequency is looked
  // up in it.
  RebuildFrequencies();
  const std::string hz = rows.Text(1).str();
  // At most 18 digits always fits a long long. The Hz value is then written as FrequencyText
  // writes list entries.
  if (AllDigits(hz) && hz.size() < 19) select(frequency_, FrequencyTexts(), FrequencyText(std::atoll(hz.c_str())));
  // A stored "20" matches the entry "20 mW" that PowerTexts builds with PowerValueText.
  select(power_, PowerTexts(), rows.Text(4).str() + " mW");
  select(network_, NetworkTexts(), rows.Text(5).str());
}

RadioComplianceModel::SaveResult RadioComplianceModel::Save() {
  // Every saved list needs a chosen entry. The band index is not checked because the band is not
  // saved.
  if (region_ < 0 || frequency_ < 0 || channel_ < 0 || offset_ < 0 || power_ < 0 || network_ < 0) {
    return SaveResult::kIncomplete;
  }
  const CString id = configdb::IntToStr(systemId_);
  // These are bound in the INSERT's column order: the region name, the frequency in Hz as digits,
  // the catalogue's own texts for channel and offset, the power as PowerValueText writes it, and
  // the network ID.
  const configdb::SqlParams values = {
      CString(regions_[static_cast<std::size_t>(region_)].name),
      CString(std::to_string(frequencies_[static_cast<std::size_t>(frequency_)])),
      CString(channels_[static_cast<std::size_t>(channel_)].value),
      CString(offsets_[static_cast<std::size_t>(offset_)].value),
      CString(PowerValueText(powers_[static_cast<std::size_t>(power_)])),
      configdb::IntToStr(networks_[static_cast<std::size_t>(network_)])};
  // The statements run in order, and && stops at the first that does not return 0, so a failed
  // DELETE skips the INSERT and the power update. A non-zero result means the change failed.
  const int failed = RunAsOneChange(user_, kTrace + 10, [&] {
    return configdb::SqlExec(user_, "DELETE FROM TempRadioSetting WHERE SystemID = " + id, kTrace + 20) == 0 &&
           configdb::SqlExec(user_,
                             "INSERT INTO TempRadioSetting (SystemID, Region, Frequency, BandWidth, Offset, Power, "
                             "NetworkID) VALUES (" +
                                 id + ", ?, CAST(? AS INTEGER), ?, ?, ?, CAST(? AS INTEGER))",
                             kTrace + 21, values) == 0 &&
           // Every unit of a system with a stored setting: above the power,
           // a remote without one, and every base unit take that power.
           configdb::SqlExec(user_,
                             "UPDATE TempBaseUnit SET RadioPower = (SELECT r.Power FROM TempRadioSetting r WHERE "
                             "r.SystemID = TempBaseUnit.SystemID) WHERE SystemID IN (SELECT SystemID FROM "
                             "TempRadioSetting) AND (RadioPower > (SELECT CAST(r.Power AS REAL) FROM "
                             "TempRadioSetting r WHERE r.SystemID = TempBaseUnit.SystemID) OR (IsHost = 0 AND "
                             "RadioPower IS NULL) OR IsBase = 1)",
                             kTrace + 22) == 0;
  });
  if (failed != 0) {
    changed_ = false;
    configdb::ReportError("The radio compliance setting could not be saved; nothing was changed. ", failed, __FILE__,
                          __LINE__);
    return SaveResult::kFailed;
  }
  return SaveResult::kSaved;
}

// These texts are what the combos show and what LoadStored compares stored values with. Changing a
// format here changes which stored values match.
std::vector<std::string> RadioComplianceModel::RegionTexts() const {
  return Texts(regions_, [](const Region& r) { return r.name; });
}
std::vector<std::string> RadioComplianceModel::BandTexts() const {
  return Texts(bands_, [](const Band& b) { return BandText(b.fminKHz, b.fmaxKHz); });
}
std::vector<std::string> RadioComplianceModel::ChannelTexts() const {
  return Texts(channels_, [](const Step& s) { return s.value + " " + s.unit; });
}
std::vector<std::string> RadioComplianceModel::OffsetTexts() const {
  return Texts(offsets_, [](const Step& s) { return s.value + " " + s.unit; });
}
std::vector<std::string> RadioComplianceModel::FrequencyTexts() const {
  return Texts(frequencies_, [](long long hz) { return FrequencyText(hz); });
}
std::vector<std::string> RadioComplianceModel::PowerTexts() const {
  return Texts(powers_, [](double mw) { return PowerValueText(mw) + " mW"; });
}
std::vector<std::string> RadioComplianceModel::NetworkTexts() const {
  return Texts(networks_, [](int id) { return std::to_string(id); });
}

}  // namespace ioconfig::settings
