#pragma once
// The chain of items appended to the program's own file: read backwards
// from the end, validated, listed. Item 1 (index 0) is the one whose
// descriptor ends the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/fwmanage/descriptor.h"

namespace fwmanage {

struct Item {
  Descriptor descriptor;
  uint64_t dataOffset = 0;     // where the data starts in the file
  std::vector<uint8_t> data;   // filled by Load()
};

class ItemTable {
public:
  ItemTable() = default;
  ~ItemTable();
  ItemTable(const ItemTable&) = delete;
  ItemTable& operator=(const ItemTable&) = delete;

  // Reads the chain of `path`, listing items as `listCount` asks (0: only
  // the selected index, 1: the visible ones, 2 or more: all). Returns the
  // item count or -1 (message written to `messages`). The file stays open
  // for Load().
  int Read(const std::string& path, int listCount, int selected, std::FILE* messages);

  int Count() const { return static_cast<int>(items_.size()); }
  Item& At(int index) { return items_[static_cast<std::size_t>(index)]; }
  // Reads an item's data into memory once: 0 or -1.
  int Load(int index, std::FILE* messages);

  // Writes the listing of one item; `listCount` 0 leaves out script actions.
  static void List(std::FILE* out, int index, const Item& item, int listCount);

private:
  std::FILE* file_ = nullptr;
  std::vector<Item> items_;
};

// The text of a script action as listed (without the line prefix).
std::string ActionText(const uint8_t action, int position);

// The built-in functions a script can call, by number.
constexpr int kBuiltinFunctionCount = 1;
const char* BuiltinFunctionName(int number);

}  // namespace fwmanage
