// The two-wire monitor's rows, colour codes and counters (two_wire_rows.h).
#include "monitor/engine/twowire/two_wire_rows.h"

namespace monitor {

namespace {

// Each column owns the two bits at 2 × column, so kColAvail (8) sits in bits 16 and 17. The mask
// clears just those two bits before the colour is ORed in, and every other column keeps its bits.
// The colour must be 0 to 3, or it would spill into the next column.
long WithColour(long code, int column, int colour) {
  const int shift = 2 * column;
  return (code & ~(3L << shift)) | (static_cast<long>(colour) << shift);
}

// "On" wins over the alert flag, so an output shows "Off" only when it is not on and is alerted.
// When neither flag is set, the cell shows a blank.
const char* OutputText(const TwoWireUnitState& u, std::size_t o) {
  if (u.outputOn[o]) return "On";
  if (u.outputAlert[o]) return "Off";
  return " ";
}

}  // namespace

// A unit that does not answer and that neither the mapping nor the capture expects gets no row.
bool TwoWireUnitListed(const TwoWireUnitState& u) { return u.online || u.mapped || u.captured; }

// The reverse of WithColour. For example, code 0x30000 in column 8 shifts right by 16 to give 3,
// which is kBlue.
int CellColourOf(long code, int column) { return static_cast<int>((code >> (2 * column)) & 3); }

// Starting from `previous` keeps the bits of the uncoloured columns (code, inputs, drops). The six
// coloured columns are first reset to black, so a colour does not stay once its cause is gone.
// Example: an online, unmapped unit with outputAlert[0], with mapping known. The unit cell is set
// blue at step 415 and red at step 418. Def stays blue and Out1 ends red.
long TwoWireRowCode(long previous, const TwoWireUnitState& u, bool mappingKnown, bool captureShown) {
  long code = previous;
  for (int c : {kColUnit, kColOut1, kColOut2, kColDef, kColCapt, kColAvail}) code = WithColour(code, c, kBlack);
  // Later rules win over earlier ones on the columns they share.
  if (u.outputOn[0]) code = WithColour(code, kColOut1, kGreen);
  if (u.outputOn[1]) code = WithColour(code, kColOut2, kGreen);
  if (!u.mapped && mappingKnown) code = WithColour(WithColour(code, kColUnit, kBlue), kColDef, kBlue);
  if (!u.captured && captureShown) code = WithColour(WithColour(code, kColUnit, kBlue), kColCapt, kBlue);
  if (!u.online) code = WithColour(WithColour(code, kColUnit, kRed), kColAvail, kRed);
  if (u.online && u.outputAlert[0]) code = WithColour(WithColour(code, kColUnit, kRed), kColOut1, kRed);
  if (u.online && u.outputAlert[1]) code = WithColour(WithColour(code, kColUnit, kRed), kColOut2, kRed);
  return code;
}

std::array<std::string, kTwoWireColumns> TwoWireRowTexts(const TwoWireUnitState& u) {
  std::array<std::string, kTwoWireColumns> t;
  t[kColOut1] = OutputText(u, 0);
  t[kColOut2] = OutputText(u, 1);
  t[kColIn1] = std::to_string(u.inputChanges[0]);
  t[kColIn2] = std::to_string(u.inputChanges[1]);
  t[kColDef] = u.mapped ? "Yes" : "No";
  t[kColCapt] = u.captured ? "Yes" : "No";
  // "Lost" marks a unit that answered before and no longer does. "No" marks one never seen.
  t[kColAvail] = u.online ? "Yes" : (u.neverSeen ? "No" : "Lost");
  t[kColDrops] = std::to_string(u.dropsToday);
  return t;
}

// Only ids below UnitsShown are counted. Example: an offline captured unit adds to units and
// missing. An online unit that is neither mapped nor captured adds to units and extra. A unit with
// both outputs on adds one to `on`, not two.
TwoWireCounts CountTwoWireUnits(const TwoWireMonitorData& d) {
  TwoWireCounts n;
  for (int id = 0; id < d.UnitsShown(); ++id) {
    const TwoWireUnitState& u = d.units[static_cast<std::size_t>(id)];
    const bool expected = u.mapped || u.captured;
    if (u.online || expected) ++n.units;
    if (u.online && (u.outputOn[0] || u.outputOn[1])) ++n.on;
    if (u.online && !expected) ++n.extra;
    if (!u.online && expected) ++n.missing;
  }
  return n;
}

}  // namespace monitor
