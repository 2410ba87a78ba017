#pragma once
// When Map "<<", Unmap ">>" and "IO" may be pressed, from what the three
// lists hold and which of their rows are selected.
#include "ioconfig/mapping/page/page_context.h"

namespace ioconfig {

// The middle list's first row when a parameter is the target of a script,
// and when it takes part in a direct link: rows that stand for no address.
inline constexpr const char* kTargetOfScriptRow = "Target of script";
inline constexpr const char* kDirectIoMappingRow = "Direct IO mapping";

// Map modes of the radio group 1584..1586.
enum MapMode { kNormalMapMode = 0, kRangeMapMode = 1, kRangeUnmapMode = 2 };
// What the chosen range is: 0 an output range, 1 an input range, 2 "Direct IO".
enum OutputRangeKind { kOutputRange = 0, kInputRange = 1, kDirectIoRange = 2 };

struct ButtonFacts {
  PageTab tab = PageTab::kMappingEdit;
  bool directIo = false;
  bool reverse = false;
  int mapMode = kNormalMapMode;
  int outputRangeKind = kOutputRange;
  int selectedLeft = 0;  // selected rows of each list
  int selectedMiddle = 0;
  int selectedRight = 0;
  int rowsLeft = 0;  // rows of each list's table
  int rowsMiddle = 0;
  int rowsRight = 0;
  CString middleFirstText;      // the middle list's first row, column 0 (parameter-first only)
  bool rightDoNotMap = false;   // the first selected right row is the "Do not map" address
  bool mappedBlockParam = false;
};

struct ButtonStates {
  bool map = false;
  bool unmap = false;
  bool io = false;
};

ButtonStates DecideMapButtons(const ButtonFacts& facts);

// Reads the facts for the page; the selections are the lists' own.
ButtonFacts GatherButtonFacts(const PageContext& page, int mapMode, int outputRangeKind, int selectedLeft,
                              int selectedMiddle, int selectedRight, int firstLeft, int firstRight);

// A block parameter (ZerulTable, any_error, avail_units, bitmap_sizes,
// drilldown) that is mapped already: the first selected left row in the
// parameter-first arrangement, else the first selected right row.
bool IsMappedBlockParam(const PageContext& page, int firstLeft, int firstRight);

}  // namespace ioconfig
