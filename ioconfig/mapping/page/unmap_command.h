#pragma once
// Unmap in the normal map mode: the rows chosen in the middle list lose
// their mapping, as one change of the working copy. Parameter-first: the
// chosen addresses of the parameter selected on the left. Address-first:
// the chosen parameters at the address selected on the left. An input
// whose playback link depends on the mapping is asked about first; No
// changes nothing (parameter-first) or ends the run there, the rows before
// it staying unmapped (address-first). A statement that fails undoes the
// whole run and is reported.
#include <functional>
#include <vector>

#include "ioconfig/mapping/page/page_context.h"

namespace ioconfig {

struct UnmapRequest {
  int leftRow = -1;             // the left list's first selected row
  std::vector<int> middleRows;  // the middle rows to unmap, ascending
  int middleCount = 0;          // rows of the middle list
  int middleSelected = 0;       // of them selected
  // Asked before a playback link is dropped; true goes on.
  std::function<bool()> confirmDropPlayback;
};

struct UnmapOutcome {
  int unmapped = 0;       // rows handled and kept ("Do not map" included)
  int target = 0;         // parameter-first: the count that means every address went
  bool declined = false;  // No to the playback question
  bool failed = false;    // a statement failed: nothing of the run stays
};

inline constexpr const char* kPlaybackQuestion =
    "This IO is also mapped for playback. Proceeding will lose this mapping. Continue?";
inline constexpr const char* kPlaybackQuestionCaption = "Playback IO";

// The refusal met before anything is read.
inline constexpr const char* kTooManySelectedAddress = "Too many selected address, please try again.";

// A mapping to remove: its address as the list table holds it (an Elgal
// point's number) and, on Elgal, the point's slot and unit.
struct Mapped {
  bool isAddress = false;  // false for the rows that stand for no address
  int address = 0;
  int slot = 0;
  int unit = 0;
};
struct RunStatements;
Mapped MappedOfRow(RunStatements& run, bool elgal, const char* table, int row);

class WorkingCopyChange;
// Deletes the parameter's map row at the address in the bus's map table
// (on Elgal the point of the range's type), and in the v1-compatible
// layout its companion's, as part of the change.
void DeleteMapping(WorkingCopyChange& change, RunStatements& run, const PageContext& page, int param,
                   const Mapped& mapped);

UnmapOutcome UnmapParamFirst(const PageContext& page, const UnmapRequest& request);
UnmapOutcome UnmapAddressFirst(const PageContext& page, const UnmapRequest& request);

}  // namespace ioconfig
