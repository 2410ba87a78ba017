#pragma once
// The part of the Mapping Edit page's state that the bus address rules read:
// the system and its bus, where each range kind sits in the range combo, the
// alias starts of the offered kinds, the address-view and byte-range flags
// and the IO-type filter words. The page fills it; tests set it directly.
#include <array>

#include "platform/cstring.h"

namespace ioconfig {

// Range kinds in the order the page keeps their combo positions.
enum class RangeKind { kBitR = 0, kBitW, kByteR, kByteW, kWordR, kWordW, kDirectIo };
constexpr int kRangeKindCount = 7;
// Entries the range combo can hold: six bus ranges and "Direct IO".
constexpr int kRangePositions = 7;
// IO types of the filter's parameter choices, in order: DI, DO, AI, AO, II,
// SCRIPT, SER_ARRAY, SER_IO.
constexpr int kFilterIoTypes = 8;

struct MappingPageState {
  int systemId = 0;  // the system chosen in the system combo
  CString busType;   // its BusType as stored, for example "IVC MUX"
  // Program-wide: the alias mode whose description names v1 compatibility.
  int v1CompatMode = 1;

  std::array<int, kRangeKindCount> rangeKindIndex{-1, -1, -1, -1, -1, -1, -1};
  int rangeSelection = -1;  // current position of the range combo
  std::array<int, kRangePositions> rangeAliasStart{};  // by combo position

  bool showOsrAddress = true;  // address columns show native addresses
  bool showByteRanges = true;  // byte ranges are offered
  bool reverseView = false;    // "Reverse view" is checked
  int lastChannelSlotSelection = -1;

  std::array<int, kRangePositions> ioFilterTypeWord{};
  std::array<std::array<int, kFilterIoTypes>, kRangePositions> ioFilterParamChoice{};
  bool ioFilterChecked = false;

  int PositionOf(RangeKind kind) const { return rangeKindIndex[static_cast<int>(kind)]; }
  void SetPosition(RangeKind kind, int position) { rangeKindIndex[static_cast<int>(kind)] = position; }
  // True when the kind is offered and chosen in the range combo.
  bool IsSelected(RangeKind kind) const {
    const int position = PositionOf(kind);
    return position != -1 && position == rangeSelection;
  }
  // The alias start of an offered kind; 0 for a kind the combo lacks.
  int AliasStartOf(RangeKind kind) const {
    const int position = PositionOf(kind);
    return position >= 0 && position < kRangePositions ? rangeAliasStart[position] : 0;
  }
};

}  // namespace ioconfig
