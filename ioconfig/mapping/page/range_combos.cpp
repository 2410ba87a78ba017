// What the Mapping Edit page's range combo (1101), the Mapping View's range
// combo (1006) and the address-view combo (1283) offer for a bus, as plain
// rules (range_combos.h).
#include "ioconfig/mapping/page/range_combos.h"

#include "configdb/sql_helpers.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 71170;

// Data types are compared exactly as the catalogue gives them.
bool IsByte(const CatalogueRange& range) { return range.dataType == "BYTE"; }
bool IsWord(const CatalogueRange& range) { return range.dataType == "WORD"; }

// Access "W" is an output and any other access an input; any data type other than BYTE or WORD
// counts as a bit range.
RangeKind KindOf(const CatalogueRange& range) {
  const bool output = range.access == "W";
  if (IsByte(range)) return output ? RangeKind::kByteW : RangeKind::kByteR;
  if (IsWord(range)) return output ? RangeKind::kWordW : RangeKind::kWordR;
  return output ? RangeKind::kBitW : RangeKind::kBitR;
}

}  // namespace

std::vector<CatalogueRange> ReadBusRanges(sqlite3* catalogue, const CString& busType) {
  CString bus = busType;
  bus.MakeUpper();
  // "ivc_mux" becomes "IVC MUX", which is matched against upper(BusType).
  bus.Replace('_', ' ');
  std::vector<CatalogueRange> ranges;
  configdb::SqlRows rows(catalogue,
                         "SELECT DataType, Access FROM MapAddressRangeView WHERE upper(BusType) = ? ORDER BY End, "
                         "DataType, Access DESC",
                         kTrace, {bus});
  while (rows.Next()) ranges.push_back({rows.Text(0), rows.Text(1)});
  return ranges;
}

CString RangeEntryText(const CatalogueRange& range) {
  return range.dataType + "    " + (range.access == "W" ? "Output" : "Input");
}

RangeComboFill FillRangeEntries(const std::vector<CatalogueRange>& ranges, bool modbus, bool showByteRanges,
                                bool v1Bits, int lastRangeSelection) {
  RangeComboFill fill;
  for (const CatalogueRange& range : ranges) {
    if (modbus && !showByteRanges && IsByte(range)) continue;
    // With v1Bits a Modbus bus keeps only its bit ranges.
    if (modbus && v1Bits && (IsByte(range) || IsWord(range))) continue;
    // kindIndex keeps the entry position of each kind offered, the last one when a kind repeats;
    // kinds not offered stay -1.
    fill.kindIndex[static_cast<std::size_t>(KindOf(range))] = static_cast<int>(fill.entries.size());
    fill.entries.push_back(RangeEntryText(range));
  }
  const int n = static_cast<int>(fill.entries.size());
  fill.kindIndex[static_cast<std::size_t>(RangeKind::kDirectIo)] = n;
  // "Direct IO" is always last, at position n.
  fill.entries.push_back(kDirectIoEntry);
  // A remembered position up to n, Direct IO included, is kept: with three ranges, 3 stays while 4
  // or -1 falls back to 0.
  if (lastRangeSelection == -1 || lastRangeSelection > n) {
    fill.selection = 0;
    fill.lastRangeSelection = 0;
  } else {
    fill.selection = lastRangeSelection;
    fill.lastRangeSelection = lastRangeSelection;
  }
  return fill;
}

std::vector<CString> MappingViewRangeEntries(const std::vector<CatalogueRange>& ranges, bool modbus,
                                             bool showByteRanges) {
  // "(Full Range)" is always position 0, which Build treats as the full range.
  std::vector<CString> entries{"(Full Range)"};
  for (const CatalogueRange& range : ranges) {
    if (modbus && !showByteRanges && IsByte(range)) continue;
    entries.push_back(RangeEntryText(range));
  }
  return entries;
}

AddressViewFill FillAddressViewEntries(const AddressViewInput& in) {
  AddressViewFill fill;
  const CString& bus = in.busType;
  const bool modbus = bus.EqualsNoCase("MODBUS");
  // OSR Address comes first except on Modbus without byte ranges.
  if (!modbus || in.showByteRanges) fill.entries.push_back(kOsrAddressEntry);
  fill.visible = true;
  if (modbus && in.busViews) {
    fill.showOsrAddress = in.showByteRanges;
    fill.entries.push_back(kModbusAddressEntry);
    // The v1 entry is offered only for a v1-compatible system on the Mapping Edit tab.
    if (in.v1Compat && in.mappingEditTab) fill.entries.push_back(kV1AddressEntry);
  } else {
    const char* own = nullptr;
    if (bus.EqualsNoCase("IVC PRO")) own = "IVC PRO Address";
    if (bus.EqualsNoCase("IVC 64")) own = "IVC 64 Address";
    if (bus.EqualsNoCase("IVC MUX")) own = "IVC MUX Address";
    if (bus.EqualsNoCase("ELGAL")) own = "ELGAL Address";
    if (bus.EqualsNoCase("Parallel Controller")) own = "Parallel Address";
    if (in.busViews && own != nullptr) {
      fill.entries.push_back(own);
      fill.showOsrAddress = false;
    } else {
      // A bus without its own entry, or a tab without bus views, hides the combo and shows OSR
      // addresses.
      fill.showOsrAddress = true;
      fill.visible = false;
    }
  }
  const int count = static_cast<int>(fill.entries.size());
  // Example: IVC PRO with byte ranges lists OSR and IVC PRO Address, so it selects 1; Modbus
  // without byte ranges selects 0, its Modbus entry; the clamp keeps the selection within the
  // entries.
  fill.selection = fill.showOsrAddress || !in.showByteRanges ? 0 : 1;
  if (fill.selection >= count) fill.selection = count - 1;
  fill.lastSelection = in.lastSelection;
  auto showsOsr = [&fill](int position) {
    return position >= 0 && position < static_cast<int>(fill.entries.size()) &&
           fill.entries[static_cast<std::size_t>(position)] == kOsrAddressEntry;
  };
  // A remembered position counts only within the entries, and only the Mapping Edit tab restores
  // it, with the OSR flag following that entry.
  const bool remembered = in.lastSelection != -1 && in.lastSelection < count;
  if (remembered && in.mappingEditTab) {
    fill.selection = in.lastSelection;
    fill.showOsrAddress = showsOsr(fill.selection);
  }
  if (modbus && in.busViews && in.v1Compat && in.mappingEditTab) {
    if (!remembered) {
      // Unremembered, the v1 entry is chosen: position 2 after OSR and Modbus, or 1 when OSR is
      // absent.
      fill.selection = in.showByteRanges ? 2 : 1;
      fill.lastSelection = fill.selection;
      fill.showOsrAddress = false;
    }
    fill.refillRanges = true;
  }
  return fill;
}

CString MappingViewAddressHeading(const CString& busType) {
  // ELGAL and any unknown bus get "", so their heading stays.
  if (busType.EqualsNoCase("MODBUS")) return "MODBUS Addr";
  if (busType.EqualsNoCase("IVC PRO")) return "IVC PRO Addr";
  if (busType.EqualsNoCase("IVC 64")) return "IVC 64 Addr";
  if (busType.EqualsNoCase("IVC MUX")) return "IVC MUX Addr";
  if (busType.EqualsNoCase("Parallel Controller")) return "Parallel Addr";
  return CString();
}

}  // namespace ioconfig
