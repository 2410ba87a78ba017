// The native address space (native_address.h).
#include "ioconfig/addressing/buses/native_address.h"

namespace ioconfig {
namespace {

// One row per bus range kind, giving its width word, its access letter and its first native
// address. The table's order decides ties: GetRangeWidthAccess returns the first kind it finds
// selected.
struct KindFacts {
  RangeKind kind;
  const char* width;
  const char* access;
  int first;
};

// In the order the page tests them against the combo's selection.
constexpr KindFacts kKindFacts[] = {
    {RangeKind::kBitR, "BIT", "R", 10001},   {RangeKind::kBitW, "BIT", "W", 1},
    {RangeKind::kByteR, "BYTE", "R", 30001}, {RangeKind::kByteW, "BYTE", "W", 20001},
    {RangeKind::kWordR, "WORD", "R", 50001}, {RangeKind::kWordW, "WORD", "W", 40001},
};

}  // namespace

// Searches the table in order. A kind the table does not hold, such as "Direct IO", falls through
// to 0.
int FirstNativeAddress(RangeKind kind) {
  for (const KindFacts& facts : kKindFacts) {
    if (facts.kind == kind) return facts.first;
  }
  return 0;
}

// Integer division, so 10000 gives 0 and 10001 gives 1.
int AliasSpaceOf(int aliasStart) { return (aliasStart - 1) / kNativeRangeSize; }

// Bit inputs are tested before bit outputs here. So if more than one kind reports selected, the
// input kind's width and access win.
WidthAccess GetRangeWidthAccess(const MappingPageState& state) {
  for (const KindFacts& facts : kKindFacts) {
    if (state.IsSelected(facts.kind)) return {facts.width, facts.access};
  }
  return {"BIT", "R"};
}

// Tests outputs before inputs, unlike GetRangeWidthAccess. Two selected kinds can therefore
// resolve differently in the two functions.
int RangeBaseOfKind(const MappingPageState& state) {
  // Tested outputs first, as the page does.
  for (RangeKind kind : {RangeKind::kBitW, RangeKind::kBitR, RangeKind::kByteW, RangeKind::kByteR, RangeKind::kWordW,
                         RangeKind::kWordR}) {
    if (state.IsSelected(kind)) return FirstNativeAddress(kind);
  }
  return 0;
}

int GetDataTypeBits(const CString& dataType) {
  struct Width {
    const char* name;
    int bits;
  };
  static constexpr Width kWidths[] = {
      {"var", -1},  {"u16x4", 80},  {"drilldown", 608}, {"bitx256", 256}, {"bitx512", 512},
      {"bit", 1},   {"word", 16},   {"s16", 16},        {"u16", 16},      {"union16", 16},
      {"s32", 16},  {"u32", 16},    {"union32", 16},
  };
  // The first case-insensitive name match wins. Anything unmatched falls back to 8 bits.
  for (const Width& width : kWidths) {
    if (dataType.EqualsNoCase(width.name)) return width.bits;
  }
  return 8;
}

}  // namespace ioconfig
