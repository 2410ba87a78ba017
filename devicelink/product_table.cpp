/*
 * Read-only lookups into constant product and family tables. An out-of-range product index gives
 * the last row, and an out-of-range family gives an empty name. Appearance 1 picks the second name
 * column and any other value the first, so ProductGroupCaption(99, 0) gives "Miscellaneous
 * Unregistered".
 */
#include "devicelink/product_table.h"

namespace devicelink {

namespace {

// Row positions must match ProductRowIndex; the last row is the fallback for bad indexes.
const ProductRow kRows[kProductRows] = {
    {"r2aZAD", 2, {"RTU", "RTU"}},
    {"v2iVUDi8", 2, {"RTUx8", "RTUx8"}},
    {"D2I", 2, {"Host", "Host"}},
    {"TavixRemote", 1, {"Remote", "Control RTU"}},
    {"TavixRemoteTot", 1, {"RemoteTot", "Control RTU Tot"}},
    {"TavixRemote2x2", 1, {"2x2", "Control RTU 2x2"}},
    {"TavixRemote2x2Tot", 1, {"2x2Tot", "Control RTU 2x2 Tot"}},
    {"TavixDCP", 1, {"DCP", "Data RTU"}},
    {"TavixBase", 1, {"Base", "Base"}},
    {"TavixHost_v1", 1, {"Host v1", "Host v1"}},
    {"TavixHost_v3", 1, {"Host v3", "Host v3"}},
    {"TavixMux", 0, {"Tavix Mux", "Tavix Mux"}},
    {"Kestrum", 0, {"Kestrum", "Kestrum"}},
    {"//LastInList!!\\", 0, {"Unregistered", "Unregistered"}},
};

// Indexed by a row's family, then by the appearance column.
const char* const kFamilies[4][2] = {
    {"Miscellaneous", "Miscellaneous"}, {"Tavix", "Veltrane"}, {"Two-wire", "Brevant"}, {"Local", "Local"}};

int Column(int appearance) { return appearance == 1 ? 1 : 0; }

}  // namespace

const ProductRow& ProductAt(int index) {
  return index >= 0 && index < kProductRows ? kRows[index] : kRows[kProductRows - 1];
}

const char* FamilyName(int family, int appearance) {
  return family >= 0 && family < 4 ? kFamilies[family][Column(appearance)] : "";
}

std::string ProductGroupCaption(int productIndex, int appearance) {
  const ProductRow& row = ProductAt(productIndex);
  return std::string(FamilyName(row.family, appearance)) + " " + row.name[Column(appearance)];
}

}  // namespace devicelink
