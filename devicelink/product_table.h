#pragma once
// The products the firmware programmers know, indexed by the connected
// unit's product index, with their family and display names in the two
// appearances (0 standard, 1 customer brand). A constant table: any thread
// may read it.
#include <string>

namespace devicelink {

struct ProductRow {
  const char* filePrefix;
  int family;  // 0 Miscellaneous, 1 radio system, 2 two-wire system
  const char* name[2];
};

constexpr int kProductRows = 14;
// Rows the program names.
enum ProductRowIndex : int {
  kProductRtu = 0,
  kProductRtuX8 = 1,
  kProductTwoWireHost = 2,
  kProductRemote = 3,  // + the variant bits: RemoteTot, 2x2, 2x2Tot
  kProductDcp = 7,
  kProductBase = 8,
  kProductHostV1 = 9,
  kProductHostV3 = 10,
  kProductKestrum = 12,
};
// Row `index`; the last ("Unregistered") row for an index out of range.
const ProductRow& ProductAt(int index);
const char* FamilyName(int family, int appearance);
// "family product" as the unit group of the main dialog shows it.
std::string ProductGroupCaption(int productIndex, int appearance);

}  // namespace devicelink
