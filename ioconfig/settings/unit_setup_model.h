#pragma once
// The settings one unit of a radio system keeps for itself: which tabs its
// kind has, each tab's rows and lists as the catalogue describes them, the
// values the working copy holds (or their defaults), the two tick tables of
// its digital outputs and inputs in the scratch connection, and the save.
// The dialog shows a Page and hands back what the user chose.
#include <array>
#include <string>
#include <vector>

#include "ioconfig/addressing/connections.h"

namespace ioconfig::settings {

enum class UnitKind { kNone = 0, kBase = 1, kDcp = 2, kNonDcp252 = 3, kNonDcp253 = 4 };

// The kind of a unit from its TempBaseUnit flags and firmware version.
UnitKind UnitKindOf(bool isBase, bool canBeSaf, const std::string& firmwareVersion);

class UnitSetupModel {
public:
  UnitSetupModel(int unitId, const Connections& connections) : unitId_(unitId), db_(connections) {}

  struct Tab {
    int id = 0;
    std::string name;
    std::string label;
  };
  struct Row {
    bool shown = false;
    std::string label;
    std::string unit;
    std::vector<std::string> entries;
    int selected = -1;
  };
  struct Tick {
    std::string text;  // "Dout1.2"
    int card = 0;
    int io = 0;
    bool ticked = false;
  };
  struct Page {
    int tabId = 0;
    std::string caption;
    bool tickList = false;
    std::array<Row, 4> rows;
    std::vector<Tick> ticks;
  };

  // Kind, tabs, defaults (making the tick tables), stored values; the
  // modified flag cleared.
  void Open();
  UnitKind Kind() const { return kind_; }
  const std::vector<Tab>& Tabs() const { return tabs_; }

  // The maximum power of the region chosen for the unit's system; 0 when no
  // region (or a region without a maximum) is set.
  int RegionMaxPower() const;

  // Lays out and fills the tab at `index`; the page it shows.
  const Page& ShowTab(int index);
  const Page& CurrentPage() const { return page_; }

  // A row's entry chosen on the shown tab: true when its value changed (the
  // lists the row rebuilds are in CurrentPage()).
  bool ChooseRow(int row, const std::string& text);
  // The list's ticks of the shown tick tab into its tick table: true when
  // one changed.
  bool SyncTicks(const std::vector<bool>& checks);

  // A unit seen for the first time (no stored Good threshold) whose first
  // page offers powers gets its defaults written at once.
  bool NeedsFirstSave() const;
  // Every tab's rows in one transaction; false (reported) when it failed.
  // Sets the modified flag on success, clears it on a failure.
  bool Save();
  void DropTickTables();

  bool Modified() const { return modified_; }
  void ClearModified() { modified_ = false; }

  // The value held for a setting item (1 to 12).
  double Value(int item) const { return values_[static_cast<std::size_t>(item)]; }

private:
  void LoadUnitKind();
  void LoadSettingsTabs();
  void LoadItemDefaults();
  void LoadStoredSettings();
  bool HasStoredSetting(int item) const;
  bool HasTab(int tabId) const;
  void CreateTickTable(const char* table, const char* ioType, int tick);
  void LayoutItemRows(int tabId);
  void FillPowerList(int maxPower);
  void FillFireVoltageList();
  void FillBatteryLists();
  void FillCommCheckList(int row);
  void FillDinReportingList(int row);
  void FillTickList(const char* table, const char* prefix);

  int unitId_;
  Connections db_;
  UnitKind kind_ = UnitKind::kNone;
  std::vector<Tab> tabs_;
  std::array<double, 13> values_{};
  Page page_;
  bool modified_ = false;
};

}  // namespace ioconfig::settings
