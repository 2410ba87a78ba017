// The system tree: its ordered lists and their rules, the I/O arrays whose
// entries keep their place in memory, the I/O ordinal of the link table,
// the tree a loaded system of several networks gets, and the marking of the
// I/Os its mappings, values and links use.
#include "tests/sysdef/sysdef_fixture.h"

#include <map>

#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/state/automation.h"
#include "sysdef/tree/system_tree_fill.h"

namespace sysdeftest {
namespace {

using sysdef::AddCard;
using sysdef::AddNetwork;
using sysdef::AddUnit;
using sysdef::NetNode;
using sysdef::SystemTree;
using sysdef::UnitNode;

TEST(SystemTree, NetworksInIdOrderAndEachIdOnce) {
  SystemTree tree;
  // Networks go in as 5, 3, 4 and come out by index as 3, 4, 5, so InsertNetwork keeps the list
  // sorted by id rather than in insertion order.
  for (int id : {5, 3, 4}) ASSERT_NE(AddNetwork(tree, id), nullptr);
  ASSERT_EQ(tree.NetworkCount(), 3);
  EXPECT_EQ(tree.NetworkAt(0)->id, 3);
  EXPECT_EQ(tree.NetworkAt(1)->id, 4);
  EXPECT_EQ(tree.NetworkAt(2)->id, 5);
  // InsertNetwork takes the unique_ptr by reference. On a duplicate id it returns false, leaves
  // the pointer non-null and leaves the node without an owner.
  auto again = std::make_unique<sysdef::NetNode>(4);
  EXPECT_FALSE(tree.InsertNetwork(again));
  EXPECT_NE(again, nullptr) << "a refused node stays the caller's";
  EXPECT_EQ(again->Owner(), nullptr);
  // FindNetwork can report how many nodes it looked at; a miss on id 6 walks all three.
  int walked = 0;
  EXPECT_EQ(tree.FindNetwork(6, &walked), nullptr);
  EXPECT_EQ(walked, 3);
  EXPECT_TRUE(tree.RemoveNetwork(tree.FindNetwork(4)));
  // RemoveNetwork returns false for a node that was never in the tree, and the count stays at two.
  EXPECT_FALSE(tree.RemoveNetwork(again.get()));
  EXPECT_EQ(tree.NetworkCount(), 2);
  EXPECT_TRUE(tree.Clear());
  EXPECT_EQ(tree.NetworkCount(), 0);
}

TEST(SystemTree, UnitIdsAndTheFirstFreeOne) {
  SystemTree tree;
  sysdef::NetNode& net = *AddNetwork(tree, 2);
  // FirstFreeUnitId gives the lowest unused id counting up from 1. It returns 1 on an empty
  // network, 3 once 1, 2, 4 and 7 are taken, and 1 again after unit 1 is removed.
  EXPECT_EQ(net.FirstFreeUnitId(), 1);
  for (int id : {4, 1, 2, 255, 7}) ASSERT_NE(AddUnit(net, id), nullptr) << id;
  // AddUnit returns nullptr for a repeated id other than 255. The units stay sorted by id, with
  // the repeats of 255 side by side at the end.
  EXPECT_NE(AddUnit(net, 255), nullptr) << "id 255 may repeat";
  EXPECT_EQ(AddUnit(net, 7), nullptr) << "any other id may not";
  EXPECT_EQ(net.UnitCount(), 6);
  std::vector<int> ids;
  for (int i = 0; i < net.UnitCount(); ++i) ids.push_back(net.UnitAt(i)->id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 7, 255, 255}));
  EXPECT_EQ(net.FirstFreeUnitId(), 3);

  sysdef::NetNode& full = *AddNetwork(tree, 3);
  // With ids 1 through 254 all taken, FirstFreeUnitId returns 0 rather than offering 255.
  for (int id = 1; id <= 254; ++id) AddUnit(full, id);
  EXPECT_EQ(full.FirstFreeUnitId(), 0) << "255 is no free id";

