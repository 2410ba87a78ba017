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
  int category;  // 1 Remote, 2 Base, 3 Host, 4 Registered, 5 Unidentified
  unsigned platform;  // platform model number, 0 none
  // Characters of the prefix that are version: 3 when the prefix holds "_v"
  // and the first version digit (the v1 and v3 host programmers).
  int prefixVersionChars;
  unsigned speeds[3];  // programmer speeds for High, Normal, Low; 0 no speed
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
  kProductUnregistered = 13,
};
// The category names ("Remote" ... "Unidentified") for categories 1 to 5;
// "" otherwise.
const char* CategoryName(int category);
// Row `index`; the last ("Unregistered") row for an index out of range.
const ProductRow& ProductAt(int index);
const char* FamilyName(int family, int appearance);
// "family product" as the unit group of the main dialog shows it.
std::string ProductGroupCaption(int productIndex, int appearance);

}  // namespace devicelink
