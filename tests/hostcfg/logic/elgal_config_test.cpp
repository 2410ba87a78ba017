// The port setting rules and the configuration's tree commands, file
// load and slot marks, on an in-memory tree.
#include <gtest/gtest.h>

#include <sstream>

#include "hostcfg/logic/elgal/elgal_config.h"
#include "hostcfg/logic/elgal/elgal_port_rules.h"
#include "tests/hostcfg/logic/elgal_tree_fixture.h"

namespace {

using namespace hostcfg;
using devicelink::DeviceType;

// Tests two pieces on an in-memory tree. The first is ElgalPortEditor: which network, unit and
// port it opens on, which ports it offers, and what Ok answers and records in the link list. The
// second is ElgalConfig: moving, deleting, retyping and clearing cards, resolving tree items to
// targets, and loading files. The constant passed as the editor's first argument has every bit set
// except bit 2, and with it an unset point opens on network choice 2.
constexpr int kOnlyTwoWire1 = ~(1 << 2);

TEST(ElgalPortEditor, APointOpensOnItsOwnSettingAndOkWithoutAChangeChangesNothing) {
  sysdef::ElgalPortLinkList list;
  ElgalPortEditor::Point point;
  point.slot = 2;
  point.kind = sysdef::kElgalLocal;
  point.unit = 1;
  point.port = 5;  // from 1
  ElgalPortEditor editor(0, point, &list);
  EXPECT_EQ(editor.Network(), kElgalLocalChoice);
  EXPECT_EQ(editor.UnitEntries(), std::vector<std::string>{"1"});
  EXPECT_EQ(editor.UnitEntry(), 0);
  EXPECT_FALSE(editor.UnitListEnabled());
  EXPECT_EQ(editor.PortCount(), 32);
  // The point's port counts from 1, so port 5 opens as entry 4.
  EXPECT_EQ(editor.Port(), 4);
  EXPECT_TRUE(editor.PortEnabled(4));
  EXPECT_FALSE(editor.NetworkVisible(kElgalSensorChoice)) << "never offered";
  EXPECT_EQ(editor.Ok(), ElgalPortEditor::OkAnswer::Ok);
  EXPECT_FALSE(editor.Changed());
  // Ok without a change records no link.
  EXPECT_TRUE(list.empty());
}

TEST(ElgalPortEditor, AnUnsetPointWithOnlyTwoWire1GetsThePortChosen) {
  sysdef::ElgalPortLinkList list;
  ElgalPortEditor::Point point;
  point.slot = 4;
  point.subUnit = 12;
  point.index = 1;
  point.group = 1;
  point.port = 1;  // unset: 0:0:0 with its port from 1
  ElgalPortEditor editor(kOnlyTwoWire1, point, &list);
  EXPECT_EQ(editor.Network(), 2);
  EXPECT_EQ(editor.SelectedUnit(), 0);
  EXPECT_EQ(editor.UnitEntry(), 0);
  EXPECT_EQ(editor.UnitEntries().size(), 128u);
  // An unset point gets no port entry until one is chosen, so Ok answers NoPort.
  EXPECT_EQ(editor.Port(), -1) << "no port chosen";
  EXPECT_EQ(editor.PortCount(), 2);
  EXPECT_EQ(editor.Ok(), ElgalPortEditor::OkAnswer::NoPort);
  editor.ChoosePort(0);
  EXPECT_EQ(editor.Ok(), ElgalPortEditor::OkAnswer::Ok);
  EXPECT_TRUE(editor.Changed());
  EXPECT_EQ(editor.Setting().kind, sysdef::kElgalTwoWire1);
  EXPECT_EQ(editor.Setting().unit, 0);
  EXPECT_EQ(editor.Setting().port, 1);
  // The setting's port counts from 1 (1 here), while the link is found by the zero-based port 0.
  // The link records the point's slot, sub-unit and index.
  const sysdef::ElgalPortLink* link = list.FindByPort(sysdef::kElgalTwoWire1, 0, 0);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->slot, 4);
  EXPECT_EQ(link->subUnit, 12);
  EXPECT_EQ(link->point, 1);
}

