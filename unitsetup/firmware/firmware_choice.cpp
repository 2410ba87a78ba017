/*
 * Keeps four linked choice lists (system types, categories, products, versions) built from one
 * scan of the programmer folder, and turns the current choice into a programmer file, hints and
 * speed. Open scans the folder, picks a first product row and calls FillSystemTypes. Each Fill
 * method rebuilds its list, sets its cached index to -1 so that Take counts the selection as new,
 * selects an entry and calls the matching On...Change. That method stores the choice in
 * currentType_, categoryByType_ or productRowByType_ and fills the next list down. The Choose
 * methods enter this chain at one level, and Take stops it when the user's pick equals the last
 * one handled.
 */
#include "unitsetup/firmware/firmware_choice.h"

#include <algorithm>
#include <cstdio>

#include "devicelink/unit/product_table.h"

namespace firmware {

namespace {

// Returns the position of the first exact match, or -1 when the text is absent, which callers pass
// to Take to get the first entry.
int IndexOf(const std::vector<std::string>& items, const std::string& text) {
  const auto it = std::find(items.begin(), items.end(), text);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// Keeps a list free of duplicates in first-seen order, so several rows with the same type name or
// category add one entry.
void AddOnce(std::vector<std::string>& items, const std::string& text) {
  if (IndexOf(items, text) < 0) items.push_back(text);
}

}  // namespace

// Gives "" when nothing is selected (-1, as Take sets for an empty list) or the index is stale.
std::string ChoiceList::Text() const {
  return selected >= 0 && selected < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(selected)] : "";
}

// Any appearance other than 1 becomes 0, because DisplayName uses it directly as the index into a
// row's names.
FirmwareChoice::FirmwareChoice(int appearance, bool filtered, bool twoWire)
    : appearance_(appearance == 1 ? 1 : 0), filtered_(filtered), twoWire_(twoWire) {}

const char* FirmwareChoice::TypeName(int type) const { return devicelink::FamilyName(type, appearance_); }

const char* FirmwareChoice::CategoryText(int category) const {
  // The customer appearance calls a remote an RTU.
  if (category == 1 && appearance_ == 1) return "RTU";
  return devicelink::CategoryName(category);
}

const char* FirmwareChoice::DisplayName(int row) const { return devicelink::ProductAt(row).name[appearance_]; }

// A speed index outside 0..2 becomes 0. When the scan has no row for the caller's product, the
// first choice is the first registered row of the default family (2 for two-wire, else 1), then
// any registered row found; with no programmers at all, initialRow stays -1.
void FirmwareChoice::Open(const std::string& folder, const std::string& productText, int speedIndex) {
  folder_ = folder;
  speedIndex_ = speedIndex >= 0 && speedIndex <= 2 ? speedIndex : 0;
  scan_ = ListProgrammers(folder, productText);
  if (scan_.initialRow >= 0) {
    const devicelink::ProductRow& row = devicelink::ProductAt(scan_.initialRow);
    currentType_ = row.family;
    categoryByType_[currentType_] = row.category;
  } else {
    currentType_ = twoWire_ ? 2 : 1;
    int first = -1;
    for (int r = 0; r < kUnregisteredRow && first < 0; ++r)
      if (scan_.Found(r) && devicelink::ProductAt(r).family == currentType_) first = r;
    for (int r = 0; r < kUnregisteredRow && first < 0; ++r)
      if (scan_.Found(r)) first = r;
    if (first >= 0) {
      currentType_ = devicelink::ProductAt(first).family;
      scan_.initialRow = first;
      categoryByType_[currentType_] = devicelink::ProductAt(first).category;
    }
  }
  // FillCategories and FillProducts read this row to preselect the caller's category and product
  // for the current type.
  productRowByType_[currentType_] = scan_.initialRow;
  // Every list counts as new, so the chain below runs in full even when an index matches one left
  // over from an earlier Open.
  for (ChoiceList* list : {&systemTypes_, &categories_, &products_, &versions_}) list->cached = -1;
  FillSystemTypes();
}

// An out-of-range index becomes 0, or -1 for an empty list. -1 is handled as 0, so an empty list
// and a list at entry 0 count as the same state. Example: with cached 0, a pick of 5 on a
// three-entry list becomes 0 and returns false.
bool FirmwareChoice::Take(ChoiceList& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.items.size())) index = list.items.empty() ? -1 : 0;
  list.selected = index;
  const int handled = index < 0 ? 0 : index;
  if (handled == list.cached) return false;
  list.cached = handled;
  return true;
}

