#pragma once
// Range unmap: every mapping at the addresses chosen in the left list
// (address-first arrangement) goes, as one change of the working copy. An
// address with several mappings is asked about (dialog 166); a mapping whose
// input drives a playback output is asked about and takes its link with it.
// A statement that fails undoes the whole run and is reported.
#include <functional>
#include <optional>
#include <vector>

#include "ioconfig/mapping/page/map_command.h"
#include "ioconfig/mapping/range/multiple_mapping_dlg.h"
#include "ioconfig/mapping/page/page_context.h"

namespace ioconfig {

inline constexpr const char* kNoMappingsToUnmap = "There are no mappings to unmap.";
inline constexpr const char* kNoMappingsToUnmapCaption = "No Mappings to unmap";

struct RangeUnmapRequest {
  std::vector<int> leftRows;  // the selected addresses' rows, ascending
  MultipleMappingPrompt ask;
  // The playback question's text; true unmaps the mapping and drops its link.
  std::function<bool(const CString& question)> confirmDropPlayback;
};

struct RangeUnmapOutcome {
  std::optional<Refusal> refusal;  // nothing was to be done
  bool stopped = false;            // "Stop Operation": nothing changed
  int unmapped = 0;                // mappings removed and kept
  bool failed = false;             // a statement failed: nothing of the run stays
};

// "[Unit-Card1-IO3] also mapped for playback.\nProceeding ..."
CString PlaybackUnmapQuestion(const CString& unitText, const CString& card, const CString& io);

RangeUnmapOutcome RangeUnmapSelected(const PageContext& page, const RangeUnmapRequest& request);

}  // namespace ioconfig
