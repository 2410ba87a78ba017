#pragma once
// Range map: the parameters chosen in the right list (address-first
// arrangement, up to 1000) take consecutive addresses from the free start
// address chosen on the left, in list order, each as many addresses as it
// needs, as one change of the working copy. A start without room or with
// the wrong alignment refuses before anything is written; a statement that
// fails undoes the whole run and is reported.
#include <optional>
#include <vector>

#include "ioconfig/mapping/page/map_command.h"
#include "ioconfig/mapping/page/page_context.h"

namespace ioconfig {

// What the preparation found, as the page's Map button reads it.
inline constexpr int kRangeMapRefused = 2;  // a message says why
inline constexpr int kRangeMapNoRoom = 1;
// kMisalignedBase (32600): the start has the wrong alignment.

struct RangeMapRequest {
  int leftRow = -1;            // the start address's row; -1 none
  int leftCount = 0;           // rows of the left list
  std::vector<int> rightRows;  // the parameters' rows, ascending
};

struct RangeMapOutcome {
  int result = 0;                  // 0 mapped; else a code above
  std::optional<Refusal> refusal;  // with kRangeMapRefused
  int mapped = 0;
  bool failed = false;
};

RangeMapOutcome RangeMapSelected(const PageContext& page, const RangeMapRequest& request);

}  // namespace ioconfig
