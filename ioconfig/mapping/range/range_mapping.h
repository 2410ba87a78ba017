#pragma once
// The page's range operations (later_operations.h) on the window: the
// "Range Unmap" radio and its unmap (range_unmap_command.h), and the
// "Normal Map/Unmap" radio that brings the single-address lists back, the
// "Range Map" radio with its parameter filter (combo 1286) and the range
// map (range_map_command.h).
#include <optional>

#include "ioconfig/mapping/page/later_operations.h"
#include "ioconfig/mapping/page/mapping_frame.h"
#include "ioconfig/mapping/page/mapping_page.h"
#include "ioconfig/mapping/range/range_map_command.h"
#include "ioconfig/mapping/range/range_unmap_command.h"

namespace ioconfig {

class RangeMapping final : public RangeMapOperations {
public:
  // Wires the radios 1584 and 1586 of the window.
  RangeMapping(MappingFrame& frame, MappingPage& page);

  void OnRangeMapMode(const PageContext& page) override;
  void OnRangeUnmapMode(const PageContext& page) override;
  // The whole range map runs here once the start is accepted; the result
  // as the page reads it.
  int PrepareRangeMap(const PageContext& page) override;
  void RangeMapApply(const PageContext& page, int lastRow) override;
  // The whole unmap runs here, asking its questions first; 0 when it changed
  // the working copy (or failed and was reported), so the lists follow.
  int PrepareRangeUnmap(const PageContext& page) override;
  void RangeUnmapApply(const PageContext& page) override;

private:
  void OnNormalMapMode();
  void OnParamFilterChange();
  void FillParamFilterCombo(const PageContext& page);
  // Leaves only the free addresses in the left list.
  void DropOccupiedAddresses(const PageContext& page);

  MappingFrame& frame_;
  MappingPage& page_;
  std::optional<RangeUnmapOutcome> last_;
  std::optional<RangeMapOutcome> lastMap_;
  int lastParamFilter_ = -1;
};

}  // namespace ioconfig
