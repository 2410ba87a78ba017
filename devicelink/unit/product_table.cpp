// The firmware programmers' products by product index (product_table.h).
#include "devicelink/unit/product_table.h"

namespace devicelink {

namespace {

// Rows are indexed by product index. ProductAt returns the last row for any index out of range.
const ProductRow kRows[kProductRows] = {
    {"r2aZAD", 2, 1, 797, 0, {0, 0, 0}, {"RTU", "RTU"}},
    {"v2iVUDi8", 2, 1, 862, 0, {0, 0, 0}, {"RTUx8", "RTUx8"}},
    {"D2I", 2, 3, 731, 0, {115200, 57600, 38400}, {"Host", "Host"}},
    {"TavixRemote", 1, 1, 753, 0, {38400, 19200, 9600}, {"Remote", "Control RTU"}},
    {"TavixRemoteTot", 1, 1, 753, 0, {38400, 19200, 9600}, {"RemoteTot", "Control RTU Tot"}},
    {"TavixRemote2x2", 1, 1, 848, 0, {38400, 19200, 9600}, {"2x2", "Control RTU 2x2"}},
    {"TavixRemote2x2Tot", 1, 1, 848, 0, {38400, 19200, 9600}, {"2x2Tot", "Control RTU 2x2 Tot"}},
    {"TavixDCP", 1, 1, 776, 0, {38400, 19200, 9600}, {"DCP", "Data RTU"}},
    {"TavixBase", 1, 2, 764, 0, {38400, 19200, 9600}, {"Base", "Base"}},
    {"TavixHost_v1", 1, 3, 769, 3, {115200, 57600, 38400}, {"Host v1", "Host v1"}},
    {"TavixHost_v3", 1, 3, 769, 3, {115200, 57600, 38400}, {"Host v3", "Host v3"}},
    {"TavixMux", 0, 4, 837, 0, {115200, 57600, 38400}, {"Tavix Mux", "Tavix Mux"}},
    {"Kestrum", 0, 4, 0, 0, {0, 0, 0}, {"Kestrum", "Kestrum"}},
    {"//LastInList!!\\", 0, 5, 0, 0, {0, 0, 0}, {"Unregistered", "Unregistered"}},
};

// Four families, each with one name per appearance column, chosen by Column.
const char* const kFamilies[4][2] = {
    {"Miscellaneous", "Miscellaneous"}, {"Tavix", "Veltrane"}, {"Two-wire", "Brevant"}, {"Local", "Local"}};

// Appearance 1 selects the second name; any other value selects the first.
int Column(int appearance) { return appearance == 1 ? 1 : 0; }

}  // namespace

// An index outside 0 to 13 gives the last row instead of failing.
const ProductRow& ProductAt(int index) {
  return index >= 0 && index < kProductRows ? kRows[index] : kRows[kProductRows - 1];
}

// Categories are 1-based: 3 gives "Host", and 0 or 6 give "".
const char* CategoryName(int category) {
  static const char* const kCategories[] = {"Remote", "Base", "Host", "Registered", "Unidentified"};
  return category >= 1 && category <= 5 ? kCategories[category - 1] : "";
}

// A family outside 0 to 3 gives "".
const char* FamilyName(int family, int appearance) {
  return family >= 0 && family < 4 ? kFamilies[family][Column(appearance)] : "";
}

// The family name, a space and the row's name in the same column. With an unknown family, the
// caption starts with the space.
std::string ProductGroupCaption(int productIndex, int appearance) {
  const ProductRow& row = ProductAt(productIndex);
  return std::string(FamilyName(row.family, appearance)) + " " + row.name[Column(appearance)];
}

}  // namespace devicelink