  net.UnitAt(0)->esnText = "7420000000012345";
  net.UnitAt(1)->esnText = "7420000000012745";
  // The text lookup matches a stored ESN at the start of a longer query. The tree-wide lookup
  // finds a unit without being told its network.
  EXPECT_EQ(net.FindUnitByEsnText("7420000000012745 and more"), net.UnitAt(1));
  EXPECT_EQ(tree.FindUnitByEsnText("7420000000012345"), net.UnitAt(0));
  // "45" preceded by '3' (0x33, low bits 3) or '7' (0x37, low bits 3).
  EXPECT_EQ(net.FindUnitByEsnTail("45", 3), net.UnitAt(0));
  // FindUnitByEsnTail matches the ending, then compares the low two bits of the character just
  // before it with its second argument. For 745 the character before is '2', so 0 finds nothing
  // and 2 finds the second unit. For 45 both units qualify, and the first in the list is returned.
  EXPECT_EQ(net.FindUnitByEsnTail("745", 0), nullptr) << "'2' has low bits 2";
  EXPECT_EQ(net.FindUnitByEsnTail("745", 2), net.UnitAt(1));
  EXPECT_TRUE(net.RemoveUnit(net.UnitAt(0)));
  EXPECT_EQ(net.FirstFreeUnitId(), 1);
}

TEST(SystemTree, ADetachedUnitKeepsItsCardsAndGoesBackUnderANewId) {
  NetNode net(1);
  std::unique_ptr<UnitNode> a = std::make_unique<UnitNode>(3), b = std::make_unique<UnitNode>(5);
  ASSERT_TRUE(net.InsertUnit(a) && net.InsertUnit(b));
  UnitNode* moved = net.FindUnitById(3);
  ASSERT_NE(AddCard(*moved, 0, 753, true), nullptr);
  // DetachUnit hands the unit back as a unique_ptr and clears its owner. A second detach of the
  // same pointer returns nullptr because the unit is no longer in the list.
  std::unique_ptr<UnitNode> out = net.DetachUnit(moved);
  ASSERT_EQ(out.get(), moved);
  EXPECT_EQ(out->Owner(), nullptr);
  EXPECT_EQ(net.DetachUnit(moved), nullptr);
  // The id is changed while the unit is detached, so the reinsert sorts it after 5, at index 1.
  // Its card comes along, and ids 5 and 7 leave 1 as the first free id.
  out->id = 7;
  ASSERT_TRUE(net.InsertUnit(out));
  EXPECT_EQ(net.UnitAt(1), moved);
  EXPECT_EQ(moved->Owner(), &net);
  EXPECT_EQ(moved->CardCount(), 1);
  EXPECT_EQ(net.FirstFreeUnitId(), 1);
}

TEST(SystemTree, CardsAndTheirFixedIoSets) {
  struct Case {
    uint32_t code;
    std::vector<int> kinds;
  };
  // Each code built with the fixed set on gets the listed I/Os, numbered from 0 in order. For
  // example, 753 gives kinds 0, 0, 1, the DI, DI, DO noted for the loaded units below, and 742
  // gets none.
  const Case cases[] = {{753, {0, 0, 1}},    {758, {0, 0, 1, 1}}, {770, {2, 2, 2, 2}}, {785, {2, 2, 2, 2}},
                        {776, {0, 0, 0, 2}}, {778, {2, 2}},       {782, {2, 2}},       {779, {2}},
                        {791, {2, 2, 2, 2, 2}}, {794, {0, 2}},    {826, {1, 1}},       {848, {1, 1, 0, 0}},
                        {742, {}}};
  for (const Case& c : cases) {
    const sysdef::CardNode card(1, c.code, true);
    std::vector<int> kinds;
    for (int i = 0; i < card.IoCount(); ++i) {
      EXPECT_EQ(card.Io(i).number, i);
      kinds.push_back(card.Io(i).kind);
    }
    EXPECT_EQ(kinds, c.kinds) << c.code;
  }
  // With the third constructor argument false, no fixed set is built, so the same code 753 has no
  // I/Os.
  EXPECT_EQ(sysdef::CardNode(1, 753, false).IoCount(), 0);
  EXPECT_STREQ(sysdef::TreeIoKindName(8), "SIO");
  EXPECT_STREQ(sysdef::TreeIoKindName(9), "");

  SystemTree tree;
  sysdef::UnitNode& unit = *AddUnit(*AddNetwork(tree, 2), 1);
  // Cards are inserted as 3 then 1 and held in number order, so CardAt(0) is card 1 and CardAt(1)
  // is card 3.
  AddCard(unit, 3, 791, true);
  AddCard(unit, 1, 753, true);
  EXPECT_EQ(AddCard(unit, 3, 826, true), nullptr) << "one card per number";
  sysdef::CardNode* last = nullptr;
  EXPECT_EQ(unit.FindCard(1, &last), unit.CardAt(0));
  EXPECT_EQ(last, unit.CardAt(0));
  // FindCard reports the last card it examined through its second argument, even on a miss; when
  // looking for 2 that card is card 3.
  EXPECT_EQ(unit.FindCard(2, &last), nullptr);
  EXPECT_EQ(last, unit.CardAt(1)) << "the last card looked at";
  EXPECT_EQ(unit.CardAt(1)->number, 3);
}

