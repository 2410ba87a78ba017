// The RTUx8 monitor's five layouts over the slots in use, and the point
// labels (rtu_x8_arrangement.h).
#include "monitor/engine/rtu/rtu_x8_arrangement.h"

#include <cstdio>
#include <vector>

namespace monitor {

namespace {

// The shown points in order: the points of the slots in use.
std::vector<int> ShownPoints(int inUseMask) {
  std::vector<int> points;
  for (int point = 1; point <= kRtuX8Points; ++point)
    if ((inUseMask >> ((point - 1) / 2)) & 1) points.push_back(point);
  return points;
}

void Place(RtuX8Cell& cell, int column, int row, RtuX8Arrangement& a) {
  cell = RtuX8Cell{true, column, row};
  if (column + 1 > a.columns) a.columns = column + 1;
  if (row + 1 > a.rows) a.rows = row + 1;
}

}  // namespace

int NextRtuX8Layout(int layout) { return layout >= 0 && layout < kRtuX8Layouts - 1 ? layout + 1 : 0; }

RtuX8Arrangement ArrangeRtuX8(int layout, int inUseMask) {
  RtuX8Arrangement a;
  const std::vector<int> points = ShownPoints(inUseMask);
  const int count = static_cast<int>(points.size());
  for (int i = 0; i < count; ++i) {
    RtuX8Cell& in = a.inputs[static_cast<std::size_t>(points[static_cast<std::size_t>(i)] - 1)];
    RtuX8Cell& out = a.outputs[static_cast<std::size_t>(points[static_cast<std::size_t>(i)] - 1)];
    switch (layout) {
      case 1:  // outputs beside their inputs, one slot's pair under the other
        Place(out, 0, i, a);
        Place(in, 1, i, a);
        break;
      case 2:  // a slot's pair to a row, all inputs above all outputs
        Place(in, i % 2, i / 2, a);
        Place(out, i % 2, (count + 1) / 2 + i / 2, a);
        break;
      case 3:  // a slot to a row: its two inputs, then its two outputs
        Place(in, i % 2, i / 2 * 2, a);
        Place(out, i % 2, i / 2 * 2 + 1, a);
        break;
      case 4:  // four columns: inputs a, inputs b, outputs a, outputs b of each slot
        Place(in, i % 2, i / 2, a);
        Place(out, 2 + i % 2, i / 2, a);
        break;
      default:  // inputs left, outputs right
        Place(in, 0, i, a);
        Place(out, 1, i, a);
        break;
    }
  }
  return a;
}

std::string RtuX8Label(bool input, int point, bool showIds, int firstRtuId) {
  char text[40];
  if (showIds) {
    const int slot = (point - 1) / 2;
    std::snprintf(text, sizeof text, input ? "id %u Inp %u:" : "id %u Out %u:",
                  static_cast<unsigned>(firstRtuId + 2 * slot), static_cast<unsigned>((point - 1) % 2 + 1));
  } else {
    std::snprintf(text, sizeof text, "%s%u:", input ? "Input Count " : "Output ", static_cast<unsigned>(point));
  }
  return text;
}

}  // namespace monitor
