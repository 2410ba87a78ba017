#pragma once
// Running one item: the checks that decide whether it may run, programming
// an image page by page through the bootloader, and the 16-action script
// interpreter with its built-in functions.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/fwmanage/boot_link.h"
#include "tools/fwmanage/item_table.h"

namespace fwmanage {

constexpr int kSignatureMismatch = -2;

class ItemRunner {
public:
  // A run whose scripts have not ended after this many actions in all
  // (nested scripts included) loops for ever.
  static constexpr int kMaxScriptSteps = 4096;

  ItemRunner(ItemTable& table, BootLink& link, int acceptableDanger)
      : table_(table), link_(link), acceptableDanger_(acceptableDanger) {}

  // 0 success, -1 failure, -2 the image is for another device.
  int RunItem(int index, bool force);
  int ProgramImage(int index);
  int RunScript(int index);
  int ReadPageCrc(int page);
  // Built-in function 0: takes its block number from the end of `stack`.
  int EraseEepromPage(std::vector<uint8_t>& stack);

private:
  int CallFunction(int number, std::vector<uint8_t>& stack);
  bool Synchronise();
  int WritePage(int page, const uint8_t* bytes, std::size_t size);
  std::FILE* Out() { return link_.Messages(); }

  ItemTable& table_;
  BootLink& link_;
  int acceptableDanger_;
  int stepsLeft_ = kMaxScriptSteps;
  int scriptDepth_ = 0;
};

}  // namespace fwmanage
