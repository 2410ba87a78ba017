#pragma once
// The part of the Mapping Edit page's state that the bus address rules and
// the list builders read: the system and its bus, where each range kind sits
// in the range combo, the alias starts of the offered kinds, the page's
// boxes and combos, the IO-type filter words and the rebuild marks of the
// address-first lists. The page fills it; tests set it directly.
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
  bool mappingEditTab = true;  // the Mapping Edit tab is shown (others share the lists)
  bool displayEsn = false;     // "Display ESN": unit columns show ESNs
  bool v1AddressView = false;  // the address-view combo reads "v1 Address"
  int lastChannelSlotSelection = -1;
  CString channelSlotText;  // the channel/slot filter's chosen entry as shown

  std::array<int, kRangePositions> ioFilterTypeWord{};
  std::array<std::array<int, kFilterIoTypes>, kRangePositions> ioFilterParamChoice{};
  // Map states kept in the parameter-first arrangement: 1 mapped, 2 not
  // mapped, 4 "Do not map", 8 the status filter is on.
  std::array<int, kRangePositions> ioFilterStatusWord{7, 7, 7, 7, 7, 7, 7};
  bool ioFilterChecked = false;

  bool showAllInputs = false;          // "Show All Inputs" (Direct IO): bus-mapped inputs offered too
  bool supportedParamsOnly = false;    // "Supported Params" is checked
  bool supportedParamsVisible = true;  // ... and shown; hidden, unsupported rows always go
  // "Range Map" is chosen and its parameter filter has a selection, whose
  // text ("" keeps every parameter) narrows the candidates.
  bool rangeMapChecked = false;
  CString rangeMapParam;

  // Rebuild marks: the address-first source tables are rebuilt on their
  // next use only after something changed them.
  bool paramsAtAddressStale = true;
  bool unmappedParamsStale = true;
  bool directLinksStale = true;
  int lastDirectRebuild = -1;  // whether the last left-list rebuild was on "Direct IO"; -1 none

  int PositionOf(RangeKind kind) const { return rangeKindIndex[static_cast<int>(kind)]; }
  void SetPosition(RangeKind kind, int position) { rangeKindIndex[static_cast<int>(kind)] = position; }
  // True when the kind is offered and chosen in the range combo.
  bool IsSelected(RangeKind kind) const {
    const int position = PositionOf(kind);
    return position != -1 && position == rangeSelection;
  }
  // The chosen range position when the filter words have one for it, else -1.
  int FilterPosition() const { return rangeSelection >= 0 && rangeSelection < kRangePositions ? rangeSelection : -1; }
  // The alias start of an offered kind; 0 for a kind the combo lacks.
  int AliasStartOf(RangeKind kind) const {
    const int position = PositionOf(kind);
    return position >= 0 && position < kRangePositions ? rangeAliasStart[position] : 0;
  }
};

}  // namespace ioconfig
