#pragma once
// The Mapping View and Direct Mapping View tabs: list 1004 showing LIST1 (ioconfig/addressing/
// mapping_view.h) a screen at a time, its range combo (1006), "Used address
// only" (1085) and "Sort by" (1506). The window owns it beside the Mapping
// Edit page, whose state names the system and bus shown.
#include <functional>

#include "ioconfig/addressing/lists/mapping_view.h"
#include "ioconfig/mapping/page/mapping_frame.h"
#include "ioconfig/mapping/page/mapping_page.h"
#include "ui/row_source.h"

namespace ioconfig {

class MappingViewPage final : public ui::RowSource {
public:
  // stopBuilder: waits until the address-list builder no longer writes the
  // range tables.
  MappingViewPage(MappingFrame& frame, MappingPage& page, std::function<void()> stopBuilder);
  ~MappingViewPage() override;
  MappingViewPage(const MappingViewPage&) = delete;
  MappingViewPage& operator=(const MappingViewPage&) = delete;

  void SetupColumns();
  void Build();
  // The Direct Mapping View in the same list: its twelve columns, and the
  // links of the system chosen in combo 1086 (ioconfig/addressing/
  // direct_map_export.h).
  void SetupDirectColumns();
  void RefreshDirect();
  void Sort();
  void Clear();
  // The row as shown of the lowest address mapped for the tree item; -1 none.
  int FindFirstMappedRow(MappedItemLevel level, int id, const CString& busType);

  const CString& SortKey() const { return sortKey_; }
  bool Ready() const { return ready_; }

  bool ReadRows(int first, int count, std::vector<ui::RowCells>* rows) override;

private:
  void OnViewRangeChange();
  void OnUsedAddressOnly();
  MappingViewCells Cells();

  MappingFrame& frame_;
  MappingPage& page_;
  std::function<void()> stopBuilder_;
  CString sortKey_ = "ID";
  bool ready_ = false;
  int lastRangeSelection_ = -1;
};

}  // namespace ioconfig
