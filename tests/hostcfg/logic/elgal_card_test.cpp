// The Elgal card models: their points and texts without a device, then
// reading and writing against a simulated Elgal host on a real
// pseudo-terminal, and the card file on disk.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hostcfg/logic/elgal/elgal_card.h"
#include "hostcfg/logic/elgal/elgal_card_file.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/hostcfg/logic/elgal_tree_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_elgal_host.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace hostcfg;
using devicelink::DeviceType;
using devicelink::LinkSession;
using testsupport::SimElgalHost;

// Tests the Elgal card models in three stages: without a device, then against a simulated host,
// then through the card file. The first stage covers how CreateElgalCard lays out points by kind
// and link type, the flat-index order of crtu units, point texts, write commands and tree items,
// and which links storing, clearing and destroying add or remove. The second stage reads and
// writes over a LinkSession against SimElgalHost, checks the exact commands sent, and checks that
// stray reply lines are skipped. The third stage saves and loads the card file against a golden
// copy, and checks that a bad line stops loading while the points read so far stay. Cards bundles
// a card table with the link lists the cards register in, so Links() can count every link at once.
struct Cards {
  explicit Cards(DeviceType link) : linkType(link) {}
  // Returns the new card, or null when the kind or slot is rejected. The tests below show this for
  // kinds 5 and -1 and for slot 8.
  ElgalCard* Make(int kind, int slot) { return CreateElgalCard(kind, slot, set, lists, linkType); }
  // Walks each list from first() along newer, so the result is the total number of links over all
  // lists.
  int Links() const {
    int n = 0;
    for (const auto& list : lists)
      for (auto* l = list.first(); l; l = l->newer) ++n;
    return n;
  }
  DeviceType linkType;
  ElgalLinkLists lists;  // outlives the cards
  // Declared after lists so it is destroyed first: destroying a card removes its links from those
  // lists, which must still exist then.
  ElgalCardTable set;
};

TEST(ElgalCardModel, KindsLayOutTheirPointsByTheLinkType) {
  struct Case {
    int kind;
    DeviceType link;
    int points;
    std::vector<std::string> groups;
  };
  const Case cases[] = {
      {kElgalEmpty, DeviceType::Kestrum, 0, {"", "", ""}},
      {kElgalDigital, DeviceType::TwoWireHost, 24, {"relay", "din", ""}},
      {kElgalDigital24, DeviceType::HostV1, 24, {"relay24", "", ""}},
      {kElgalAnalog, DeviceType::Kestrum, 16, {"", "", "ain"}},
      {kElgalAnalog, DeviceType::TwoWireHost, 0, {"", "", "ain"}},
      {kElgalAnalog, DeviceType::HostV1, 0, {"", "", "ain"}},
      {kElgalCrtu, DeviceType::Kestrum, 512, {"rtudo", "rtudi", "rtuai"}},
      {kElgalCrtu, DeviceType::TwoWireHost, 384, {"rtudo", "rtudi", "rtuai"}},
  };
  // Each case uses a fresh Cards, because the link type is fixed when a Cards is built. Note that
  // analog has 16 points on Kestrum but none on the other two link types.
  for (const Case& c : cases) {
    Cards cards(c.link);
    ElgalCard* card = cards.Make(c.kind, 2);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->PointCount(), c.points) << ElgalKindName(c.kind) << " on link " << static_cast<int>(c.link);
    // Every card reports three group names, with an empty string where it has no such group.
    for (int g = 0; g < 3; ++g) EXPECT_EQ(card->GroupName(g), c.groups[static_cast<std::size_t>(g)]);
  }
  Cards cards(DeviceType::Kestrum);
  EXPECT_EQ(cards.Make(5, 0), nullptr);
  EXPECT_EQ(cards.Make(-1, 0), nullptr);
  EXPECT_EQ(cards.Make(kElgalDigital, 8), nullptr);
  EXPECT_EQ(cards.set[0], nullptr) << "an unknown kind leaves the entry";
  EXPECT_EQ(ElgalKindFromName("crtu"), kElgalCrtu);
  EXPECT_EQ(ElgalKindFromName("CRTU"), -1) << "kind names are compared exactly";
  EXPECT_EQ(ElgalKindFromName("digital2"), -1);
}

