#pragma once
// The middle and right lists of the parameter-first arrangement ("Reverse
// view" checked): the addresses the parameter selected on the left is
// mapped to (LIST3) and the addresses it may still take (LIST4).
#include "ioconfig/addressing/lists/mapping_page_view.h"
#include "platform/cstring.h"

namespace ioconfig {

// The texts of a left-list row as the list shows them: unit (its ESN with
// "Display ESN"), card and I/O numbers, parameter and status.
struct ParamRowTexts {
  CString unit;
  CString card;
  CString io;
  CString param;
  CString status;
};

// The texts of LIST2's row `row` (from 0); all empty when there is none.
ParamRowTexts ReadParamRow(sqlite3* scratch, const MappingPageState& state, int row);

// LIST3: the parameter's mapped addresses ascending, then the rows "Direct IO
// mapping" and "Target of script" when its status says so.
BuiltList BuildParamAddressList(const MappingListContext& ctx, const ParamRowTexts& row);

// LIST4 for the parameter of LIST2's row `leftRow`: "Do not map" (address
// 0) and the addresses of the chosen range it may take. Inputs are offered
// only free addresses; outputs also addresses other parameters use. With no
// row (-1) LIST4 and the right list stay as they are.
BuiltList BuildFreeAddressList(const MappingListContext& ctx, int leftRow);

}  // namespace ioconfig
