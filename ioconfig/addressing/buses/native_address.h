#pragma once
// The native address space: 60,000 addresses in six ranges of 10,000 (bit
// outputs and inputs, byte outputs and inputs, word outputs and inputs),
// the same for every bus. Every bus address is derived from it.
#include "ioconfig/addressing/page_state.h"
#include "platform/cstring.h"

namespace ioconfig {

constexpr int kNativeAddressCount = 60000;
constexpr int kNativeRangeSize = 10000;

// The first native address of a kind (1, 10001, 20001, 30001, 40001, 50001);
// 0 for "Direct IO".
int FirstNativeAddress(RangeKind kind);

// The alias space of an alias start: (start - 1) / 10000, truncated toward
// zero, so 0 and 1..10000 give 0 and 40001..50000 give 4.
int AliasSpaceOf(int aliasStart);

// The width word and access letter of the kind chosen in the range combo;
// "BIT", "R" when nothing or "Direct IO" is chosen.
struct WidthAccess {
  CString width;
  CString access;
};
WidthAccess GetRangeWidthAccess(const MappingPageState& state);

// The first native address of the kind chosen in the range combo; 0 when no
// bus range is chosen.
int RangeBaseOfKind(const MappingPageState& state);

// The bits AutoMap reserves for a parameter of the data type (name compared
// without regard to case): -1 for "var", 8 for a type it does not know.
int GetDataTypeBits(const CString& dataType);

}  // namespace ioconfig
