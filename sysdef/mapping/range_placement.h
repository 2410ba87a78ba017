#pragma once
// Where the range-table build places ranges 0..5 in the host's memory, in
// words: working numbers from which the bases of the memory block follow.
// Ranges that share memory form a group with common first and last words.
#include <array>

#include "sysdef/model/system_compiler.h"

namespace sysdef {

struct SystemCompiler::RangePlacement {
  static constexpr int kPlaced = 6;
  std::array<long long, kPlaced> zero{};   // P0: the word of offset 0
  std::array<long long, kPlaced> lowest{};  // P: the word of the lowest offset
  std::array<long long, kPlaced> first{};   // F: the group's first word
  std::array<long long, kPlaced> last{};    // L: the group's last word
  std::array<long long, kPlaced> size{};    // S: the range's words
  std::array<int, kPlaced> alias{};         // R: the range whose memory it shares, -1 none
  std::array<long long, kPlaced> aliasWord{};  // W
  std::array<int, kPlaced> group{};         // the group's lowest range

  // The log-data area: the range it went to (6 for the function area), and
  // whether it lies before the range's lowest offset.
  int logRange = -1;
  bool logBefore = false;
  int logBytes = 0;
};

}  // namespace sysdef