TEST(ElgalPortEditor, PortsTakenInTheGroupAndNetworksWithoutPorts) {
  sysdef::ElgalPortLinkList list;
  sysdef::ElgalPortLink* other = list.AddLink();
  other->network = sysdef::kElgalTwoWire1;
  other->unit = 7;
  other->port = 1;
  ElgalPortEditor::Point point;
  point.port = 1;
  ElgalPortEditor editor(kOnlyTwoWire1, point, &list);
  editor.TypeUnit("7");
  EXPECT_EQ(editor.SelectedUnit(), 7);
  EXPECT_TRUE(editor.PortEnabled(0));
  // The other link holds unit 7's zero-based port 1, so that entry is disabled.
  EXPECT_FALSE(editor.PortEnabled(1)) << "port 2 of RTU 7 serves another point of the group";
  editor.ChoosePort(1);
  // Choosing a disabled port is ignored, and Port stays -1.
  EXPECT_EQ(editor.Port(), -1);

  // Analog points have no two-wire ports.
  ElgalPortEditor::Point analog;
  analog.group = 2;
  analog.port = 1;
  ElgalPortEditor none(kOnlyTwoWire1, analog, &list);
  EXPECT_EQ(none.PortCount(), 0);
  EXPECT_EQ(none.Ok(), ElgalPortEditor::OkAnswer::NoPort);
  // OkMessage turns the NoPort answer into the text shown to the user.
  EXPECT_STREQ(ElgalPortEditor::OkMessage(none.Ok()), "You must select a valid Port");

  // Radio from unit 0: no unit until the user picks one.
  ElgalPortEditor radio(0, point, &list);
  radio.ChooseNetwork(1);
  EXPECT_EQ(radio.UnitEntry(), -1);
  // Switching the network to radio clears the unit entry, so Ok answers NoUnit until one is
  // chosen.
  EXPECT_EQ(radio.Ok(), ElgalPortEditor::OkAnswer::NoUnit);
  radio.ChooseUnitEntry(10);
  // Entry 10 selects unit 12, so unit entries are not unit numbers.
  EXPECT_EQ(radio.SelectedUnit(), 12);
  radio.ChoosePort(31);
  EXPECT_EQ(radio.Ok(), ElgalPortEditor::OkAnswer::Ok);
  // The radio link is recorded with the zero-based port entry, 31.
  EXPECT_NE(list.FindByPort(sysdef::kElgalRadio, 12, 31), nullptr);
}

class ElgalConfigTree : public ::testing::Test {
protected:
  ElgalConfigTree() : config_(DeviceType::TwoWireHost, tree_) {}
  // Counts every link over all the configuration's lists, walking each list along newer.
  int Links() {
    int n = 0;
    for (const auto& list : config_.Lists())
      for (auto* l = list.first(); l; l = l->newer) ++n;
    return n;
  }
  testsupport::MemoryElgalTree tree_;  // outlives the configuration
  ElgalConfig config_;
};