TEST(ElgalCardModel, PointTextsAndThePointOrderOfACrtuCard) {
  Cards twoWire(DeviceType::TwoWireHost);
  ElgalCard* crtu = twoWire.Make(kElgalCrtu, 4);
  // Unit 12 (from 0) has rtudo 0..1, then rtudi 0..3: input 1 of unit 13.
  const int flat = crtu->FlatIndex(12, 1, 1);
  // A crtu unit holds 6 points: 2 rtudo, then 4 rtudi. So group 1, index 1 sits at offset 2 + 1 =
  // 3, and unit 12 starts at 72, giving 75.
  EXPECT_EQ(flat, 12 * 6 + 3);
  const ElgalPointPlace place = crtu->PlaceOf(flat);
  EXPECT_EQ(place.unit, 12);
  EXPECT_EQ(place.group, 1);
  EXPECT_EQ(place.index, 1);
  EXPECT_EQ(crtu->FlatIndex(0, 2, 0), -1) << "no analog points on a two-wire host";
  crtu->StorePoint(flat, sysdef::kElgalTwoWire1, 7, 1);
  // The text counts unit, index and port from 1 (unit 12 shows as 13, index 1 as 2, port 1 as 2),
  // while the write command below keeps them zero-based and gives the network as the number 3.
  EXPECT_EQ(crtu->PointText(flat), "4-13-2 = 2W1:7:2");
  EXPECT_EQ(crtu->WriteCommand("elgal", flat), "elgal rtudi 4-12-1 = 3:7:1");

  Cards kestrum(DeviceType::Kestrum);
  ElgalCard* digital = kestrum.Make(kElgalDigital, 3);
  digital->StorePoint(5, sysdef::kElgalRadio, 12, 0);
  // Flat point 5 shows as 3-6, kElgalRadio shows as Rad, and port 0 shows as 1.
  EXPECT_EQ(digital->PointText(5), "3-6 = Rad:12:1");
  // Flat index 16 is the first din point, after the 16 relays. An unset point writes 0:0:0.
  EXPECT_EQ(digital->WriteCommand("set", 16), "set din 3-0 = 0:0:0");

  Cards radio(DeviceType::HostV1);
  ElgalCard* two = radio.Make(kElgalDigital, 2);
  EXPECT_EQ(two->PointText(0), "2-1 = ---");
  testsupport::MemoryElgalTree tree;
  two->AddToTree(tree, false);
  const ElgalItem card = tree.Child(0, "Card 2 - digital");
  ASSERT_NE(card, 0);
  const ElgalItem relays = tree.Child(card, "relay");
  ASSERT_NE(relays, 0);
  EXPECT_EQ(tree.At(tree.At(relays).children[0]).text, "2-1") << "inserted on a radio host's link";
  // On this link the point item starts without its setting; refreshing appends " = ---" for an
  // unset point.
  two->RefreshPointTexts(tree);
  EXPECT_EQ(tree.At(tree.At(relays).children[0]).text, "2-1 = ---");
  ASSERT_NE(tree.Child(card, "din"), 0);
  // Only relay and din become group items; the card's empty third group gets none.
  EXPECT_EQ(tree.At(card).children.size(), 2u);
  EXPECT_EQ(tree.At(card).record->slot, 2);
  // Tree records carry the slot and flat index a later command needs to find the point again.
  EXPECT_EQ(tree.At(tree.At(relays).children[3]).record->flatIndex, 3);
}

