// The mapping designer's modes, names and targets, its lists and buttons,
// and the edit dialog's choices, on a small captured system.
#include <gtest/gtest.h>

#include <chrono>

#include "hostcfg/logic/designer/elgal_map.h"
#include "hostcfg/logic/designer/mapping_designer.h"
#include "tests/hostcfg/logic/mapping_fixture.h"

namespace {

using namespace hostcfg;
using maptest::MakeSystem;

// Finds an I/O by network number, unit ESN, card number and zero-based index. No lookup is
// checked, so the path must exist.
sysdef::TreeIoEntry& IoOf(sysdef::SystemTree& tree, int net, const std::string& esn, int card, int index) {
  return tree.FindNetwork(net)->FindUnitByEsnText(esn)->FindCard(card)->Io(index);
}

// The title follows the control number, not the variant: control 0 with kIvcPro is still IVC-MUX.
// Only IVC-MUX has channels (8). The small flag turns Modbus-2560 into Modbus-512. Playback gives
// "Configure Playback" with 48 points, and control 6 gives "Unsupported Mapping" with none.
TEST(MapMode, TitlesShortNamesAndPoints) {
  struct Row {
    int control;
    bool playback;
    int variant;
    bool small;
    const char* title;
    const char* shortName;
    int n;
    int channels;
  } rows[] = {
      {0, false, kIvcPro, false, "Tavix Host with IVC-MUX", "IVC", 256, 8},
      {1, false, kIvcPro, false, "Tavix Host with IVC-PRO", "IVC", 256, 0},
      {2, false, kIvc64, false, "Tavix Host with IVC-64", "IVC", 256, 0},
      {3, false, kIvcMux, false, "Tavix Host with Parallel Control", "Parallel", 48, 0},
      {4, false, kIvcMux, false, "Tavix Host with Modbus-2560", "Modbus", 2560, 0},
      {4, false, kIvcMux, true, "Tavix Host with Modbus-512", "Modbus", 512, 0},
      {5, false, kIvcMux, false, "Tavix Host with Elgal", "Elgal", 2, 0},
      {6, false, kIvcMux, false, "Unsupported Mapping", "?", 0, 0},
      {0, true, kIvcMux, false, "Configure Playback", "IVC", 48, 0},
  };
  for (const Row& r : rows) {
    const MapMode m = MakeMapMode(r.control, r.playback, r.variant, r.small);
    EXPECT_EQ(m.title, r.title) << r.control;
    EXPECT_EQ(m.shortName, r.shortName) << r.control;
    EXPECT_EQ(m.n, r.n) << r.title;
    EXPECT_EQ(m.channels, r.channels) << r.title;
  }
}

// MUX names and targets come from channel = value / 256 + 1 and point = value % 256. For 529 that
// gives 2 * 256 + 17, channel 3 output 17.
TEST(MapMode, DefaultNamesAndTargets) {
  const MapMode mux = MakeMapMode(0, false, kIvcMux, false);
  EXPECT_EQ(DefaultPointName(mux, kPageOutputs, 2 * 256 + 17), "IVC 3 Output 17");
  EXPECT_EQ(DefaultPointName(mux, kPageInputs, 2 * 256 + 17), "IVC 3 Input 17");
  EXPECT_EQ(TargetText(mux, 1, 529), "IVC 3 Output 17");
  const MapMode par = MakeMapMode(3, false, 0, false);
  // Parallel names are crossed: the outputs page says "In" and the inputs page says "Out". Kind 1
  // is likewise "In" in TargetText, but "Output" in the file text.
  EXPECT_EQ(DefaultPointName(par, kPageOutputs, 17), "Parallel In17");
  EXPECT_EQ(DefaultPointName(par, kPageInputs, 17), "Parallel Out17");
  EXPECT_EQ(TargetText(par, 1, 5), "Parallel In5");
  EXPECT_EQ(TargetText(par, 0, 5), "Parallel Out5");
  EXPECT_EQ(FileTargetText(par, 1, 5), "Parallel Output 5");
  EXPECT_EQ(DefaultPointName(MakeMapMode(4, true, 0, false), kPageInputs, 17), "Parallel Playback Input 17");
  const MapMode modbus = MakeMapMode(4, false, 0, false);
  EXPECT_EQ(DefaultPointName(modbus, kPageOutputs, 2560), "Modbus Output 2560");
  EXPECT_EQ(TargetText(modbus, 2, 7), "Unused");  // an AI is never mapped
  EXPECT_EQ(TargetText(modbus, 0, 0), "Unused");

  PointNames names;
  names.FillDefaults(mux);
  EXPECT_EQ(names.Name(kPageOutputs, 529), "IVC 3 Output 17");
  // SetName refuses an index past the table. Index 0 has no name, so the table is one-based, and a
  // 40-character name is cut to 29.
  EXPECT_FALSE(names.SetName(kPageOutputs, 2561, "x"));
  EXPECT_EQ(names.Name(kPageOutputs, 0), "");
  EXPECT_TRUE(names.SetName(kPageInputs, 1, std::string(40, 'n')));
  EXPECT_EQ(names.Name(kPageInputs, 1).size(), 29u);
}

// Hands CollectElgalCodes a fixed item tree to walk.
class CardTree : public ElgalCardTree {
public:
  std::vector<ElgalTreeItem> items;
  std::vector<ElgalTreeItem> Items() const override { return items; }
};

// A digital leaf code is slot * 256 + point - 1, so "3-12" gives 3 * 256 + 11 = 779, and Relays
// add 16384 (17163). An empty slot, a bad form, or a point too large gives no code.
TEST(ElgalMap, LeafCodesAndTheirTargets) {
  ElgalMapContext context;
  context.slotKinds = {0, 0, 0, 1, 4, 0, 0, 0};  // a digital card in slot 3, a CRTU in slot 4
  EXPECT_EQ(ElgalLeafCode("3-12", "Relays", context), 17163);
  EXPECT_EQ(ElgalLeafCode("3-12", "di inputs", context), 779);
  EXPECT_EQ(ElgalLeafCode("4-2-3", "Relays", context), (1 * 4 + 2) + 4 * 256 + 3 * 2048 + 16384);
  EXPECT_FALSE(ElgalLeafCode("3x12", "Relays", context));
  EXPECT_FALSE(ElgalLeafCode("5-1", "Relays", context));   // no card in slot 5
  EXPECT_FALSE(ElgalLeafCode("3-999", "Relays", context)); // past the code's room
  EXPECT_FALSE(ElgalLeafCode("9-1", "Relays", context));

  const MapMode elgal = MakeMapMode(5, false, 0, false);
  // Stored targets are the code plus one: 17164 reads as Relay 3-12 and 780 as Din 3-12.
  EXPECT_EQ(TargetText(elgal, 1, 17164), "Elgal Relay 3-12");
  EXPECT_EQ(TargetText(elgal, 0, 780), "Elgal Din 3-12");
  EXPECT_EQ(TargetText(elgal, 1, 1 * 4 + 2 + 4 * 256 + 3 * 2048 + 16384 + 1), "Elgal Relay 4-2-3");

  // The "hidden" branch has its flag false, so its "3-5" is not collected. Under "di", "3-1" gives
  // 3 * 256 + 0 = 768.
  CardTree tree;
  tree.items = {{"Slot 3", true, {{"Relays", true, {{"3-12", true, {}}}}, {"di", true, {{"3-1", true, {}}}}}},
                {"hidden", false, {{"Relays", true, {{"3-5", true, {}}}}}}};
  context.tree = &tree;
  ElgalCodeLists lists;
  CollectElgalCodes(context, lists);
  EXPECT_EQ(lists.relay, std::vector<int>{17163});
  EXPECT_EQ(lists.din, std::vector<int>{768});
}

// ComboPoint(16, 2) is point 528 (2 * 256 + 16). Attaching stores 529, one more than the point, so
// the item reads channel 3 output 17. The changed list holds just the one I/O touched.
TEST(MappingDesigner, AttachStoresTheMuxValueAndRenamesTheItem) {
  auto tree = MakeSystem();
  MappingDesigner d(MakeMapMode(0, false, kIvcMux, false));
  d.SetSystem(tree.get());
  d.SetPoint(d.ComboPoint(16, 2));
  ASSERT_EQ(d.Point(), 528);
  ASSERT_FALSE(d.FreeList().empty());
  // Free entries read network:ESN:card.I/O, with a one-based I/O number.
  EXPECT_EQ(d.FreeList()[0].text, "1:0000000000000A01:0.1");
  std::vector<sysdef::TreeIoEntry*> changed;
  const AttachResult r = d.Attach({0}, &changed);
  EXPECT_EQ(r.moved, 1);
  sysdef::TreeIoEntry& io = IoOf(*tree, 1, maptest::kEsnA, 0, 0);
  EXPECT_EQ(PointValue(io), 529);
  EXPECT_EQ(IoItemText(d.Mode(), io), "I/O 1 [DO] = IVC 3 Output 17");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0], &io);
}