TEST_F(ElgalConfigTree, MoveExchangesCardsLinksAndMarks) {
  config_.New();
  ASSERT_TRUE(config_.ChangeType(2, 1));  // digital
  config_.Card(2).StorePoint(0, sysdef::kElgalTwoWire1, 3, 0);
  ASSERT_TRUE(config_.ChangeType(5, 3));  // crtu
  config_.Card(5).StorePoint(8, sysdef::kElgalTwoWire1, 4, 1);
  config_.State().hostSlotMarks = {-1, -1, 2, -1, -1, 5, -1, -1};
  config_.State().editSlotMarks = {-1, -1, 2, -1, -1, 5, -1, -1};
  // Every edit mark equals its host mark, so no slot is unprogrammed.
  EXPECT_EQ(config_.FirstUnprogrammedSlot(), -1);

  // Moving a slot onto itself is refused.
  EXPECT_FALSE(config_.Move(2, 2));
  ASSERT_TRUE(config_.Move(2, 5));
  EXPECT_EQ(config_.Card(5).Kind(), kElgalDigital);
  EXPECT_EQ(config_.Card(2).Kind(), kElgalCrtu);
  EXPECT_EQ(config_.Card(5).Slot(), 5);
  EXPECT_NE(config_.Lists()[0].FindByPoint(5, 0, 0), nullptr);
  // The crtu card's flat point 8 is unit 1, offset 2, which is rtudi 0. After the move its link
  // names slot 2, sub-unit 1, point 0.
  EXPECT_NE(config_.Lists()[1].FindByPoint(2, 1, 0), nullptr);
  EXPECT_EQ(config_.State().editSlotMarks[2], 5);
  EXPECT_EQ(config_.State().editSlotMarks[5], 2);
  // The edit marks were swapped with the cards, so slots 2 and 5 now differ from their host marks,
  // and 2 is the first such slot.
  EXPECT_EQ(config_.FirstUnprogrammedSlot(), 2);
  EXPECT_EQ(tree_.TopTexts()[2], "Card 2 - crtu");
  EXPECT_EQ(tree_.TopTexts()[5], "Card 5 - digital");
  EXPECT_EQ(tree_.Selected(), config_.Card(2).CardItem());
  const ElgalItem relays = tree_.Child(config_.Card(5).CardItem(), "relay");
  // Point 0's port 0 shows as 1, and the text now reads slot 5.
  EXPECT_EQ(tree_.At(tree_.At(relays).children[0]).text, "5-1 = 2W1:3:1");

  // Destroying a card with Delete takes its links; the tree keeps one
  // item per card.
  config_.Delete(5);
  // Delete removed the moved card's single link. Its slot keeps a top item and loses its edit
  // mark.
  EXPECT_EQ(Links(), 1);
  EXPECT_EQ(tree_.Top().size(), 8u);
  EXPECT_EQ(config_.State().editSlotMarks[5], -1);
}

TEST_F(ElgalConfigTree, ChangeTypeChoicesByLinkType) {
  config_.New();
  ASSERT_TRUE(config_.ChangeType(1, 3));
  const ElgalConfig::TypeChoices crtu = config_.ChangeTypeChoices(1);
  EXPECT_EQ(crtu.names, (std::vector<std::string>{"empty", "digital", "digital24", "crtu"}));
  EXPECT_EQ(crtu.preselected, 3);
  // Choosing the card's current kind is refused.
  EXPECT_FALSE(config_.ChangeType(1, 3)) << "its own kind";

  testsupport::MemoryElgalTree tree;
  ElgalConfig kestrum(DeviceType::Kestrum, tree);
  kestrum.New();
  EXPECT_EQ(kestrum.ChangeTypeChoices(0).names.size(), 5u);
  ASSERT_TRUE(kestrum.ChangeType(0, 3));
  // On a Kestrum link the list has five names, and entry 3 is analog, not crtu.
  EXPECT_EQ(kestrum.Card(0).Kind(), kElgalAnalog);

  // An analog card (loaded from a Kestrum unit's file) on a two-wire host
  // opens its change on "crtu".
  std::istringstream file("Lines to follow = 8\r\nCard 0 is analog\r\nCard 1 is empty\r\nCard 2 is empty\r\n"
                          "Card 3 is empty\r\nCard 4 is empty\r\nCard 5 is empty\r\nCard 6 is empty\r\nCard 7 is empty\r\n");
  ASSERT_EQ(config_.Load(file), ElgalConfig::LoadResult::Loaded);
  // analog is not among the two-wire choices, so the dialog preselects entry 3, crtu.
  EXPECT_EQ(config_.ChangeTypeChoices(0).preselected, 3);
}

