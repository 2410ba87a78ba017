#pragma once
// What the Mapping Edit page's range combo (1101), the Mapping View's range
// combo (1006) and the address-view combo (1283) offer for a bus, as plain
// rules: the page puts the entries into its combos.
#include <array>
#include <vector>

#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

inline constexpr const char* kDirectIoEntry = "Direct IO";
inline constexpr const char* kOsrAddressEntry = "OSR Address";
inline constexpr const char* kModbusAddressEntry = "Modbus Address";
inline constexpr const char* kV1AddressEntry = "v1 Address";

struct CatalogueRange {
  CString dataType;  // "BIT", "BYTE", "WORD"
  CString access;    // "W", "R"
};

// The catalogue's ranges of the bus in the combos' order (by end, then
// type, outputs first); the bus is compared without regard to case, with
// "_" read as a blank. None for an unknown bus.
std::vector<CatalogueRange> ReadBusRanges(sqlite3* catalogue, const CString& busType);

// "BIT    Output", "WORD    Input": the type, four blanks, the direction.
CString RangeEntryText(const CatalogueRange& range);

struct RangeComboFill {
  std::vector<CString> entries;
  std::array<int, kRangeKindCount> kindIndex{-1, -1, -1, -1, -1, -1, -1};
  int selection = 0;
  int lastRangeSelection = 0;  // what the page remembers afterwards
};

// Combo 1101: the ranges (MODBUS without byte ranges skips them; v1Bits
// keeps only the bit ranges), then "Direct IO". The remembered position is
// selected while it lies within the entries, else the first.
RangeComboFill FillRangeEntries(const std::vector<CatalogueRange>& ranges, bool modbus, bool showByteRanges,
                                bool v1Bits, int lastRangeSelection);

// Combo 1006: "(Full Range)" and the ranges (MODBUS without byte ranges skips them).
std::vector<CString> MappingViewRangeEntries(const std::vector<CatalogueRange>& ranges, bool modbus,
                                             bool showByteRanges);

struct AddressViewInput {
  CString busType;
  bool showByteRanges = true;
  bool busViews = true;         // a mapping tab that shows bus addresses
  bool v1Compat = false;        // the system combo's system is in the v1-compatible mode
  bool mappingEditTab = false;  // the Mapping Edit tab is current
  int lastSelection = -1;       // the remembered position; -1 none
};

struct AddressViewFill {
  std::vector<CString> entries;
  bool visible = false;
  int selection = 0;
  bool showOsrAddress = true;
  int lastSelection = -1;
  bool refillRanges = false;  // the range combo follows the view: empty and refill it
};

AddressViewFill FillAddressViewEntries(const AddressViewInput& in);

// The heading of the Mapping View's address column for the bus, when the
// view shows bus addresses; "" for a bus whose heading stays (ELGAL).
CString MappingViewAddressHeading(const CString& busType);

}  // namespace ioconfig