TEST(ElgalCardModel, ClearingAndDestroyingTakeExactlyTheirLinks) {
  Cards cards(DeviceType::TwoWireHost);
  ElgalCard* crtu = cards.Make(kElgalCrtu, 6);
  ElgalCard* other = cards.Make(kElgalDigital, 1);
  // Every point of units 4 to 6 is stored: 3 units of 6 points give 18 links, plus one on the
  // digital card, 19 in all.
  for (int u = 4; u <= 6; ++u)
    for (int f = crtu->FlatIndex(u, 0, 0); f < crtu->FlatIndex(u, 0, 0) + crtu->PerUnit(); ++f)
      crtu->StorePoint(f, sysdef::kElgalTwoWire1, u, f % 2);
  other->StorePoint(0, sysdef::kElgalLocal, 1, 4);
  ASSERT_EQ(cards.Links(), 3 * 6 + 1);

  // Clearing unit 5's 6 points from its first flat index removes exactly those 6 links.
  crtu->ClearPoints(crtu->FlatIndex(5, 0, 0), crtu->PerUnit());
  EXPECT_EQ(cards.Links(), 2 * 6 + 1);
  for (const auto& list : cards.lists)
    for (auto* l = list.first(); l; l = l->newer) EXPECT_TRUE(l->slot != 6 || l->subUnit != 5);
  EXPECT_FALSE(crtu->Point(crtu->FlatIndex(5, 1, 3)).Linked());
  EXPECT_TRUE(crtu->Point(crtu->FlatIndex(6, 0, 0)).Linked());

  // Resetting the table entry destroys the card, and with it its remaining 12 links.
  cards.set[6].reset();
  EXPECT_EQ(cards.Links(), 1) << "destroying the card removed its links and no other";
  // The digital card's link in slot 1 is still found by slot, sub-unit and point.
  EXPECT_NE(cards.lists[0].FindByPoint(1, 0, 0), nullptr);
}

// Reading and writing over the link, with the host's time-outs on an
// automatic clock so a silent host costs no real time.
class ElgalCardLink : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    clock_.SetRealPollSlice(5);
  }
  // Returns the commands logged after the first from; from is clamped to the log size, so a from
  // past the end gives an empty list.
  std::vector<std::string> CommandsFrom(testsupport::SimUnit& unit, std::size_t from) const {
    const std::vector<std::string> all = unit.Commands();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }
  testsupport::FakeClock clock_;
  // Declared after clock_, so the clock exists when this is built and outlives it.
  testsupport::ScopedClock scoped_{clock_};
};

TEST_F(ElgalCardLink, ADigitalCardOnAKestrumUnitWritesItsTwentyFourPoints) {
  SimElgalHost host(SimElgalHost::Flavour::Kestrum);
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(host.Rules()));
  Open(unit, DeviceType::Kestrum);
  Cards cards(DeviceType::Kestrum);
  ElgalCard* card = cards.Make(kElgalDigital, 3);
  card->StorePoint(0, sysdef::kElgalRadio, 12, 0);
  // Flat point 23 is the last din point (16 + 7).
  card->StorePoint(23, sysdef::kElgalTwoWire2, 127, 1);
  testsupport::CountingProgress progress;
  {
    LinkSession link;
    // WriteToHost returns false on success and true when the host refuses. The session lives only
    // inside the braces.
    ASSERT_FALSE(card->WriteToHost(link, &progress));
  }
  std::vector<std::string> expected;
  // One set command per point in flat order. In the expected commands kElgalRadio goes out as 2
  // and kElgalTwoWire2 as 4, and every unset point as 0:0:0.
  for (int i = 0; i < 16; ++i) expected.push_back("set relay 3-" + std::to_string(i) + " = " + (i == 0 ? "2:12:0" : "0:0:0"));
  for (int i = 0; i < 8; ++i) expected.push_back("set din 3-" + std::to_string(i) + " = " + (i == 7 ? "4:127:1" : "0:0:0"));
  EXPECT_EQ(unit.Commands(), expected);
  // Each point written counts as one progress step.
  EXPECT_EQ(progress.stepsTaken, 24);
  EXPECT_EQ(host.Point("din 3-7"), "4:127:1");

  // A refused write ends it there.
  host.RefuseFrom("set relay 3-2 = 0:0:0");
  const std::size_t before = unit.Commands().size();
  {
    LinkSession link;
    EXPECT_TRUE(card->WriteToHost(link, nullptr));
  }
  // Relays 0 and 1 are accepted and relay 2 is refused, so exactly 3 commands are sent before the
  // write stops.
  EXPECT_EQ(unit.Commands().size() - before, 3u);
}