// B (776 platform) and C (one card) are never offered. On the outputs page only kind 1 I/Os are
// listed.
TEST(MappingDesigner, OnlyMappingUnitsAreFree) {
  auto tree = MakeSystem();
  MappingDesigner d(MakeMapMode(4, false, 0, false));
  d.SetSystem(tree.get());
  for (const IoRef& ref : d.FreeList()) {
    EXPECT_NE(ref.unit->esnText, maptest::kEsnB);
    EXPECT_NE(ref.unit->esnText, maptest::kEsnC);
    EXPECT_EQ(ref.io->kind, 1);
  }
  // Unit A: 2 + 2 DOs; unit D: 1 + 2 DOs.
  EXPECT_EQ(d.FreeList().size(), 7u);
  // The inputs page lists the DIs of A and D instead.
  d.SetPage(kPageInputs);
  EXPECT_EQ(d.FreeList().size(), 6u);  // A: 2, D: 2 + 2
}

// In Modbus mode several DOs can share output 4. The point then counts as taken, so the one-to-one
// button goes off while attach stays on.
TEST(MappingDesigner, InputsTakeOneDiPerPointOutputsSeveral) {
  auto tree = MakeSystem();
  MappingDesigner d(MakeMapMode(4, false, 0, false));
  d.SetSystem(tree.get());
  d.SetPoint(4);
  EXPECT_EQ(d.Attach({0, 1, 2}).moved, 3);
  EXPECT_EQ(d.ActivatedCount(), 3);
  EXPECT_TRUE(d.Buttons(0).attach);
  EXPECT_FALSE(d.Buttons(0).oneToOne);  // the point is taken

  d.SetPage(kPageInputs);
  // Two DIs at once are refused with a warning and nothing moves. After one DI is attached, both
  // buttons are off and a further attach moves nothing.
  const AttachResult two = d.Attach({0, 1});
  EXPECT_EQ(two.moved, 0);
  EXPECT_EQ(two.warning, "You cannot use more than one Tavix input per Modbus input.\nPlease try again.");
  EXPECT_EQ(d.Attach({1}).moved, 1);
  EXPECT_EQ(d.ActivatedCount(), 1);
  EXPECT_FALSE(d.Buttons(1).attach);
  EXPECT_FALSE(d.Buttons(1).oneToOne);
  EXPECT_EQ(d.Attach({0}).moved, 0);
  // A second DI fed into the point by another road still shows one.
  SetPointValue(IoOf(*tree, 2, maptest::kEsnD, 0, 0), 5);
  d.Refresh();
  EXPECT_EQ(d.ActivatedList().size(), 1u);
}

