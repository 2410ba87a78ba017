#pragma once
// What the DCP system monitor shows, as data: its tab kinds with their
// captions, the tab and summary tables that grow as I/O kinds appear, and
// the columns of each kind. The dialog builds its controls from these; the
// refresh (dcp_view_refresh.h) fills them.
#include <array>
#include <string>
#include <vector>

namespace sysdef {
class SystemCompiler;
}

namespace monitor {

// The tab kinds; a kind's index is used everywhere (tab table, counters,
// sort columns). I/O kind k shows on kind k + 2, I/O kind 8 with kind 6 on
// "Serial".
enum DcpTabKind : int {
  kDcpKindNetworks = 0,
  kDcpKindUnits = 1,
  kDcpKindDigIns = 2,
  kDcpKindDigOuts = 3,
  kDcpKindAnIns = 4,
  kDcpKindAnOuts = 5,
  kDcpKindInternals = 6,
  kDcpKindVirtuals = 7,
  kDcpKindSerial = 8,
  kDcpKindScripts = 9,
  kDcpKindDirectIo = 10,
  kDcpKindRouting = 11,
  kDcpKindSystem = 12,
};
constexpr int kDcpKinds = 13;
constexpr int kDcpNoTab = 12;  // a kind's tab position when it has none
// "Networks" ... "System"; "" outside 0..12.
const char* DcpKindCaption(int kind);
// The tab kind of an I/O kind 0..8; -1 for any other.
int DcpKindOfIo(int ioKind);

// The tabs and summary rows shown, in kind order. Tab positions and summary
// rows move right when an I/O kind's tab is inserted before them.
struct DcpTabTable {
  std::array<int, kDcpKinds> kindAt{};    // kind of each tab position; -1 past `count`
  std::array<int, kDcpKinds> positionOf{};  // tab position of each kind; kDcpNoTab for none
  int count = 0;
  std::array<int, kDcpKinds> summaryKind{};  // kind of each summary row; -1 none
  int summaryRows = 0;

  // The opening table: "Networks", "Units", "Direct IO" when the system has
  // direct links, "Routing", "System"; summary rows for every tab but the
  // two trees.
  static DcpTabTable Opening(bool hasDirectLinks);
  bool HasTab(int kind) const { return kind >= 0 && kind < kDcpKinds && positionOf[kind] != kDcpNoTab; }
  // Gives `kind` its tab at the place that keeps kind order, and its summary
  // row likewise; the tab position and summary row it took (both -1 when the
  // kind already had a tab or is not one that can be added).
  struct Inserted {
    int tab = -1;
    int summaryRow = -1;
  };
  Inserted Insert(int kind);
  // The summary row of a kind; -1 for none.
  int SummaryRowOf(int kind) const;
};

// Which check boxes a kind's tab shows: "&Ignore Unused I/Os" on the I/O
// tabs, "Show DI &Rates" on Dig Ins and Scripts, "Show Unit &Names" on
// every list but Networks.
struct DcpCheckBoxes {
  bool ignoreUnused = false;
  bool showRates = false;
  bool showNames = false;
};
DcpCheckBoxes DcpCheckBoxesOf(int kind);

// Sort types of a column.
constexpr int kSortText = 0;
constexpr int kSortNumber = 3;
constexpr int kSortNumberThenText = 4;
constexpr int kSortNone = 6;

enum class DcpAlign { Left, Centre, Right };

// One column of the main list after the hidden colour column 0.
struct DcpColumn {
  std::string caption;
  DcpAlign align = DcpAlign::Centre;
  std::string sample;   // the width's sample text (ColumnWidth); the caption when empty
  bool hidden = false;  // width 0
  int sortType = kSortText;
};

// What the columns of a kind depend on.
struct DcpColumnOptions {
  bool showNames = false;
  bool showRates = false;
  bool detailMode = false;
};

// The parameter names and the largest parameter count of the units of an
// I/O kind in the loaded system, as the I/O tabs' columns show them: a
// missing name is "param%d"; with rates, "Period" (any case) is "rate/hr"
// and a name ending in "_flow" gets "rate" appended.
std::vector<std::string> DcpParameterCaptions(const sysdef::SystemCompiler* model, int ioKind,
                                              const DcpColumnOptions& options);

// The columns of list kinds 0..10 (column 1 first); empty for the trees.
// `model` gives the I/O kinds' parameter columns (none without a model).
std::vector<DcpColumn> DcpColumns(int kind, const DcpColumnOptions& options, const sysdef::SystemCompiler* model);
// The column of the Dig Outs state text ("Information") for those columns;
// for Direct IO the output side's, before its offset of 5.
int DcpInformationColumn(int kind, const std::vector<DcpColumn>& columns);

// The summary list's columns: an unnamed label column, then the counts.
constexpr std::array<const char*, 6> kDcpSummaryCaptions = {"", "Listed", "Present", "Missing", "Extra", "On"};

// Width of a column for its sample: the text width + 12, at least 40.
int DcpColumnWidth(int textWidth);

// The last column of each kind a snapshot writes.
constexpr std::array<int, kDcpKinds> kDcpSnapshotLastColumn = {8, 23, 7, 5, 5, 5, 5, 5, 5, 5, 11, 0, 0};

}  // namespace monitor
