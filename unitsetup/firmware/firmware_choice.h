#pragma once
// What the firmware manager's lists hold and which entries they select:
// the system types, the (hidden) categories, the products and versions of
// the programmers found in OSRFW, and the programmer file, hints and speed
// of the choice. A plain class: the dialog fills its combos from the lists
// and hands the user's close-ups back.
#include <string>
#include <vector>

#include "unitsetup/firmware/programmer_files.h"

namespace firmware {

struct ChoiceList {
  std::vector<std::string> items;
  int selected = -1;  // -1 none
  int cached = -1;    // the last selection handled
  std::string Text() const;
};

struct ProgrammerSelection {
  std::string file;          // "TavixRemote_v280.exe", "" when none
  std::string platformText;  // "Product Platform = 753"
  std::string fileText;      // "File = ..."
  unsigned speed = 0;
};

class FirmwareChoice {
public:
  // appearance 0 standard, 1 customer; filtered: the system type list is
  // shown (the connection setting FW Filter); twoWire: the connection's
  // system family is the two-wire one.
  FirmwareChoice(int appearance, bool filtered, bool twoWire);

  // Lists the folder's programmers and makes the first choice: the caller's
  // product when a file of it exists, else one of the connection's family.
  void Open(const std::string& folder, const std::string& productText, int speedIndex);

  // The user closed a list up on this entry; false when nothing changed.
  bool ChooseSystemType(int index);
  bool ChooseCategory(int index);
  bool ChooseProduct(int index);
  bool ChooseVersion(int index);
  bool ChooseSpeed(int index);

  const ChoiceList& SystemTypes() const { return systemTypes_; }
  const ChoiceList& Categories() const { return categories_; }
  const ChoiceList& Products() const { return products_; }
  const ChoiceList& Versions() const { return versions_; }
  int SpeedIndex() const { return speedIndex_; }
  const ProgrammerScan& Scan() const { return scan_; }
  int CurrentType() const { return currentType_; }
  // The file prefix of the chosen product (the profile's "Product").
  const std::string& ChosenPrefix() const { return chosenPrefix_; }
  const std::string& VersionText() const { return versionText_; }

  ProgrammerSelection Selected();
  // The programmer's arguments for a run on the port entry.
  std::vector<std::string> BuildCommand(const std::string& portEntry);

  const char* TypeName(int type) const;
  const char* CategoryText(int category) const;
  const char* DisplayName(int row) const;

private:
  void FillSystemTypes();
  void OnSystemTypeChange();
  void FillCategories();
  void OnCategoryChange();
  void FillProducts();
  void OnProductChange();
  void ListVersionsOfProduct();
  // The product entry without the type name the unfiltered layout puts first.
  std::string ProductEntry() const;
  static bool Take(ChoiceList& list, int index);

  int appearance_;
  bool filtered_;
  bool twoWire_;
  std::string folder_;
  ProgrammerScan scan_;
  int currentType_ = 0;
  int categoryByType_[4] = {0, 0, 0, 0};
  int productRowByType_[4] = {-1, -1, -1, -1};
  int speedIndex_ = 0;
  std::string chosenPrefix_;
  std::string versionText_;
  ChoiceList systemTypes_, categories_, products_, versions_;
};

}  // namespace firmware
