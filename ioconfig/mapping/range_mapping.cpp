/*
 * Connects the mapping page's range radios to the window and runs range unmap through it. The
 * "Range Unmap" radio rebuilds the full address list and switches the left list to
 * multi-selection. PrepareRangeUnmap then runs RangeUnmapSelected with prompts bound to the window
 * and keeps the outcome in last_. RangeUnmapApply consumes that outcome to refresh the lists, so
 * Prepare must run first; Apply with nothing stored does nothing. The "Normal" radio restores the
 * single-address controls.
 */
#include "ioconfig/mapping/range_mapping.h"

#include "configdb/sql_helpers.h"
#include "ioconfig/addressing/left_list.h"
#include "ioconfig/mapping/page_controls.h"
#include "ui/interaction.h"

namespace ioconfig {

// Only the unmap and normal radios get handlers here; each lambda captures this, so this object
// must outlive any click on them.
RangeMapping::RangeMapping(MappingFrame& frame, MappingPage& page) : frame_(frame), page_(page) {
  ui::Dialog& w = frame_.Window();
  w.On(ui::BN_CLICKED, page::kRangeUnmapRadio, [this] { OnRangeUnmapMode(page_.Context()); });
  w.On(ui::BN_CLICKED, page::kNormalMapRadio, [this] { OnNormalMapMode(); });
}

void RangeMapping::OnNormalMapMode() {
  ui::Dialog& w = frame_.Window();
  w.Item(page::kRangeMapParamCombo).Show(false);
  w.Report(page::kLeftList).SetSingleSelection(true);
  w.Button(page::kIoFilterBox).SetCheck(false);
  w.Item(page::kIoFilterBox).Show(true);
  w.Item(page::kReverseView).Show(true);
  w.Item(page::kShowAllInputs).Show(page_.Context().DirectIo());
  page_.ResetMappingEditLists();
}

// Unlike the normal mode, the left list shows every address, occupied ones included. Row 0 is
// selected and the page refreshed only when LIST2 has rows, so an empty list leaves nothing
// chosen.
void RangeMapping::OnRangeUnmapMode(const PageContext& page) {
  ui::Dialog& w = frame_.Window();
  w.Item(page::kRangeMapParamCombo).Show(false);
  w.Button(page::kIoFilterBox).SetCheck(false);
  w.Item(page::kIoFilterBox).Show(false);
  w.Item(page::kReverseView).Show(false);
  w.Item(page::kShowAllInputs).Show(false);
  page.View().SetItemCount(MappingList::kRight, 0, true);
  BuildAddressList(page.lists);
  ui::ReportCtrl left = w.Report(page::kLeftList);
  for (int row : left.GetSelectedRows()) left.SetSelected(row, false);
  if (configdb::CountRows(page.Db().scratch, "LIST2") != 0) {
    left.SetSelected(0, true);
    left.SetSelectionMark(0);
    page_.RefreshMappingPage();
  }
  page.View().UpdateMapButtons();
  // Several addresses may be chosen at once.
  left.SetSingleSelection(false);
}

// Selected rows go over as GetSelectedRows returns them. The prompt lambdas hold w by reference,
// which stays valid because they are called only inside RangeUnmapSelected, before this method
// returns.
int RangeMapping::PrepareRangeUnmap(const PageContext& page) {
  ui::Dialog& w = frame_.Window();
  RangeUnmapRequest request;
  request.leftRows = w.Report(page::kLeftList).GetSelectedRows();
  request.ask = [&w](int address) { return AskMultipleMapping(&w, address); };
  request.confirmDropPlayback = [&w](const CString& question) {
    return ui::MessageBox(question.str(), "Playback IO",
                          platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2, &w) == ui::IDYES;
  };
  last_ = RangeUnmapSelected(page, request);
  if (last_->refusal) {
    ui::MessageBox(last_->refusal->text.str(), last_->refusal->caption.str(), last_->refusal->style, &w);
  }
  // 0 means the working copy changed or a failure was reported, so the lists must follow; 1 covers
  // stop, refusal, or nothing unmapped.
  return last_->unmapped > 0 || last_->failed ? 0 : 1;
}

void RangeMapping::RangeUnmapApply(const PageContext& page) {
  if (!last_) return;
  ui::Dialog& w = frame_.Window();
  ui::ReportCtrl left = w.Report(page::kLeftList);
  if (last_->unmapped > 0) {
    page.State().unmappedParamsStale = true;
    w.Item(page::kSaveButton).Enable(true);
    frame_.ClearMappingView();
  }
  // The left list keeps every address, with the marks of what is left.
  BuildAddressList(page.lists);
  // The rebuild keeps the previous row indices selectable, so the selection is cleared to avoid
  // pointing at an address that was just emptied.
  for (int row : left.GetSelectedRows()) left.SetSelected(row, false);
  page.View().SetItemCount(MappingList::kMiddle, 0, true);
  page.View().SetItemCount(MappingList::kRight, 0, true);
  page.View().UpdateMapButtons();
  page.View().SetStatusText("");
  last_.reset();
}

}  // namespace ioconfig
