// The captured model from a loaded system and the captured tree's card and
// I/O items.
#include <gtest/gtest.h>

#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"
#include "tests/monitor/engine/memory_tree_view.h"

namespace monitor {
namespace {

// Builds a unit record whose ESN is kept both as text and as BCD converted from that same text, so
// a lookup by either form finds it; the network number is narrowed to uint8_t, so it must lie in
// 0–255.
sysdef::UnitRecord Record(const std::string& esn, int network, const std::string& name) {
  sysdef::UnitRecord r;
  r.esnText = esn;
  sysdef::EsnTextToBcd(esn, r.esn);
  r.networkId = static_cast<uint8_t>(network);
  r.name = name;
  return r;
}

// Network 2's base ESN matches the "Base" record, so the tree shows that ESN's text. Network 3's
// base 7420000000000099 has no record, so the tree shows 7420000000000000 for it and still lists
// one unit with id 1.
TEST(DcpTrees, ANetworkWhoseBaseHasNoRecordShowsTheUnknownBase) {
  sysdef::SystemCompiler model;
  model.units.push_back(Record("7420000000000010", 1, "Base"));
  model.units.push_back(Record("7420000000000011", 2, "North"));
  model.units.push_back(Record("7420000000000031", 3, "Far"));
  model.networks[2].frequency = 916500;
  sysdef::EsnTextToBcd("7420000000000010", model.networks[2].baseEsn);
  model.networks[3].frequency = 916500;
  sysdef::EsnTextToBcd("7420000000000099", model.networks[3].baseEsn);

  auto* tree = new sysdef::SystemTree;
  // The engine is given the tree it fills; the tree is empty until LoadTreeFromSystem runs.
  DcpMonitorEngine engine(tree);
  // A return of 0 means the tree was built from the model.
  EXPECT_EQ(engine.LoadTreeFromSystem(model), 0);
  ASSERT_NE(tree->FindNetwork(3), nullptr);
  EXPECT_EQ(tree->FindNetwork(2)->baseEsnText, "7420000000000010");
  EXPECT_EQ(tree->FindNetwork(3)->baseEsnText, "7420000000000000");
  ASSERT_EQ(tree->FindNetwork(3)->UnitCount(), 1);
  EXPECT_EQ(tree->FindNetwork(3)->UnitAt(0)->id, 1);

  // A failed engine builds nothing.
  auto* other = new sysdef::SystemTree;
  DcpMonitorEngine failedEngine(other);
  // With the failed flag set, LoadTreeFromSystem returns 1 at once and adds no network to the
  // other tree.
  failedEngine.failed = 1;
  EXPECT_EQ(failedEngine.LoadTreeFromSystem(model), 1);
  EXPECT_EQ(other->NetworkCount(), 0);
}

// The label gives the slot and the card's code as three digits, so 5 prints as "005". A code that
// differs from the created one adds "(should be …)", and a created code of 0 is named "Blank". A
// card that is not live under a live unit adds "(missing)"; when the unit is not live either,
// nothing is added.
TEST(DcpTrees, CardLabelsSayWhatIsWrongWithTheCard) {
  struct Case {
    int slot;
    uint32_t created, code;
    bool cardLive, unitLive;
    const char* label;
  };
  for (const Case& c : {Case{1, 758, 758, true, true, "Card 1 - 758"}, Case{1, 758, 758, false, false, "Card 1 - 758"},
                        Case{1, 758, 791, true, true, "Card 1 - 791 (should be 758)"},
                        Case{3, 0, 826, true, true, "Card 3 - 826 (should be Blank)"},
                        Case{2, 753, 753, false, true, "Card 2 - 753 (missing)"},
                        Case{0, 5, 5, true, false, "Card 0 - 005"}}) {
    // Each case builds a fresh card with its created code, then overwrites the reported code so
    // the two can differ.
    sysdef::CardNode card(c.slot, c.created, false);
    card.code = c.code;
    if (c.cardLive) card.flags |= sysdef::kNodeLive;
    EXPECT_EQ(DcpCardLabel(card, c.unitLive), c.label);
  }
}

// Only the captured view receives the card and its I/Os; the live view's unit stays childless. The
// card shows "(missing)" because the unit is live and the card is not.
TEST(DcpTrees, CardsAndTheirIosGoBelowTheCapturedUnitOnly) {
  auto* tree = new sysdef::SystemTree;
  sysdef::AddNetwork(*tree, 1);
  sysdef::UnitNode& unit = *sysdef::AddUnit(*sysdef::AddNetwork(*tree, 2), 3);
  unit.esnText = "7420000000000031";
  unit.flags |= sysdef::kNodeLive;
  // Code 753 yields three I/Os, two DIs and one DO, as the label list below expects.
  sysdef::CardNode* card = sysdef::AddCard(unit, 1, 753, true);
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(card->IoCount(), 3);
  // Only I/O 1 is captured; the other two show only while uncaptured I/Os are not hidden.
  card->Io(0).flags |= sysdef::kNodeCaptured;
  MemoryTreeView captured, live;
  DcpMonitorEngine engine(tree);
  engine.SetViews(&captured, &live);
  engine.statusRecords = 1;
  engine.RebuildTrees();
  ASSERT_NE(card->item, 0u);
  EXPECT_EQ(captured.Text(card->item), "Card 1 - 753 (missing)");
  EXPECT_EQ(captured.Parent(card->item), unit.items[kCapturedView]);
  EXPECT_EQ(live.FirstChild(unit.items[kLiveView]), 0u);
  std::vector<std::string> ios;
  // Children are walked from FirstChild through NextSibling until the view returns item 0.
  for (TreeItem i = captured.FirstChild(card->item); i != 0; i = captured.NextSibling(i)) ios.push_back(captured.Text(i));
  EXPECT_EQ(ios, (std::vector<std::string>{"I/O 1 [DI]", "I/O 2 [DI]", "I/O 3 [DO]"}));
  // The view's record for an I/O item points back to both its card and its I/O entry.
  ASSERT_NE(captured.Record(card->Io(2).item), nullptr);
  EXPECT_EQ(captured.Record(card->Io(2).item)->card, card);
  EXPECT_NE(captured.Record(card->Io(2).item)->io, nullptr);

  // Uncaptured I/Os are left out while they are hidden; clearing the tree
  // clears every item the nodes kept.
  engine.hideUncaptured = 1;
  // The rebuild honours hideUncaptured: I/Os 2 and 3 get no item, and their stored item handles
  // are reset to 0.
  engine.RebuildTrees();
  ios.clear();
  for (TreeItem i = captured.FirstChild(card->item); i != 0; i = captured.NextSibling(i)) ios.push_back(captured.Text(i));
  EXPECT_EQ(ios, (std::vector<std::string>{"I/O 1 [DI]"}));
  EXPECT_EQ(card->Io(2).item, 0u);
  // Clearing the captured view zeroes the card's and the I/Os' stored items, so stale handles
  // cannot be reused.
  engine.ClearTree(kCapturedView);
  EXPECT_EQ(card->item, 0u);
  EXPECT_EQ(card->Io(0).item, 0u);
}

}  // namespace
}  // namespace monitor
