#pragma once
// Which unit, I/O and parameter a parameter row of the page's lists shows,
// found again from the texts the row shows (unit name or ESN, card number,
// I/O number, parameter name) within the chosen system. The texts are
// bound, never pasted into the statement.
#include "ioconfig/mapping/page/page_context.h"

namespace ioconfig {

constexpr int kUnsupportedParamRow = -2;

// The IOID of the row's I/O; -1 for a negative row or when nothing matches.
int FindIoIdOfRow(const PageContext& page, MappingList list, int row);

// The IOParamID of the row's parameter; -1 when nothing matches; -2
// (kUnsupportedParamRow) when the parameter is shown in parentheses (its
// unit's firmware does not support it) in any list but the middle one,
// which is read without them.
int FindIoParamIdOfRow(const PageContext& page, MappingList list, int row);

}  // namespace ioconfig
