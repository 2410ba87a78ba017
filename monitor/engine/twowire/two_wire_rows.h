#pragma once
// What the two-wire monitor's list shows of a unit: whether it has a row,
// the texts of its cells, the colour code of the row, and the four counters
// above the list.
#include <array>
#include <string>

#include "monitor/engine/twowire/two_wire_monitor_data.h"

namespace monitor {

enum TwoWireColumn : int {
  kColUnit = 0,
  kColCode = 1,
  kColOut1 = 2,
  kColOut2 = 3,
  kColIn1 = 4,
  kColIn2 = 5,
  kColDef = 6,
  kColCapt = 7,
  kColAvail = 8,
  kColDrops = 9,
  kTwoWireColumns = 10,
};

enum CellColour : int { kBlack = 0, kRed = 1, kGreen = 2, kBlue = 3 };

// A unit has a row while it answers or the capture or mapping expects it.
bool TwoWireUnitListed(const TwoWireUnitState& u);
// The new colour code from the row's previous one: only the coloured
// columns (0, 2, 3, 6, 7, 8) change.
long TwoWireRowCode(long previous, const TwoWireUnitState& u, bool mappingKnown, bool captureShown);
// The colour of column `column` in a code.
int CellColourOf(long code, int column);
// The texts of columns 2 to 9.
std::array<std::string, kTwoWireColumns> TwoWireRowTexts(const TwoWireUnitState& u);

struct TwoWireCounts {
  int units = 0;
  int on = 0;
  int missing = 0;
  int extra = 0;
};
TwoWireCounts CountTwoWireUnits(const TwoWireMonitorData& d);

}  // namespace monitor
