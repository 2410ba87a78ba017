#pragma once
// The page's range operations (later_operations.h) on the window: the
// "Range Unmap" radio and its unmap (range_unmap_command.h), and the
// "Normal Map/Unmap" radio that brings the single-address lists back. Range
// map itself is not built yet: it refuses every start, as before.
#include <optional>

#include "ioconfig/mapping/later_operations.h"
#include "ioconfig/mapping/mapping_frame.h"
#include "ioconfig/mapping/mapping_page.h"
#include "ioconfig/mapping/range_unmap_command.h"

namespace ioconfig {

class RangeMapping final : public RangeMapOperations {
public:
  // Wires the radios 1584 and 1586 of the window.
  RangeMapping(MappingFrame& frame, MappingPage& page);

  void OnRangeMapMode(const PageContext&) override {}
  void OnRangeUnmapMode(const PageContext& page) override;
  int PrepareRangeMap(const PageContext&) override { return 2; }
  void RangeMapApply(const PageContext&, int) override {}
  // The whole unmap runs here, asking its questions first; 0 when it changed
  // the working copy (or failed and was reported), so the lists follow.
  int PrepareRangeUnmap(const PageContext& page) override;
  void RangeUnmapApply(const PageContext& page) override;

private:
  void OnNormalMapMode();

  MappingFrame& frame_;
  MappingPage& page_;
  std::optional<RangeUnmapOutcome> last_;
};

}  // namespace ioconfig
