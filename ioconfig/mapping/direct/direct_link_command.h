#pragma once
// Linking and unlinking on the "Direct IO" range: the parameter of the left
// list's row is paired with each chosen row of the right list (link) or of
// the middle list (unlink), the input always the source. The pairs go to
// TempDirectMapping and the bus's Temp<stem>DirectMap alike, as one change
// of the working copy. A parameter its unit's firmware does not support
// ends the run as a refusal: the pairs handled before it stay. A statement
// that fails undoes the whole run and is reported. An output has one
// source: linking it again replaces its earlier link.
#include <optional>
#include <vector>

#include "ioconfig/mapping/page/map_command.h"
#include "ioconfig/mapping/page/page_context.h"

namespace ioconfig {

struct DirectLinkOutcome {
  std::optional<Refusal> refusal;
  int changed = 0;      // pairs stored or removed, and kept
  bool failed = false;  // a statement failed: nothing of the run stays
};

// `rows`: the rows of the right list (link) or the middle list (unlink),
// handled in the order given.
DirectLinkOutcome LinkDirect(const PageContext& page, int leftRow, const std::vector<int>& rows);
DirectLinkOutcome UnlinkDirect(const PageContext& page, int leftRow, const std::vector<int>& rows);

}  // namespace ioconfig