TEST_F(ElgalCardLink, ACrtuCardOnATwoWireHostReadsUnitByUnit) {
  SimElgalHost host(SimElgalHost::Flavour::TwoWire);
  host.SetCard(6, "crtu");
  host.SetPoint("rtudi 6-12-1", "3:7:1");
  host.SetPoint("rtudo 6-63-1", "3:268:0");  // unit past a byte: its low byte
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireHost().With(host.Rules()));
  Open(unit, DeviceType::TwoWireHost);
  Cards cards(DeviceType::TwoWireHost);
  ElgalCard* card = cards.Make(kElgalCrtu, 6);
  ASSERT_EQ(card->PointCount(), 384);
  testsupport::CountingProgress progress;
  {
    LinkSession link;
    ASSERT_FALSE(card->ReadFromHost(link, &progress));
  }
  std::vector<std::string> expected;
  // A crtu card is read with one show command per unit, 64 in all, while progress still counts 64
  // × 6 = 384 points.
  for (int u = 0; u < 64; ++u) expected.push_back("elgal show crtu 6-" + std::to_string(u));
  EXPECT_EQ(unit.Commands(), expected);
  EXPECT_EQ(progress.stepsTaken, 384);
  const sysdef::ElgalPoint& p = card->Point(card->FlatIndex(12, 1, 1));
  EXPECT_EQ(p.network, sysdef::kElgalTwoWire1);
  EXPECT_EQ(p.unit, 7);
  EXPECT_EQ(p.port, 1);
  // 268 is 256 + 12, so the stored unit is its low byte, 12.
  EXPECT_EQ(card->Point(card->FlatIndex(63, 0, 1)).unit, 12);
  EXPECT_NE(cards.lists[1].FindByPort(sysdef::kElgalTwoWire1, 7, 1), nullptr);
  // Reading registers a link for each of the two set points, and for no unset ones.
  EXPECT_EQ(cards.Links(), 2);
}

TEST_F(ElgalCardLink, RepliesForOtherPointsOrPastTheNetworksAreSkipped) {
  SimElgalHost host(SimElgalHost::Flavour::TwoWire);
  host.SetCard(3, "digital");
  // The reply opens with the echoed command and a slot line before the point lines.
  std::string listing = "elgal show card 3\r\nSlot 3 digital\r\n";
  for (int i = 0; i < 16; ++i) {
    if (i == 2) {
      listing += "relay 4-2 = 2:9:9\r\n";   // another slot
      listing += "relay 3-3 = 2:9:9\r\n";   // not the point expected
      listing += "relay 3-2 = 7:1:1\r\n";   // no network 7
      listing += "relay 3-2 = 263:1:1\r\n"; // 263 is 7 in a byte
      listing += "relay 3-2 = 2:1:32\r\n";  // no port 33
    }
    // The point lines use uppercase RELAY and are still read, which shows group names in replies
    // are matched regardless of case. Point 2's real line comes after the rejected ones.
    listing += "RELAY 3-" + std::to_string(i) + " = " + (i == 2 ? "2:268:1" : "0:0:0") + "\r\n";
  }
  for (int i = 0; i < 8; ++i) listing += "din 3-" + std::to_string(i) + " = 0:0:0\r\n";
  // The host answers the show command with exactly this text, ending in ok.
  host.SetRawSlot(3, listing + "ok\r\n");
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireHost().With(host.Rules()));
  Open(unit, DeviceType::TwoWireHost);
  Cards cards(DeviceType::TwoWireHost);
  ElgalCard* card = cards.Make(kElgalDigital, 3);
  {
    LinkSession link;
    ASSERT_FALSE(card->ReadFromHost(link, nullptr));
  }
  EXPECT_EQ(card->Point(2).network, sysdef::kElgalRadio);
  EXPECT_EQ(card->Point(2).unit, 12) << "2:268:1 keeps the unit's low byte";
  EXPECT_EQ(card->Point(2).port, 1);
  // The out-of-order relay 3-3 line was skipped, so point 3 takes only its own 0:0:0 line.
  EXPECT_FALSE(card->Point(3).Linked());
  EXPECT_EQ(cards.Links(), 1);

  // "ok" before the last point is a failure; the points so far stay.
  host.SetRawSlot(3, "relay 3-0 = 0:1:4\r\nok\r\n");
  Cards again(DeviceType::TwoWireHost);
  ElgalCard* second = again.Make(kElgalDigital, 3);
  {
    LinkSession link;
    EXPECT_TRUE(second->ReadFromHost(link, nullptr));
  }
  // Point 0's port 4 was stored before the early ok ended the read.
  EXPECT_EQ(second->Point(0).port, 4);
}

