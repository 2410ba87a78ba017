#pragma once
// The Mapping Edit page and the Playback tab of the configuration tool's
// window: the three owner-data lists they share (1123, 1124, 1125), the
// range, address-view and channel/slot combos, the Map "<<", Unmap ">>" and
// "IO" buttons and the boxes beside them. The page holds the mapping state,
// is the list builders' view of the page, wires the window's controls to
// its handlers and calls the operations (map_command.h, unmap_command.h,
// playback_lists.h ...), which hold the rules. The window owns it and
// calls the entries below when a view is shown or its tree changes.
#include <functional>
#include <memory>
#include <optional>

#include "ioconfig/mapping/page/later_operations.h"
#include "ioconfig/mapping/page/mapping_frame.h"
#include "ioconfig/mapping/page/page_context.h"
#include "ui/dialog.h"
#include "ui/row_source.h"

namespace ioconfig {

class MappingPage final : public MappingPageView, private LinkListBuilders {
public:
  explicit MappingPage(MappingFrame& frame);
  ~MappingPage() override;
  MappingPage(const MappingPage&) = delete;
  MappingPage& operator=(const MappingPage&) = delete;

  // The operations that come later replace the stand-ins.
  void SetRangeMapping(std::unique_ptr<RangeMapOperations> operations) { rangeMap_ = std::move(operations); }
  void SetDirectLinks(std::unique_ptr<DirectLinkOperations> operations) { directLinks_ = std::move(operations); }
  void SetParamDoubleClick(std::unique_ptr<ParamDoubleClick> handler) { doubleClick_ = std::move(handler); }
  // A click in the left list on the AutoMap tab shows the group clicked.
  void SetAutoMapGroupShow(std::function<void()> show) { showAutoMapGroup_ = std::move(show); }

  // --- Entries the window calls ---
  // The Mapping Edit tab is shown (after SetAddressColumnHeader): the lists
  // are built afresh and the first row of the left list chosen.
  void ResetMappingEditLists();
  // The Playback tab is shown, or "Reverse view" changed on it.
  void SetupPlaybackPage();
  // Refills the range combos while they are empty (at most one entry).
  void FillAddressRangeCombo(const CString& systemName);
  void FillChannelSlotFilter();
  // Fills the address-view combo for the bus; busViews: a mapping tab that
  // shows the bus's addresses (false for Playback).
  void SetAddressColumnHeader(bool busViews);
  // The lists of the tab in view follow the left list's selection.
  void RefreshMappingPage();
  void ResetIoFilterForBus();
  // Every list is built afresh when next shown.
  void RequestListRebuild();
  // The lists read their rows from the page (a window made again needs it).
  void AttachRowSources();

  // --- Tree commands ---
  // "Playback Support" of the selected tree item's system.
  void OnPlaybackSupport();
  // "Config Elgal Cards" of a system.
  void OnConfigElgalCards(int systemId);
  // The system's bus type changed: its playback links go.
  void ClearSystemPlayback(int systemId);

  // --- The page's state, for the window and tests ---
  const MappingPageState& State() const { return state_; }
  int LastRangeSelection() const { return lastRangeSelection_; }
  int OutputRangeKind() const { return outputRangeKind_; }
  bool RangeMapPending() const { return rangeMapPending_; }
  // The page as the operations see it, its state read from the controls.
  PageContext Context();

  // --- MappingPageView ---
  void SetItemCount(MappingList list, int count, bool deleteItems) override;
  void SetRedraw(MappingList list, bool on) override;
  void SetBusy(bool busy) override;
  void SetStatusText(const CString& text) override;
  void RelayoutLists() override;
  void UpdateMapButtons() override;
  void SetIoFilterCheck(bool checked) override;

private:
  class ListRows;

  // --- LinkListBuilders: what the left-list rebuild dispatches ---
  void BuildDirectOutputList() override;
  void BuildDirectInputList() override;
  void BuildPlaybackInputList() override;
  void BuildPlaybackOutputList() override;

  void MapMessages();
  void SyncState();
  // The context as the state was last read: for painting rows.
  PageContext CurrentContext();
  PageTab CurrentPageTab();
  ui::Dialog& Window() { return frame_.Window(); }
  ui::ReportCtrl List(MappingList list);
  int FirstSelected(MappingList list);
  int SelectedCount(MappingList list);
  void SelectOnly(MappingList list, int row);
  void RefreshAllRows();
  void EnableSave();
  int MapMode();
  CString SystemComboText();
  void RebuildLists();

  // Range and address view (mapping_page_range.cpp).
  void OnRangeComboChange();
  void OnAddressViewChange();
  void OnChannelSlotChange();
  void OnRouteOptimisationChange(int position);
  void RebuildStatusLine(int leftRow);
  CString AddressStatusText(int leftRow);

  // Lists and buttons (mapping_page_lists.cpp).
  void SetupMappingEditColumns();
  void SetupColumns(MappingList list, bool parameterForm);
  void OnReverseView();
  void RefreshSelectionLists();
  void RefreshParamFirstLists(int leftRow);
  void RefreshAddressFirstLists(int leftRow);
  void OnLeftListClick();
  void OnRightListClick();
  void ClearAddressSelection();
  void ResetMapButtonCaptions();

  // Map, unmap and the boxes (mapping_page_commands.cpp).
  void OnMap();
  void OnUnmap();
  void MapSelected();
  void UnmapSelected();
  void OnIoButton();
  void OnDisplayEsn();
  void OnSupportedParams();
  void ReadSupportedParamsCheck();
  void OnIoFilter();
  void ShowRefusal(const CString& text, const CString& caption, unsigned style);

  // Playback (mapping_page_playback.cpp).
  void RefreshPlaybackLists();
  void MapPlayback();
  void UnmapPlayback();
  void AfterPlaybackChange(int leftRow, int rightRow);

  MappingFrame& frame_;
  MappingPageState state_;
  bool v1Compat_ = false;
  int lastRangeSelection_ = -1;
  int lastAddressViewSelection_ = -1;
  int outputRangeKind_ = 0;
  bool rangeMapPending_ = false;
  bool rangeMapListStale_ = true;
  bool directOutputsBuilt_ = false;
  bool supportedParamsOnly_ = true;
  int busyDepth_ = 0;
  std::optional<ui::WaitCursor> busy_;
  std::unique_ptr<ListRows> leftRows_;
  std::unique_ptr<ListRows> middleRows_;
  std::unique_ptr<ListRows> rightRows_;
  std::unique_ptr<RangeMapOperations> rangeMap_;
  std::unique_ptr<DirectLinkOperations> directLinks_;
  std::unique_ptr<ParamDoubleClick> doubleClick_;
  std::function<void()> showAutoMapGroup_;
};

}  // namespace ioconfig