TEST(SystemTree, AnInsertedIoLeavesEveryItemOnItsEntry) {
  SystemTree tree;
  sysdef::CardNode& card = *AddCard(*AddUnit(*AddNetwork(tree, 2), 1), 1, 0, false);
  for (int number : {0, 1, 3}) {
    bool add = true;
    // FindOrAddIo's third argument is both in and out: true asks for an add, and it stays true
    // only when an entry was actually added.
    card.FindOrAddIo(number, number, add);
    EXPECT_TRUE(add);
  }
  // A tree control's items, each with its entry as item data.
  std::map<sysdef::TreeItem, const sysdef::TreeIoEntry*> itemData;
  for (int i = 0; i < card.IoCount(); ++i) {
    // Item handles 100, 101 and 102 go to I/Os 0, 1 and 3, and the map keeps each entry's address
    // from before the insert.
    card.Io(i).item = 100 + static_cast<sysdef::TreeItem>(i);
    itemData[card.Io(i).item] = &card.Io(i);
  }
  bool add = true;
  // Inserting I/O 2 with kind 5 returns its index 2 and pushes I/O 3 to index 3.
  EXPECT_EQ(card.FindOrAddIo(2, 5, add), 2);
  EXPECT_TRUE(add);
  ASSERT_EQ(card.IoCount(), 4);
  EXPECT_EQ(card.Io(3).number, 3) << "I/O 3 moved to index 3";
  EXPECT_EQ(card.Io(2).kind, 5);
  // Every entry with an item must still sit at the address the map recorded, including I/O 3 after
  // its index changed. The new entry has item 0 and is skipped.
  for (int i = 0; i < card.IoCount(); ++i) {
    const sysdef::TreeIoEntry& entry = card.Io(i);
    if (entry.item == 0) continue;
    EXPECT_EQ(itemData.at(entry.item), &entry) << "the item of I/O " << entry.number;
  }
  add = true;
  EXPECT_EQ(card.FindOrAddIo(3, 0, add), 3);
  EXPECT_FALSE(add) << "found, not added";
  add = false;
  // With add false, a missing number returns -1 and the card keeps its four I/Os.
  EXPECT_EQ(card.FindOrAddIo(9, 0, add), -1);
  EXPECT_EQ(card.IoCount(), 4);
}

TEST(SystemTree, IoOrdinalCountsTheUnitsIosOfOneKind) {
  SystemTree tree;
  // Card 0: DI, DO; card 1: DI, DI, DO; card 2: DI; card 3: DO, DI.
  AddTreeUnit(tree, 2, "7420000000000040", {{0, {0, 1}}, {1, {0, 0, 1}}, {2, {0}}, {3, {1, 0}}});
  struct Case {
    int card;
    int io;
    int ordinal;
  };
  // The counts start afresh at card 0 and at card 1, and run on after it.
  const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {1, 2, 0}, {2, 0, 2}, {3, 0, 1}, {3, 1, 3}, {3, 2, -1}, {4, 0, -1}};
  // IoOrdinal counts the earlier I/Os of the same kind on the unit. Traced: card 1's second DI is
  // 1, card 2's DI follows card 1's two at 2, and card 3's DI follows at 3. Card 3's DO follows
  // card 1's DO at 1. Card 0's DO is 0 and does not carry into card 1, whose DO is also 0. A
  // missing I/O, card or ESN gives -1.
  for (const Case& c : cases) EXPECT_EQ(tree.IoOrdinal("7420000000000040", c.card, c.io), c.ordinal) << c.card << "/" << c.io;
  EXPECT_EQ(tree.IoOrdinal("7420000000000041", 0, 0), -1);
}