TEST_F(ElgalCardLink, RadioAndTwoWireAnalogCardsExchangeNoPointLines) {
  SimElgalHost host(SimElgalHost::Flavour::TwoWire);
  host.SetCard(4, "analog");
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireHost().With(host.Rules()));
  Open(unit, DeviceType::TwoWireHost);
  Cards cards(DeviceType::TwoWireHost);
  ElgalCard* analog = cards.Make(kElgalAnalog, 4);
  {
    LinkSession link;
    ASSERT_FALSE(analog->ReadFromHost(link, nullptr));
    ASSERT_FALSE(analog->WriteToHost(link, nullptr));
  }
  // The analog card's read sends only the card query, and its write sends nothing at all.
  EXPECT_EQ(unit.Commands(), std::vector<std::string>{"elgal show card 4"});
  std::ostringstream saved;
  ASSERT_EQ(analog->SaveToFile(saved), 0);
  // SaveToFile returns 0 on success. An analog card with no points writes just its card line,
  // ending in \r\r\n.
  EXPECT_EQ(saved.str(), "Card 4 is analog\r\r\n");

  // On a radio host's link reading unsets every point and sends nothing.
  Cards radio(DeviceType::HostV1);
  ElgalCard* digital = radio.Make(kElgalDigital, 1);
  digital->StorePoint(3, sysdef::kElgalRadio, 5, 2);
  {
    LinkSession link;
    ASSERT_FALSE(digital->ReadFromHost(link, nullptr));
    ASSERT_FALSE(digital->WriteToHost(link, nullptr));
  }
  EXPECT_FALSE(digital->Point(3).Linked());
  EXPECT_EQ(radio.Links(), 0);
  // The command count is still the 1 from the analog read, so the radio-link card sent nothing.
  EXPECT_EQ(unit.Commands().size(), 1u);
}

// The card file on disk.
class ElgalCardFile : public ::testing::Test {
protected:
  // Writes the text in binary under the temporary folder and returns the file's path.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder_.Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  testsupport::TempFolder folder_;
};

