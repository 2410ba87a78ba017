#pragma once
// The units of a radio network as a tree kept in the profile, one section
// per unit ("unit:001" the master, "Unit:002" to "Unit:254"), each with the
// key "float" (255: no such unit). Changes reach the profile only when the
// dialog is closed with OK.
#include <map>
#include <set>
#include <string>

#include "platform/profile.h"
#include "ui/dialog.h"

namespace dialogs {

enum PropertiesDlgIds : int {
  kPropertiesTree = 3280,
  kCmdAiProperties = 34001,
  kCmdUnitProperties = 34002,
  kCmdDeleteUnit = 34003,
  kCmdAddSlave = 34400,
};

// "Unit:007"; the master's section is "unit:001" (sections ignore case).
std::string UnitSection(int unit);

class PropertiesDlg : public ui::Dialog {
public:
  // The profile defaults to the application's.
  explicit PropertiesDlg(ui::Dialog* parent = nullptr, platform::Profile* profile = nullptr);
  static ui::DialogTemplate MakeTemplate();

  enum Kind { kUnit = 0, kAnalogIn = 1, kRfNet = 2 };
  struct ItemRecord {
    bool changed = false;
    Kind kind = kUnit;
    int unit = 0;
    int value = 0;
  };
  const ItemRecord* RecordOf(ui::TreeItem item) const;
  ui::TreeItem Master() const { return master_; }
  ui::TreeItem Remembered() const { return remembered_; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
  void OnOK() override;
  void OnDestroy() override;

private:
  ui::TreeItem AddUnit(ui::TreeItem parent, int unit, int analogValue);
  void OnRightClick(ui::Notify& notify);
  void AddSlave(ui::TreeItem rfNet);
  void DeleteUnit(ui::TreeItem item);
  bool UnitShown(int unit) const;
  // Removes the item and its own subtree (never its siblings); each removed
  // analog input's unit is to get "float" 255 on OK.
  void RemoveSubtree(ui::TreeItem item);

  platform::Profile& profile_;
  std::map<ui::TreeItem, ItemRecord> records_;
  std::set<int> deletedUnits_;
  ui::TreeItem master_ = ui::kNoItem;
  ui::TreeItem remembered_ = ui::kNoItem;
};

}  // namespace dialogs