// A unit with card 0 a 742 and card 1 the 753 platform v2 (DI1, DI1, DO2).
std::string Unit(const std::string& esn, const std::vector<std::string>& lines) {
  // The caller's lines follow the fixed header, so the IOPMAP and IOPLNK lines given refer to the
  // I/Os of the CARD_753 declared last.
  std::vector<std::string> all = {"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "CRDESN( " + esn + " )",
                                  "IO_DEC( II, 0 )", "CARDEC( CARD_753, v2 )"};
  all.insert(all.end(), lines.begin(), lines.end());
  return JoinLines(all);
}

class TreeOfALoadTest : public ::testing::Test {
protected:
  TreeOfALoadTest() : home_(program_.Path()) {
    // Every file goes into one version folder, the one LoadSystem later finds from the systemName
    // and systemVersion set on the model just before it.
    const std::string folder = MakeVersionFolder(program_.Path(), "Riverside", "20240101_120000");
    auto write = [&](const std::string& name, const std::string& text) {
      EXPECT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, name), text)) << name;
    };
    for (const char* name : {"Host.tavix", "nonDCP.tavix", "Base.tavix"}) write(name, Fixture(name));
    // A repeater declares network 3; one unit lives there.
    write("Repeater.tavix", JoinLines({"SYSDEF( FORMAT_0 )", "NETDEF( 3, 434000000 )", "CARDEF( CARD_742 )",
                                       "CRDESN( 7420000000000030 )", "CARDEC( CARD_753, v2 )"}));
    // Far declares network 3 with NETDEC, the network the repeater defines with NETDEF, so it
    // lands under network 3 rather than 2.
    write("Far.tavix", JoinLines({"SYSDEF( FORMAT_0 )", "NETDEC( 3 )", "CARDEF( CARD_742 )",
                                  "CRDESN( 7420000000000031 )", "CARDEC( CARD_753, v2 )"}));
    // One way of use each: an output the host writes, an input a unit
    // reports, a DI value the host collects, and a link.
    write("Out.tavix", Unit("7420000000000041", {"IOPMAP( 2, desired, 00005 )"}));
    write("In.tavix", Unit("7420000000000042", {"IOPMAP( 1, count, 30021 )"}));
    write("Val.tavix", Unit("7420000000000043", {"IOPMAP( 0, value, 10005 )"}));
    write("Link A.tavix", Unit("7420000000000044", {"IOPLNK( 0, value, 1 )", "IOPLNK( 2, desired, 1 )"}));
    write("Link B.tavix", Unit("7420000000000045", {"IOPLNK( 2, desired, 1 )"}));
    model_.systemName = "Riverside";
    model_.systemVersion = "20240101_120000";
    sysdef::QuietModelLoad() = true;
    EXPECT_EQ(model_.LoadSystem({}), sysdef::kLoaded) << model_.loadErrors;
  }

  // The used flags of card 1's three I/Os of a unit.
  std::vector<int> Used(const std::string& esnText) {
    // An unknown ESN gives an empty list, and so does a unit without card 1.
    const sysdef::UnitNode* unit = model_.systemTree->FindUnitByEsnText(esnText);
    if (!unit) return {};
    const sysdef::CardNode* card = unit->FindCard(1);
    std::vector<int> used;
    for (int i = 0; card && i < card->IoCount(); ++i) used.push_back(card->Io(i).used);
    return used;
  }

  testsupport::TempFolder program_;
  ProgramFolderScope home_;
  sysdef::SystemCompiler model_;
};