TEST_F(ElgalCardFile, OneCrtuCardAndSevenEmptySlotsAsOnDisk) {
  Cards cards(DeviceType::TwoWireHost);
  // Slot 1 gets the crtu card and the other seven slots are empty.
  for (int s = 0; s < 8; ++s) cards.Make(s == 1 ? kElgalCrtu : kElgalEmpty, s);
  ElgalCard* crtu = cards.set[1].get();
  crtu->StorePoint(crtu->FlatIndex(12, 1, 3), sysdef::kElgalTwoWire1, 7, 1);
  const std::string path = folder_.Path() + "/cards.txt";
  {
    std::ofstream out(path, std::ios::binary);
    // The stream closes at the end of the braces, so the file is complete before it is read back.
    ASSERT_TRUE(SaveElgalCardFile(out, cards.set));
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ifstream golden(std::string(CORVANE_MAP_GOLDEN_DIR) + "/elgal_crtu_two_wire.txt", std::ios::binary);
  ASSERT_TRUE(golden.good());
  const std::string expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, expected);
  // 392 lines = 8 card lines + 384 crtu point lines. Every line ends in \r\r\n, and unset points
  // are written as 0:0:0.
  EXPECT_EQ(text.rfind("Lines to follow = 392\r\r\nCard 0 is empty\r\r\nCard 1 is crtu\r\r\nUnit 0 rtudo 0 = 0:0:0\r\r\n", 0), 0u);
  EXPECT_NE(text.find("Unit 12 rtudi 3 = 3:7:1\r\r\n"), std::string::npos);

  // Read back into new cards: the same settings and the same links.
  Cards loaded(DeviceType::TwoWireHost);
  std::ifstream back(path);
  // The header must be consumed by ReadElgalCardFileHeader before LoadElgalCardFile reads the
  // cards.
  ASSERT_EQ(ReadElgalCardFileHeader(back), ElgalFileHeader::Header);
  ASSERT_TRUE(LoadElgalCardFile(back, loaded.set, loaded.lists, DeviceType::TwoWireHost));
  EXPECT_EQ(loaded.set[1]->Kind(), kElgalCrtu);
  // The original card's FlatIndex is reused, since a crtu card on the same link type has the same
  // layout.
  EXPECT_EQ(loaded.set[1]->Point(crtu->FlatIndex(12, 1, 3)).unit, 7);
  EXPECT_NE(loaded.lists[1].FindByPoint(1, 12, 3), nullptr);
  EXPECT_EQ(loaded.Links(), 1);
}

TEST_F(ElgalCardFile, ABrokenFileStopsAtItsFirstBadLine) {
  // Builds one digital card's 24 lines: 16 relays on network 0, unit 1 with the given port, and 8
  // unset din points.
  auto digitalLines = [](int port) {
    std::string t;
    for (int i = 0; i < 16; ++i) t += "relay " + std::to_string(i) + " = 0:1:" + std::to_string(port) + "\r\n";
    for (int i = 0; i < 8; ++i) t += "din " + std::to_string(i) + " = 0:0:0\r\n";
    return t;
  };
  struct Case {
    const char* what;
    std::string body;
    int kindsLoaded;  // slots holding the card the file names before the error
  };
  const Case cases[] = {
      {"third card line names slot 3", "Card 0 is digital\r\n" + digitalLines(2) + "Card 1 is empty\r\nCard 3 is digital\r\n", 2},
      {"unknown kind", "Card 0 is empty\r\nCard 1 is Digital\r\n", 1},
      {"cut short in a card", "Card 0 is digital\r\nrelay 0 = 0:1:2\r\n", 1},
      {"a port past 32", "Card 0 is digital\r\nrelay 0 = 0:1:32\r\n", 1},
  };
  for (const Case& c : cases) {
    // A line count of 999 is larger than the body, so each case ends on its bad line, not on the
    // count.
    std::istringstream in("Lines to follow = 999\r\n" + c.body);
    ASSERT_EQ(ReadElgalCardFileHeader(in), ElgalFileHeader::Header);
    Cards cards(DeviceType::Kestrum);
    EXPECT_FALSE(LoadElgalCardFile(in, cards.set, cards.lists, DeviceType::Kestrum)) << c.what;
    // Every slot from kindsLoaded on must still hold an empty card after the failed load.
    for (int s = c.kindsLoaded; s < 8; ++s) EXPECT_EQ(cards.set[static_cast<std::size_t>(s)]->Kind(), kElgalEmpty) << c.what << " slot " << s;
  }
  // A count of 1 does not cut the load short: card 0 still gets all 24 lines. Its 16 relay lines
  // on unit 1 make 16 links, and the unset din lines make none.
  std::istringstream twoCards("Lines to follow = 1\r\nCard 0 is digital\r\n" + digitalLines(2) + "Card 1 is empty\r\nCard 3 is digital\r\n");
  ReadElgalCardFileHeader(twoCards);
  Cards cards(DeviceType::Kestrum);
  LoadElgalCardFile(twoCards, cards.set, cards.lists, DeviceType::Kestrum);
  EXPECT_EQ(cards.set[0]->Kind(), kElgalDigital);
  EXPECT_EQ(cards.set[0]->Point(15).port, 2);
  EXPECT_EQ(cards.Links(), 16);

  std::istringstream empty("");
  // An empty stream and a stream that starts with a card line are told apart by separate results.
  EXPECT_EQ(ReadElgalCardFileHeader(empty), ElgalFileHeader::Empty);
  std::istringstream cardFirst("Card 0 is empty\r\n");
  EXPECT_EQ(ReadElgalCardFileHeader(cardFirst), ElgalFileHeader::NotHeader);
}

