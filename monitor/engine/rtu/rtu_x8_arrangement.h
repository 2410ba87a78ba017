#pragma once
// Where the RTUx8 monitor puts its inputs and outputs in each of its five
// layouts, and what their labels say. Only the slots (pairs of RTU ids'
// inputs and outputs) in use are placed, so an RTUx8 using fewer ids shows a
// smaller window.
#include <array>
#include <string>

namespace monitor {

constexpr int kRtuX8Layouts = 5;
constexpr int kRtuX8Points = 16;

struct RtuX8Cell {
  bool shown = false;
  int column = 0;
  int row = 0;
};

struct RtuX8Arrangement {
  std::array<RtuX8Cell, kRtuX8Points> inputs{};  // input n at n-1
  std::array<RtuX8Cell, kRtuX8Points> outputs{};
  int columns = 0;
  int rows = 0;
};

// Slot k (inputs and outputs 2k+1, 2k+2) is shown when bit k of the mask
// is set. Layouts outside 0..4 count as 0.
RtuX8Arrangement ArrangeRtuX8(int layout, int inUseMask);
int NextRtuX8Layout(int layout);

// "Input Count %u:" / "Output %u:", or with the ids shown "id %u Inp %u:" /
// "id %u Out %u:" with the slot's RTU id and the point's number within it.
std::string RtuX8Label(bool input, int point, bool showIds, int firstRtuId);

}  // namespace monitor
