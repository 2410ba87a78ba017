#pragma once
// The radio compliance setting of one system: what the catalogue allows for
// each region (bands, channel bandwidths, offsets, the frequency raster and
// the 1-dB power list up to the region's maximum), the choice the working
// copy holds, and its save. Each Choose... call answers whether the choice
// really changed; the first real change sets the changed flag, which the
// opener reads after the dialog closed (OK or Cancel).
#include <string>
#include <vector>

struct sqlite3;

namespace ioconfig::settings {

class RadioComplianceModel {
public:
  RadioComplianceModel(int systemId, sqlite3* user, sqlite3* catalogue)
      : systemId_(systemId), user_(user), catalogue_(catalogue) {}

  struct Region {
    std::string name;
    int id = 0;
  };
  struct Band {
    int fminKHz = 0;
    int fmaxKHz = 0;
  };
  struct Step {
    std::string value;  // as the catalogue writes the real: "12.5", "0.0"
    std::string unit;
  };

  // Fills every list from the catalogue, then takes the stored setting.
  void Open();

  bool ChooseRegion(int index);
  bool ChooseBand(int index);
  bool ChooseChannel(int index);
  bool ChooseOffset(int index);
  bool ChooseFrequency(int index);
  bool ChoosePower(int index);
  bool ChooseNetwork(int index);

  // The setting as chosen, in one transaction with the power cap of the
  // units. kIncomplete: a list offers nothing to save, nothing written;
  // kFailed: rolled back and reported, the changed flag cleared.
  enum class SaveResult { kSaved, kIncomplete, kFailed };
  SaveResult Save();

  // The lists as the combos show them.
  std::vector<std::string> RegionTexts() const;
  std::vector<std::string> BandTexts() const;
  std::vector<std::string> ChannelTexts() const;
  std::vector<std::string> OffsetTexts() const;
  std::vector<std::string> FrequencyTexts() const;
  std::vector<std::string> PowerTexts() const;
  std::vector<std::string> NetworkTexts() const;

  int RegionIndex() const { return region_; }
  int BandIndex() const { return band_; }
  int ChannelIndex() const { return channel_; }
  int OffsetIndex() const { return offset_; }
  int FrequencyIndex() const { return frequency_; }
  int PowerIndex() const { return power_; }
  int NetworkIndex() const { return network_; }
  const std::vector<long long>& Frequencies() const { return frequencies_; }
  const std::vector<double>& Powers() const { return powers_; }
  const std::vector<Region>& Regions() const { return regions_; }

  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }

private:
  void LoadRegionLists(int regionId);
  void RebuildFrequencies();
  void RebuildPowers();
  void LoadStored();
  bool Take(int& held, int index, int count);

  int systemId_;
  sqlite3* user_;
  sqlite3* catalogue_;
  bool changed_ = false;
  int lastRegionId_ = -1;

  std::vector<Region> regions_;
  std::vector<Band> bands_;
  std::vector<Step> channels_, offsets_;
  std::vector<long long> frequencies_;
  std::vector<double> powers_;
  std::vector<int> networks_;
  int region_ = -1, band_ = -1, channel_ = -1, offset_ = -1, frequency_ = -1, power_ = -1, network_ = -1;
};

}  // namespace ioconfig::settings