TEST_F(ElgalCardFile, ALineLongerThanThirtyNineCharactersIsOneLine) {
  // Were the first line cut at 39 characters its tail would pass for relay 1.
  std::string body = "Card 0 is digital\r\nrelay 0 = 0:0:1                         relay 1 = 0:0:2\r\n";
  for (int i = 1; i < 16; ++i) body += "relay " + std::to_string(i) + " = 0:0:3\r\n";
  for (int i = 0; i < 8; ++i) body += "din " + std::to_string(i) + " = 0:0:0\r\n";
  for (int s = 1; s < 8; ++s) body += "Card " + std::to_string(s) + " is empty\r\n";
  // 32 lines = 1 card line + 24 point lines + 7 empty card lines.
  std::istringstream in("Lines to follow = 32\r\n" + body);
  ASSERT_EQ(ReadElgalCardFileHeader(in), ElgalFileHeader::Header);
  Cards cards(DeviceType::Kestrum);
  ASSERT_TRUE(LoadElgalCardFile(in, cards.set, cards.lists, DeviceType::Kestrum));
  EXPECT_EQ(cards.set[0]->Point(0).port, 1);
  // Point 1 takes port 3 from its own line, so the padded tail on the first line was ignored.
  EXPECT_EQ(cards.set[0]->Point(1).port, 3);
}

TEST(ElgalCardLoad, ACrtuCardStopsWhereTheUnitOrIndexIsNotTheExpectedOne) {
  Cards cards(DeviceType::TwoWireHost);
  ElgalCard* crtu = cards.Make(kElgalCrtu, 0);
  std::string lines;
  // Writes 5 whole units in PlaceOf order, 30 lines, with the group names the card itself reports.
  for (int u = 0; u < 5; ++u)
    for (int f = 0; f < 6; ++f) {
      const ElgalPointPlace p = crtu->PlaceOf(u * 6 + f);
      lines += "Unit " + std::to_string(u) + " " + crtu->GroupName(p.group) + " " + std::to_string(p.index) + " = 0:0:0\r\n";
    }
  // Flat 30 (unit 5, rtudo 0) is valid. The next line should be rtudo 1 but names rtudi 0, so
  // loading stops there.
  lines += "Unit 5 rtudo 0 = 3:4:1\r\nUnit 5 rtudi 0 = 0:0:0\r\n";
  std::istringstream in(lines);
  // LoadFromFile returns 1 on this failure.
  EXPECT_EQ(crtu->LoadFromFile(in, nullptr), 1);
  EXPECT_EQ(crtu->Point(30).unit, 4) << "the points before the bad line keep what they read";
  // Only flat 30 had a set value, so it is the one link.
  EXPECT_EQ(cards.Links(), 1);
}

}  // namespace
