#pragma once
// The lists of the "Direct IO" range of the Mapping Edit page, where a
// digital input's 'value' (the source) is linked to digital outputs'
// 'desired' (the targets) without the field bus. Input-first ("Reverse view"
// clear): left the system's inputs, middle the outputs the selected input
// drives, right the outputs still free. Output-first: left the outputs,
// middle the input that drives the selected one, right the inputs it may be
// linked to. An input mapped on the bus is offered only with "Show All
// Inputs" ticked, unless it already drives a link. Each builder makes its
// table anew as one change, in the page's unit (or ESN) order, and sets its
// list's row count.
#include "ioconfig/addressing/lists/mapping_page_view.h"

namespace ioconfig {

// LIST2: the system's inputs, with their map states and "DIO" marks.
BuiltList BuildDirectInputList(const MappingListContext& ctx);
// LIST2: the outputs that are neither mapped on the bus nor written by a
// script (link targets included).
BuiltList BuildDirectOutputList(const MappingListContext& ctx);

// DIRECTLIST3 (no list of its own): every link target of the system with
// its source, in ESN order.
BuiltList BuildDirectLinkList(const MappingListContext& ctx);

// LIST3_FILTER: what the left list's row `leftRow` is linked to; the
// outputs it drives (input-first, from DIRECTLIST3) or its source.
BuiltList BuildLinkedParams(const MappingListContext& ctx, int leftRow);

// LIST4_FILTER, input-first: the outputs of the unmapped-parameter list
// LIST4 that no link, bus mapping or script uses yet.
BuiltList BuildDirectOutputCandidates(const MappingListContext& ctx);
// LIST4_FILTER, output-first: the inputs, less the one already linked to
// the left list's row `leftRow` (LIST3_FILTER is built on the way).
BuiltList BuildDirectInputCandidates(const MappingListContext& ctx, int leftRow);

// The ParamID of a list table's row as shown (row n has ID n + 1); 0 when
// there is no such row.
int ParamIdOfRow(sqlite3* scratch, const char* table, int row);

}  // namespace ioconfig
