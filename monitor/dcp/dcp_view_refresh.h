#pragma once
// The DCP monitor's refresh without a window: the walk over the engine's
// networks, units, cards and I/O entries that finds or inserts each row,
// writes only the cells whose text changed, counts the summary and stores
// the problem categories; the column click and the sort.
//
// The model is read only inside the worker's sent refresh (WM_USER+2, the
// worker waiting): RefreshViews with `insideSentRefresh` false reads
// nothing, marks the refresh pending and asks the engine for a prompt one.
// A unit command that changes a model word writes it under the engine's
// modelLock.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "monitor/dcp/dcp_view_list.h"
#include "monitor/dcp/dcp_view_tables.h"

namespace sysdef {
class SystemCompiler;
class SystemTree;
class NetNode;
class UnitNode;
class CardNode;
struct TreeIoEntry;
struct UnitRecord;
}  // namespace sysdef

namespace monitor {

class DcpMonitorEngine;
struct DcpUnitWords;

// Counter columns of the summary.
enum DcpCounter : int { kCountListed = 0, kCountPresent = 1, kCountMissing = 2, kCountExtra = 3, kCountOn = 4 };

// The sort a list kind is in, as CompareMonitorRows takes it.
struct DcpSortParams {
  int column = 0;
  int sortType = kSortText;
  uint32_t descendingMask = 0;  // bit c: column c sorts descending
};
// The order of two rows by the sort column's cells (first 40 characters):
// blanks (empty or one space) after everything in both directions, numbers
// by value, type 4 then by the text after the number. Column 0 and sort
// types of 6 and more compare equal.
int CompareMonitorCells(const std::string& first, const std::string& second, int sortType, bool descending);
int CompareMonitorRows(const DcpMonitorList& list, DcpRowData first, DcpRowData second, const DcpSortParams& sort);

// What the refresh reads: all three may be null (nothing shown).
struct DcpModelRefs {
  DcpMonitorEngine* engine = nullptr;
  sysdef::SystemTree* tree = nullptr;
  sysdef::SystemCompiler* model = nullptr;
};

// Cell texts (each " " where the monitor shows a blank).
std::string DcpTemperatureText(uint8_t code, uint16_t voltage, uint16_t firmware);  // "25.5C", "-0.5C", '*' estimated
std::string DcpVoltageText(uint16_t millivolts);                                    // "12.345V"
std::string DcpBasePowerText(int code);                                             // mW label of 0..27
std::string DcpUnitTypeText(uint16_t firmware, int networkId, bool dataCollection);  // "Base", "DCP", "Tvx", ...
std::string DcpFirmwareText(uint16_t firmware, const std::string& firmwareText, bool detailMode);  // "3.05"
std::string DcpReadingTimeText(int32_t time);  // "%2d/%02d/%02d %2d:%02d:%02d" local; " " for 0
// Dig Ins parameter 2 (period in 1/2048 s): ms, or "rate/hr" with rates.
std::string DcpDiPeriodText(uint32_t value, bool showRates);
// The problems button: hidden (false) for 0, else its caption.
bool DcpProblemButton(int problems, std::string& caption);

// The dialog's view state and the refresh over it. One per dialog, used on
// the UI thread only.
class DcpMonitorViews {
public:
  DcpMonitorViews(DcpMonitorList& list, DcpMonitorSurface& surface);

  // Opening: the tab table (and its tabs and summary rows through the
  // surface), sort columns, limited mode (no I/O tabs, no extras, blank
  // Status).
  void Open(bool hasDirectLinks, bool limitedMode);
  const DcpTabTable& Tabs() const { return tabs_; }

  // Shows list kind `kind` (ShowTab's steps for the list): columns from
  // DcpColumns, the refresh (when `insideSentRefresh`; else pending), the
  // sort column swapped with show-names and the sort. Nothing when `kind`
  // is already current unless `force` (RebuildTab).
  void ShowKind(int kind, const DcpModelRefs& refs, bool insideSentRefresh, bool force = false);
  // One refresh; false when it read nothing (outside a sent refresh).
  bool RefreshViews(const DcpModelRefs& refs, bool insideSentRefresh);
  // A pending refresh (asked for outside a sent refresh) is due.
  bool RefreshPending() const { return refreshPending_; }
  // A click on a column header of the main list.
  void OnColumnClick(int column);