// With nothing selected, OneToOne maps the first free I/O to the point and moves on to the next
// point. Two selected I/Os move nothing. After point 47, the last of 48, the point becomes -1 and
// the button goes off.
TEST(MappingDesigner, OneToOneStepsAndStopsAfterTheLastPoint) {
  auto tree = MakeSystem();
  MappingDesigner d(MakeMapMode(3, false, 0, false));
  d.SetSystem(tree.get());
  d.SetPoint(0);
  EXPECT_EQ(d.OneToOne({}).moved, 1);
  EXPECT_EQ(d.Point(), 1);
  EXPECT_EQ(d.OneToOne({0, 1}).moved, 0);  // more than one selected
  d.SetPoint(47);
  EXPECT_EQ(d.OneToOne({}).moved, 1);
  EXPECT_EQ(d.Point(), -1);
  EXPECT_FALSE(d.Buttons(0).oneToOne);
  // The spin runs against the combo: up on point 1 is point N, and back.
  EXPECT_EQ(d.SpinStep(0, 1), 47);
  EXPECT_EQ(d.SpinStep(47, -1), 0);
  EXPECT_EQ(d.SpinStep(10, 1), 9);
}

// After two attaches, Detach with no selection leaves one entry, and detaching index 0 leaves
// none. With nothing activated, Detach just moves from point 2 to 3. ClearSettings then zeroes
// every mapping in the tree.
TEST(MappingDesigner, DetachClearAndPlaybackClear) {
  auto tree = MakeSystem();
  MappingDesigner d(MakeMapMode(3, false, 0, false));
  d.SetSystem(tree.get());
  d.SetPoint(2);
  d.Attach({0, 1});
  d.Detach({});
  EXPECT_EQ(d.ActivatedList().size(), 1u);
  d.Detach({0});
  EXPECT_TRUE(d.ActivatedList().empty());
  d.Detach({});  // nothing activated: the next point
  EXPECT_EQ(d.Point(), 3);

  d.Attach({0});
  d.SetPage(kPageInputs);
  d.Attach({0});
  d.ClearSettings();
  int mapped = 0;
  ForEachIo(*tree, [&](auto&, auto&, auto&, sysdef::TreeIoEntry& io) { mapped += PointValue(io) != 0; });
  EXPECT_EQ(mapped, 0);

  // Playback: a mapped DI goes into a slot; clearing empties only the slots.
  d.SetPoint(9);
  // Point 9 is stored as 10. The playback designer puts that value and the unit's ESN in slot 6.
  // ClearSettings in playback mode empties only the slots.
  d.Attach({0});
  MappingDesigner p(MakeMapMode(3, true, 0, false));
  p.SetSystem(tree.get());
  p.SetPoint(6);
  ASSERT_EQ(p.FreeList().size(), 1u);
  EXPECT_EQ(p.Attach({0}).moved, 1);
  EXPECT_EQ(p.Playback()[6].value, 10);
  EXPECT_EQ(p.Playback()[6].esn, p.ActivatedList()[0].unit->esnText);
  EXPECT_TRUE(p.FreeList().empty());  // a DI a slot uses is not offered again
  p.ClearSettings();
  EXPECT_EQ(p.Playback()[6].value, 0);
  EXPECT_EQ(p.FreeList().size(), 1u);  // the mapping stays
}

