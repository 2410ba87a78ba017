// The controller viewpoint's lists and moves.
#include <gtest/gtest.h>

#include "hostcfg/logic/fieldbus/interface_map_view.h"

namespace {

using namespace hostcfg;

// Binds the two tables to the Modbus directions; no name lists are attached here.
struct Bound {
  MappingTable out, in;
  MappingDirections d = ModbusDirections();
  Bound() {
    d[0].table = &out;
    d[1].table = &in;
  }
};

// Reduces list entries to their codes so whole lists compare in one check.
std::vector<int> Codes(const std::vector<ChannelEntry>& list) {
  std::vector<int> c;
  for (const ChannelEntry& e : list) c.push_back(e.code);
  return c;
}

// Codes number channels as row * 2 + channel - 1, so code 9 is row 4, channel 2, where the
// selected input point 4 is stored.
TEST(InterfaceMapView, TheInputSideTakesOneChannelPerPoint) {
  Bound b;
  InterfaceMapView view(b.d, 1, false);
  view.SelectPoint(4);
  EXPECT_TRUE(view.CanMap());
  EXPECT_TRUE(view.CanOneToOne(1));
  // Of the three selected codes only the last is used, because an input point may hold only one
  // channel.
  EXPECT_EQ(view.Map({0, 5, 9}), 9) << "only one channel, the last selected";
  EXPECT_EQ(b.in.At(4, 2), 4);
  EXPECT_EQ(b.in.At(0, 1), 0);
  // Once point 4 holds a channel, the input view refuses both further mapping and 1:1, and Map
  // reports the refusal as -1.
  EXPECT_FALSE(view.CanMap());
  EXPECT_FALSE(view.CanOneToOne(1));
  EXPECT_EQ(view.Map({1}), -1);

  // A second channel set for the point elsewhere (the RTU view) is dropped
  // at the next build of the list.
  b.in.At(100, 1) = 4;
  const std::vector<ChannelEntry> active = view.Activated();
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0].text, "  Unit   4, 2");
  EXPECT_EQ(b.in.At(100, 1), 0);
  // With an empty selection the unmap still removes the one activated channel and returns its code
  // 9.
  EXPECT_EQ(view.Unmap({}), 9);
  EXPECT_TRUE(view.CanMap());

  // The output side takes several.
  InterfaceMapView out(b.d, 0, false);
  EXPECT_EQ(out.Map({0, 1, 2}), 0);
  EXPECT_EQ(Codes(out.Activated()), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(out.CanMap());
  EXPECT_FALSE(out.CanOneToOne(1));
}

TEST(InterfaceMapView, StepsAndOneToOne) {
  Bound b;
  InterfaceMapView view(b.d, 0, false);
  view.SelectPoint(7);
  // With nothing to unmap the call returns -1 and moves the selection from point 7 to 8.
  EXPECT_EQ(view.Unmap({}), -1);
  EXPECT_EQ(view.Point(), 8) << "> with nothing activated steps to the next point";

  // Repeated 1:1 hands successive free channels to successive points.
  b.out.At(0, 2) = 99;
  int next = 0;
  for (int i = 0; i < 3; ++i) next = view.OneToOne(next);
  EXPECT_EQ(b.out.At(0, 1), 8);
  EXPECT_EQ(b.out.At(1, 1), 9);
  EXPECT_EQ(b.out.At(1, 2), 10);
  EXPECT_EQ(view.Point(), 11);
  EXPECT_EQ(next, 4);
  // Point numbers are clamped, so 300 becomes 255.
  view.SelectPoint(300);
  EXPECT_EQ(view.Point(), 255);

  // Mux keys.
  InterfaceMapView mux(b.d, 0, true);
  mux.SelectMux(3);
  mux.SelectPoint(5);
  EXPECT_EQ(mux.Key(), 3005);
  mux.Map({20});
  EXPECT_EQ(b.out.At(10, 1), 3005);
}

TEST(InterfaceMapView, AbsentRtusWithOnlyAvailableUnits) {
  Bound b;
  b.out.At(2, 1) = 1;
  b.out.At(3, 2) = 1;
  // TakeChange reports a change once and then false until the presence changes again.
  LeastRtuPresence presence;
  presence.SetPresent({3, 4});
  EXPECT_TRUE(presence.TakeChange());
  EXPECT_FALSE(presence.TakeChange());
  InterfaceMapView view(b.d, 0, false);
  view.SetPresence(&presence);
  const std::vector<ChannelEntry> active = view.Activated();
  ASSERT_EQ(active.size(), 2u);
  // Row 2 is not among the present RTUs 3 and 4, so its entry is listed in parentheses.
  EXPECT_EQ(active[0].text, "( Unit   2, 1 )");
  // Only rows 3 and 4 offer channels: codes 6 to 9, less code 7 (row 3, channel 2), which is
  // already mapped.
  EXPECT_EQ(Codes(view.Free()), (std::vector<int>{6, 8, 9}));
  // Unmapping codes 4 and 7 clears only row 3, channel 2 and returns 7; the entry at code 4 (row
  // 2, channel 1) belongs to an absent RTU and is kept.
  EXPECT_EQ(view.Unmap({4, 7}), 7);
  EXPECT_EQ(b.out.At(2, 1), 1) << "the absent RTU's entry stays";
  EXPECT_EQ(b.out.At(3, 2), 0);
}

}  // namespace