TEST_F(TreeOfALoadTest, NetworkOneIsTheRootAndEachNetworkCountsItsUnits) {
  ASSERT_NE(model_.systemTree, nullptr);
  const SystemTree& tree = *model_.systemTree;
  ASSERT_EQ(tree.NetworkCount(), 3);
  // Network 1 holds the units that declare a network: the base, the repeater.
  const sysdef::NetNode& root = *tree.FindNetwork(1);
  // Network 1 has parent 0 and network 2 has parent 1. The repeater is the second unit of the
  // root, with id 2.
  EXPECT_EQ(root.parentId, 0);
  ASSERT_EQ(root.UnitCount(), 2);
  EXPECT_EQ(root.UnitAt(0)->name, "Base");
  EXPECT_EQ(root.UnitAt(1)->name, "Repeater");
  EXPECT_EQ(root.UnitAt(1)->id, 2);
  const sysdef::NetNode& two = *tree.FindNetwork(2);
  EXPECT_EQ(two.parentId, 1);
  EXPECT_EQ(two.baseEsnText, "7420000000000001");
  // The others in load order: In, Link A, Link B, Out, Val.
  ASSERT_EQ(two.UnitCount(), 5);
  std::vector<std::string> names;
  for (int i = 0; i < two.UnitCount(); ++i) {
    EXPECT_EQ(two.UnitAt(i)->id, i + 1);
    names.push_back(two.UnitAt(i)->name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"In", "Link A", "Link B", "Out", "Val"}));
  const sysdef::NetNode& three = *tree.FindNetwork(3);
  EXPECT_EQ(three.baseEsnText, "7420000000000030") << "the repeater's";
  ASSERT_EQ(three.UnitCount(), 1);
  const sysdef::UnitNode& far = *three.UnitAt(0);
  EXPECT_EQ(far.esnText, "7420000000000031");
  // The ESN bytes come from the text two digits per byte: 7420000000000031 becomes 74 20 00 00 00
  // 00 00 31.
  EXPECT_EQ(far.esn, (sysdef::EsnBytes{0x74, 0x20, 0, 0, 0, 0, 0, 0x31}));
  // Both the loaded unit and, below, its DO carry kNodeCaptured as their flags.
  EXPECT_EQ(far.flags, sysdef::kNodeCaptured);
  // Card 0 (the 742's internal input) and card 1 (DI, DI, DO) of each.
  ASSERT_EQ(far.CardCount(), 2);
  const sysdef::CardNode& platform = *far.FindCard(1);
  EXPECT_EQ(platform.code, 753u);
  ASSERT_EQ(platform.IoCount(), 3);
  EXPECT_EQ(platform.Io(2).kind, sysdef::kClassDo);
  EXPECT_EQ(platform.Io(2).flags, sysdef::kNodeCaptured);
  int total = 0;
  for (int n = 0; n < tree.NetworkCount(); ++n)
    for (int u = 0; u < tree.NetworkAt(n)->UnitCount(); ++u)
      for (int c = 0; c < tree.NetworkAt(n)->UnitAt(u)->CardCount(); ++c)
        total += tree.NetworkAt(n)->UnitAt(u)->CardAt(c)->IoCount();
  // ioTotal must equal the sum of IoCount over every card of every unit of every network.
  EXPECT_EQ(tree.ioTotal, total);

  // A second fill starts from an empty tree.
  SystemTree again;
  // The network 9 put in beforehand is gone after LoadTreeFromSystem returns 0, leaving only the
  // loaded system's three networks.
  AddTreeUnit(again, 9, "7420000000009999", {});
  EXPECT_EQ(sysdef::LoadTreeFromSystem(again, model_), 0);
  EXPECT_EQ(again.FindNetwork(9), nullptr);
  EXPECT_EQ(again.NetworkCount(), 3);
}

TEST_F(TreeOfALoadTest, MappedIosAreMarkedFromOutputsInputsValuesAndLinks) {
  // Each unit uses card 1 in one way, so each vector shows which of its DI, DI, DO entries is
  // marked. Far has no mapping and stays unmarked.
  EXPECT_EQ(Used("7420000000000041"), (std::vector<int>{0, 0, 1})) << "the DO the host writes";
  EXPECT_EQ(Used("7420000000000042"), (std::vector<int>{0, 1, 0})) << "the count the unit reports";
  EXPECT_EQ(Used("7420000000000043"), (std::vector<int>{1, 0, 0})) << "the DI value the host collects";
  EXPECT_EQ(Used("7420000000000044"), (std::vector<int>{1, 0, 1})) << "link source and target";
  EXPECT_EQ(Used("7420000000000045"), (std::vector<int>{0, 0, 1})) << "link target";
  EXPECT_EQ(Used("7420000000000031"), (std::vector<int>{0, 0, 0})) << "no mapping";
  model_.MarkMappedIos(nullptr);  // no tree: nothing to do
}

}  // namespace
}  // namespace sysdeftest