// The choices are "Unused" plus points 1 to 48, leaving out any point another DI feeds. Di1 holds
// 7, so di2 gets 48 choices and do1 gets all 49. current returns the index of the I/O's present
// value.
TEST(MappingDesigner, EditChoicesLeaveOutPointsAnotherDiFeeds) {
  auto tree = MakeSystem();
  MappingDesigner d(MakeMapMode(3, false, 0, false));
  sysdef::TreeIoEntry& di1 = IoOf(*tree, 1, maptest::kEsnA, 1, 0);
  sysdef::TreeIoEntry& di2 = IoOf(*tree, 1, maptest::kEsnA, 1, 1);
  sysdef::TreeIoEntry& do1 = IoOf(*tree, 1, maptest::kEsnA, 0, 0);
  SetPointValue(di1, 7);
  d.SetSystem(tree.get());
  int current = -1;
  std::vector<EditChoice> forDi2 = d.EditChoices(di2, &current);
  EXPECT_EQ(forDi2.front().text, "Unused");
  EXPECT_EQ(current, 0);
  EXPECT_EQ(forDi2.size(), 48u);  // Unused + 48 - point 7
  for (const EditChoice& c : forDi2) EXPECT_NE(c.value, 7);
  EXPECT_EQ(d.EditChoices(do1).size(), 49u);
  std::vector<EditChoice> forDi1 = d.EditChoices(di1, &current);
  EXPECT_EQ(forDi1[static_cast<std::size_t>(current)].value, 7);

  // StoreEdit moves the feed from 7 to 9. It refuses 49 and clears the I/O to Unused with 0.
  EXPECT_TRUE(d.StoreEdit(di1, 9));
  EXPECT_FALSE(d.PointFedByInput(7));
  EXPECT_TRUE(d.PointFedByInput(9));
  EXPECT_FALSE(d.StoreEdit(di1, 49));  // outside 1..N
  EXPECT_TRUE(d.StoreEdit(di1, 0));
  EXPECT_EQ(IoItemText(d.Mode(), di1), "I/O 1 [DI] = Unused");
  EXPECT_FALSE(d.PointFedByInput(9));
}

// Di1 holds 769, the stored form of code 768, so SetSystem marks 768 in the din list with
// kElgalUsedBit.
TEST(MappingDesigner, ElgalDinsUsedByADiAreMarked) {
  auto tree = MakeSystem();
  MappingDesigner d(MakeMapMode(5, false, 0, false));
  d.Elgal().relay = {17163};
  d.Elgal().din = {768, 769};
  sysdef::TreeIoEntry& di1 = IoOf(*tree, 1, maptest::kEsnA, 1, 0);
  SetPointValue(di1, 769);
  d.SetSystem(tree.get());
  EXPECT_EQ(d.Elgal().din[0], 768 | kElgalUsedBit);
  // The other DI is offered "Unused" plus "3-2" (769); the used "3-1" is left out.
  const std::vector<EditChoice> other = d.EditChoices(IoOf(*tree, 1, maptest::kEsnA, 1, 1));
  ASSERT_EQ(other.size(), 2u);
  EXPECT_EQ(other[1].text, "3-2");
  // Relay choices store the code plus one, 17164. Attaching point 17163 shows "Relay 3-12", and
  // the one-to-one button is then off.
  const std::vector<EditChoice> relays = d.EditChoices(IoOf(*tree, 1, maptest::kEsnA, 0, 0));
  ASSERT_EQ(relays.size(), 2u);
  EXPECT_EQ(relays[1].text, "3-12");
  EXPECT_EQ(relays[1].value, 17164);
  d.SetPoint(17163);
  EXPECT_EQ(d.Attach({0}).moved, 1);
  EXPECT_EQ(IoItemText(d.Mode(), IoOf(*tree, 1, maptest::kEsnA, 0, 0)), "I/O 1 [DO] = Elgal Relay 3-12");
  EXPECT_FALSE(d.Buttons(0).oneToOne);
}

}  // namespace