bool FirmwareChoice::ChooseSystemType(int index) {
  if (!Take(systemTypes_, index)) return false;
  OnSystemTypeChange();
  return true;
}

bool FirmwareChoice::ChooseCategory(int index) {
  if (!Take(categories_, index)) return false;
  OnCategoryChange();
  return true;
}

bool FirmwareChoice::ChooseProduct(int index) {
  if (!Take(products_, index)) return false;
  OnProductChange();
  return true;
}

bool FirmwareChoice::ChooseVersion(int index) {
  if (!Take(versions_, index)) return false;
  versionText_ = versions_.Text();
  return true;
}

// Uses the same 0..2 range as Open, and returns false when the index does not change.
bool FirmwareChoice::ChooseSpeed(int index) {
  if (index < 0 || index > 2 || index == speedIndex_) return false;
  speedIndex_ = index;
  return true;
}

// The loop includes kUnregisteredRow, so a found unregistered programmer adds that row's family
// name too.
void FirmwareChoice::FillSystemTypes() {
  systemTypes_.items.clear();
  for (int r = 0; r <= kUnregisteredRow; ++r)
    if (scan_.Found(r)) AddOnce(systemTypes_.items, TypeName(devicelink::ProductAt(r).family));
  // A list filled anew is handled anew, whatever index it selects: the
  // lists below it belong to the old entries.
  systemTypes_.cached = -1;
  // When the current type's name is not in the list, IndexOf gives -1 and Take selects the first
  // type.
  Take(systemTypes_, IndexOf(systemTypes_.items, TypeName(currentType_)));
  OnSystemTypeChange();
}

// Maps the selected name back to a family 0..2. If no name matches, for example on an empty list,
// currentType_ keeps its value.
void FirmwareChoice::OnSystemTypeChange() {
  const std::string text = systemTypes_.Text();
  for (int t = 0; t <= 2; ++t)
    if (text == TypeName(t)) currentType_ = t;
  FillCategories();
}

void FirmwareChoice::FillCategories() {
  categories_.items.clear();
  for (int r = 0; r <= kUnregisteredRow; ++r) {
    const devicelink::ProductRow& row = devicelink::ProductAt(r);
    if (scan_.Found(r) && row.family == currentType_) AddOnce(categories_.items, CategoryText(row.category));
  }
  const int chosenRow = productRowByType_[currentType_];
  // With no chosen row the first category is taken. A chosen row whose category is not listed
  // gives -1, and Take also falls back to 0.
  const int index = chosenRow < 0 ? 0 : IndexOf(categories_.items, CategoryText(devicelink::ProductAt(chosenRow).category));
  categories_.cached = -1;
  Take(categories_, index);
  OnCategoryChange();
}

// Records the category number 1..5 whose text is selected, under the current type. An unknown text
// leaves the stored category as it was.
void FirmwareChoice::OnCategoryChange() {
  const std::string text = categories_.Text();
  for (int c = 1; c <= 5; ++c)
    if (text == CategoryText(c)) categoryByType_[currentType_] = c;
  FillProducts();
}

// When filtered, only rows of the current family are listed. Otherwise every found row is listed
// and prefixed by its type name and two blanks, except for family 0. The unregistered row adds
// every scanned prefix instead of a display name.
void FirmwareChoice::FillProducts() {
  products_.items.clear();
  int preselect = -1;
  const int chosenRow = productRowByType_[currentType_];
  for (int r = 0; r <= kUnregisteredRow; ++r) {
    const devicelink::ProductRow& row = devicelink::ProductAt(r);
    if (!scan_.Found(r) || (filtered_ && row.family != currentType_)) continue;
    if (r == kUnregisteredRow) {
      for (const std::string& prefix : scan_.unregistered) AddOnce(products_.items, prefix);
      // The unregistered choice wins only when no registered product is chosen.
      if (!scan_.unregistered.empty() && (chosenRow < 0 || chosenRow == kUnregisteredRow)) {
        // A negative stored choice is read as 0, and an index past the list preselects nothing.
        const std::size_t choice = static_cast<std::size_t>(std::max(0, scan_.unregisteredChoice));
        if (choice < scan_.unregistered.size()) preselect = IndexOf(products_.items, scan_.unregistered[choice]);
      }
      continue;
    }
    std::string entry = DisplayName(r);
    if (!filtered_ && row.family != 0) entry = std::string(TypeName(row.family)) + "  " + entry;
    AddOnce(products_.items, entry);
    // Only the first entry matching the chosen row is preselected. An unregistered preselect made
    // earlier in the loop is kept.
    if (r == chosenRow && preselect < 0) preselect = IndexOf(products_.items, entry);
  }
  products_.cached = -1;
  // Without a preselect (-1), Take selects the first product.
  Take(products_, preselect);
  OnProductChange();
}

