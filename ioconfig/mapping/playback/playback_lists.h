#pragma once
// The Playback tab's lists, in the page's three lists. Address-first
// ("Reverse view" unchecked): left the 48 outputs, middle the input linked
// to the selected output, right the inputs without a link. Parameter-first:
// left the inputs that can be linked (DI I/Os whose 'value' is mapped on
// the system's bus), middle the selected input's output, right the outputs
// the system leaves free. Outputs read "Out1".."Out48". Each builder makes
// its table anew as one change and sets its list's row count.
#include "ioconfig/addressing/lists/mapping_page_view.h"

namespace ioconfig {

// Left lists (LIST2): the inputs, 'P' in Status for a linked one; the
// outputs, 'P' in OCCUPIED for one the system uses.
BuiltList BuildPlaybackInputList(const MappingListContext& ctx);
BuiltList BuildPlaybackOutputList(const MappingListContext& ctx);

// Middle lists (LIST3): the inputs linked to output `output`; the output
// of input `ioId` (none or one).
BuiltList BuildPlaybackLinkedInputList(const MappingListContext& ctx, int output);
BuiltList BuildPlaybackLinkedOutputList(const MappingListContext& ctx, int ioId);

// Right lists (LIST4): the inputs without a link; the outputs no input of
// the system uses.
BuiltList BuildFreePlaybackInputList(const MappingListContext& ctx);
BuiltList BuildFreePlaybackOutputList(const MappingListContext& ctx);

}  // namespace ioconfig
