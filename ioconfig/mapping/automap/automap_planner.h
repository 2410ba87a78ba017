#pragma once
// The AutoMap layout planner: block after block within each range, every
// enabled group gets a start, an end and a size, honouring fixed starts and
// sizes, the alignment of multi-bit data, the Modbus alias starts of the
// system and the 10,000 addresses of every range. Problems it meets are
// collected in the table's problem word.
#include <array>

#include "ioconfig/addressing/page_state.h"
#include "ioconfig/mapping/automap/automap_groups.h"

namespace ioconfig {

inline constexpr int kProblemStartRaised = 0x100;
inline constexpr int kProblemSizeIgnored = 0x200;
inline constexpr int kProblemPartialFit = 0x400;  // low byte: 1-based position of the last such group
inline constexpr int kProblemNoFit = 0x800;

// What the system's bus offers of each AutoMap range kind and its alias start.
struct AutoMapRanges {
  std::array<bool, kAutoMapKinds> offered{};
  std::array<int, kAutoMapKinds> aliasStart{};
  // A MODBUS system in the default alias mode without byte ranges.
  static AutoMapRanges Defaults();
};
// From the Mapping Edit page's state (range combo positions and alias starts).
AutoMapRanges AutoMapRangesOf(const MappingPageState& state);
// The alias starts are the MODBUS defaults: bit, bit, word, word at 1, 10001, 40001, 50001.
bool HasDefaultAliases(const AutoMapRanges& ranges);

// The group's minimum in the units of a range: bits, or words for kinds 2 up,
// where each parameter of fixed size takes whole words of its own.
int AutoMapMinimumUnits(const AutoMapGroupRecord& group, int kind);

// Plans every group, sets its planned fields and texts and the problem word.
void PlanAutoMapLayout(AutoMapGroupTable& table, const AutoMapRanges& ranges);

}  // namespace ioconfig