// The version list is always rebuilt and handled as new, even when the product text is the same.
void FirmwareChoice::OnProductChange() {
  versions_.cached = -1;
  ListVersionsOfProduct();
}

// Removes every "<type name>  " lead for types 0..3 in the unfiltered layout. For example, "T  N"
// becomes "N" when T is a type name, so the result compares equal to DisplayName again.
std::string FirmwareChoice::ProductEntry() const {
  std::string entry = products_.Text();
  if (!filtered_) {
    for (int t = 0; t <= 3; ++t) {
      const std::string lead = std::string(TypeName(t)) + "  ";
      for (std::size_t at; (at = entry.find(lead)) != std::string::npos;) entry.erase(at, lead.size());
    }
  }
  return entry;
}

// A product entry that matches no registered display name is taken for an unregistered prefix, and
// its index is stored in the scan so that a later FillProducts preselects it again.
void FirmwareChoice::ListVersionsOfProduct() {
  versions_.items.clear();
  chosenPrefix_.clear();
  versionText_.clear();
  const std::string entry = ProductEntry();
  if (!entry.empty()) {
    int row = kUnregisteredRow;
    for (int r = 0; r < kUnregisteredRow; ++r)
      if (entry == DisplayName(r)) {
        row = r;
        break;
      }
    if (row == kUnregisteredRow) {
      const int at = IndexOf(scan_.unregistered, entry);
      if (at >= 0) scan_.unregisteredChoice = at;
    }
    // The product decides its category: a registered product listed beside
    // unregistered ones is then looked up by its row, not taken for a prefix.
    const devicelink::ProductRow& product = devicelink::ProductAt(row);
    // For an unregistered entry these writes go to the family and category of the kUnregisteredRow
    // row.
    productRowByType_[product.family] = row;
    categoryByType_[product.family] = product.category;
    chosenPrefix_ = row == kUnregisteredRow ? entry : product.filePrefix;
    versions_.items = ListVersions(folder_, chosenPrefix_, row);
  }
  // Selects the first version, which ListVersions puts highest. With no versions, the selection is
  // -1 and versionText_ is "".
  Take(versions_, 0);
  versionText_ = versions_.Text();
}

// With category 5 stored for the current type, the row lookup is skipped and the entry itself is
// used as the file prefix.
ProgrammerSelection FirmwareChoice::Selected() {
  ProgrammerSelection s;
  const std::string entry = ProductEntry();
  std::string file;
  int row = -1;
  if (categoryByType_[currentType_] != 5) {
    for (int r = 0; r <= kUnregisteredRow; ++r)
      if (entry == DisplayName(r)) {
        row = r;
        break;
      }
  }
  // A registered product updates the current type and category from its row, so the stored choice
  // follows whatever Selected found.
  if (row >= 0 && row != kUnregisteredRow) {
    const devicelink::ProductRow& product = devicelink::ProductAt(row);
    currentType_ = product.family;
    categoryByType_[currentType_] = product.category;
    file = product.filePrefix;
    // For rows with prefixVersionChars > 0, the filePrefix ends in version characters
    // (ClassifyProgrammer matches through "_v" and one more character). They are cut off so that
    // ProgrammerFileName can append the full "_v" and digits.
    file.resize(file.size() - static_cast<std::size_t>(product.prefixVersionChars));
    if (product.platform != 0) {
      s.platformText = "Product Platform = " + std::to_string(product.platform);
      if (product.platform == 797) s.platformText += " or 733";
    }
    // The speed comes from the row's table at the chosen index. Unregistered choices keep speed 0,
    // so no -speed argument is built.
    s.speed = product.speeds[speedIndex_];
  } else {
    file = entry;
  }
  s.file = ProgrammerFileName(file, versions_.Text());
  // An empty prefix gives an empty file name and leaves fileText empty.
  if (!s.file.empty()) s.fileText = "File = " + s.file;
  return s;
}

// Calling Selected here can change currentType_ and categoryByType_, as a side effect of building
// the command.
std::vector<std::string> FirmwareChoice::BuildCommand(const std::string& portEntry) {
  const ProgrammerSelection s = Selected();
  return BuildProgrammerArguments(s.file, portEntry, s.speed);
}

}  // namespace firmware