  // Rows and cells (used by the refresh; public for the unit commands).
  int FindOrInsertRow(DcpRowData data, int after);
  // 1 changed, 0 unchanged or a text replaced by blanks.
  int SetCell(int row, int column, const std::string& text);
  // Fills (row >= 0) or only counts (row -1 or -2) one I/O row of `kind`
  // (kDcpKindDirectIo: one side of a link row, at the current column
  // offset). What it keeps in the entry: TreeIoEntry::monitorValue the
  // CRC of its block parameter (-1 none yet), ::reserved the count of that
  // block's changes, ::monitor[1] a Dig Out's state index (the
  // "Information" text's).
  void ShowIoRow(const DcpModelRefs& refs, sysdef::NetNode& net, sysdef::UnitNode& unit, sysdef::CardNode& card,
                 sysdef::TreeIoEntry& entry, int row, int kind);

  // Check boxes and options (the dialog pushes them before a refresh).
  DcpColumnOptions options;
  bool ignoreUnused = false;
  bool limitedMode = false;

  int CurrentKind() const { return currentKind_; }
  const std::vector<DcpColumn>& Columns() const { return columns_; }
  int Counter(int kind, int counter) const { return counts_[static_cast<std::size_t>(kind)][static_cast<std::size_t>(counter)]; }
  DcpSortParams Sort() const;
  int SortColumnOf(int kind) const { return sortColumn_[static_cast<std::size_t>(kind)]; }
  // Debug lines "Not Listed" wrote in the last refresh.
  int NotListedLines() const { return notListedLines_; }
  // The problem categories the last refresh stored (5 .. 10).
  const std::array<int, 11>& Problems() const { return problems_; }

private:
  struct Walk;
  void ApplyColumns();
  void ShowNamesChange(bool& changed);
  void UnitRow(Walk& w, sysdef::NetNode& net, sysdef::UnitNode& unit, const DcpUnitWords& words,
               const sysdef::UnitRecord* record);
  void NetworkRow(Walk& w, sysdef::NetNode& net);
  void DirectLinks(Walk& w, sysdef::NetNode& net);
  void UnitIos(Walk& w, sysdef::NetNode& net, sysdef::UnitNode& unit, const DcpUnitWords& words,
               sysdef::UnitRecord* record);
  const char* UnitStatusText(Walk& w, const sysdef::NetNode& net, const DcpUnitWords& words,
                             const sysdef::UnitRecord* record);
  void ShowIoRowOf(const DcpModelRefs& refs, sysdef::NetNode& net, sysdef::UnitNode& unit, const DcpUnitWords& words,
                   sysdef::UnitRecord* record, sysdef::CardNode& card, sysdef::TreeIoEntry& entry, int row, int kind);
  // The compiled record of a unit, through an index of the model's records
  // made again whenever the model or its record list changes.
  sysdef::UnitRecord* RecordOf(sysdef::SystemCompiler* model, const sysdef::UnitNode& unit);
  int EnsureTab(int kind);
  void Count(int kind, bool present, bool captured, uint32_t* capturedFlags, uint32_t capturedBit);
  void WriteSummary();
  void SortNow();

  DcpMonitorList& list_;
  DcpMonitorSurface& surface_;
  DcpTabTable tabs_;
  std::vector<DcpColumn> columns_;
  std::array<std::array<int, 5>, kDcpKinds> counts_{};
  std::array<std::array<long, 5>, kDcpKinds> written_{};
  std::array<std::array<int, 64>, kDcpKinds> sortTypes_{};
  std::array<int, kDcpKinds> sortColumn_{};
  std::array<uint32_t, kDcpKinds> descending_{};
  int currentKind_ = -1;
  int columnOffset_ = 0;
  int informationColumn_ = -1;
  bool redrawOff_ = false;
  bool resortDue_ = false;
  int lastSortColumn_ = -1;
  bool cachedShowNames_ = false;
  bool refreshPending_ = false;
  int notListedLines_ = 0;
  std::array<int, 11> problems_{};
  std::map<std::array<uint8_t, 8>, sysdef::UnitRecord*> recordIndex_;
  const void* indexedModel_ = nullptr;
  const void* indexedRecords_ = nullptr;
  std::size_t indexedCount_ = 0;
};

}  // namespace monitor