TEST_F(ElgalConfigTree, ClearCommandsAndTheirTargets) {
  config_.New();
  ASSERT_TRUE(config_.ChangeType(3, 3));
  ElgalCard& crtu = config_.Card(3);
  // Stores every fifth flat point, then point 16 again, so it ends as unit 16, port 0.
  for (int f = 0; f < crtu.PointCount(); f += 5) crtu.StorePoint(f, sysdef::kElgalTwoWire1, f % 128, f % 2);
  crtu.StorePoint(16, sysdef::kElgalTwoWire1, 16, 0);
  crtu.RefreshPointTexts(tree_);
  const int before = Links();
  // A point item of unit 2's rtudi group, found through the tree.
  const ElgalItem unit2 = tree_.Child(crtu.CardItem(), "Unit 3");
  const ElgalItem inputs = tree_.Child(unit2, "rtudi");
  const ElgalItem point = tree_.At(inputs).children[2];
  // Resolve takes the records from the point item up to the card item.
  const auto target = config_.Resolve({tree_.At(point).record.get(), tree_.At(inputs).record.get(),
                                       tree_.At(unit2).record.get(), tree_.At(crtu.CardItem()).record.get()});
  ASSERT_TRUE(target);
  EXPECT_EQ(target->itemKind, ElgalTreeRecord::Point);
  EXPECT_EQ(target->unit, 2);
  EXPECT_EQ(target->group, 1);
  EXPECT_EQ(target->index, 2);
  // The question counts port and unit from 1 (index 2 is port 3, unit 2 is unit 3).
  EXPECT_EQ(ElgalQuestion(kElgalCmdClearPoint, crtu, *target),
            "Clear settings of port 3 in unit 3 of crtu card in Slot 3.\nAre you sure?");
  EXPECT_EQ(ElgalEditTitle(crtu, *target), "Edit rtudi port 4:3:3");
  // rtudi index 2 sits after the unit's two rtudo points: 2 × 6 + 2 + 2 = 16.
  EXPECT_EQ(target->flatIndex, 2 * 6 + 4);
  EXPECT_EQ(tree_.At(point).text, "3-3-3 = 2W1:16:1");

  config_.ClearPoint(3, target->flatIndex);
  EXPECT_EQ(tree_.At(point).text, "3-3-3 = ---");
  EXPECT_EQ(Links(), before - 1);
  config_.ClearGroup(3, 0, 0);
  config_.ClearUnit(3, 1);
  int expected = before - 1;
  for (int f = 0; f < 12; ++f)
    if (f % 5 == 0 && (f < 2 || f >= 6)) --expected;
  EXPECT_EQ(Links(), expected);
  // Clearing also removes the slot's edit mark.
  EXPECT_EQ(config_.State().editSlotMarks[3], -1);
  config_.ClearCard(3);
  EXPECT_EQ(Links(), 0);
}

TEST_F(ElgalConfigTree, FilesThatAreNotCardFilesChangeNothing) {
  config_.New();
  ASSERT_TRUE(config_.ChangeType(0, 1));
  const std::size_t items = tree_.Count();
  std::istringstream empty("");
  EXPECT_EQ(config_.Load(empty), ElgalConfig::LoadResult::EmptyFile);
  std::istringstream cardFirst("Card 0 is empty\r\n");
  EXPECT_EQ(config_.Load(cardFirst), ElgalConfig::LoadResult::NotHeader);
  EXPECT_EQ(config_.Card(0).Kind(), kElgalDigital);
  // A file with no header leaves the cards and the tree untouched.
  EXPECT_EQ(tree_.Count(), items);

  std::istringstream broken("Lines to follow = 8\r\nCard 0 is crtu\r\nUnit 0 rtudo 0 = 3:1:0\r\nCard 1 is empty\r\n");
  EXPECT_EQ(config_.Load(broken), ElgalConfig::LoadResult::Corrupted);
  // A corrupted file still replaces the configuration as far as it was read: card 0 becomes crtu,
  // keeping the one link it loaded, and every slot keeps a top item.
  EXPECT_EQ(config_.Card(0).Kind(), kElgalCrtu);
  EXPECT_EQ(Links(), 1);
  EXPECT_EQ(tree_.Top().size(), 8u);
}

}  // namespace
