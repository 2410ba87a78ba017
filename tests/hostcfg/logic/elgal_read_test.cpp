// Reading the eight Elgal cards from a simulated host on a real
// pseudo-terminal, as the configuration dialog and the two-wire monitor do.
#include <gtest/gtest.h>

#include "hostcfg/logic/elgal/elgal_read.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/hostcfg/logic/elgal_tree_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_elgal_host.h"

namespace {

using namespace hostcfg;
using devicelink::DeviceType;
using devicelink::LinkSession;
using testsupport::SimElgalHost;

// Fixture for the read tests: a fake clock is installed for each test, plus a card set for the
// reads to fill.
class ElgalRead : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    clock_.SetRealPollSlice(5);
  }
  // Card kinds by slot, with -1 where a slot holds no card object.
  std::vector<int> Kinds() const {
    std::vector<int> k;
    for (const auto& c : set_.cards) k.push_back(c ? c->Kind() : -1);
    return k;
  }
  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  ElgalCardSet set_;
};

TEST_F(ElgalRead, ATwoWireHostListsItsCardsThenEachCardItsPoints) {
  SimElgalHost host(SimElgalHost::Flavour::TwoWire);
  host.SetCard(0, "digital");
  host.SetCard(1, "crtu");
  host.SetCard(5, "analog");
  host.SetPoint("din 0-7", "3:17:1");
  host.SetPoint("rtudo 1-40-0", "3:40:0");
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireHost().With(host.Rules()));
  Open(unit, DeviceType::TwoWireHost);
  testsupport::MemoryElgalTree tree;
  testsupport::CountingProgress progress;
  {
    LinkSession link;
    // As these tests expect, ReadElgalCards gives false on success and true on failure.
    ASSERT_FALSE(ReadElgalCards(link, DeviceType::TwoWireHost, &progress, set_.cards, set_.linkLists, &tree));
  }
  EXPECT_EQ(Kinds(), (std::vector<int>{kElgalDigital, kElgalCrtu, 0, 0, 0, kElgalAnalog, 0, 0}));
  const std::vector<std::string> commands = unit.Commands();
  // Empty cards ask for nothing.
  ASSERT_EQ(commands.size(), 1u + 1 + 64 + 1);
  EXPECT_EQ(commands[0], "elgal card list");
  EXPECT_EQ(commands[1], "elgal show card 0");
  EXPECT_EQ(commands[2], "elgal show crtu 1-0");
  // Index trace: 0 is the card list, 1 shows card 0, 2 to 65 are the 64 crtu requests for slot 1,
  // and 66 shows card 5.
  EXPECT_EQ(commands[66], "elgal show card 5");
  EXPECT_EQ(progress.starts.size(), 8u);
  EXPECT_EQ(progress.starts[1], "Reading|Reading Elgal configuration|384");
  // Eight progress phases are started, and the expected step total is 24 + 384 = 408.
  EXPECT_EQ(progress.stepsTaken, 24 + 384);
  EXPECT_EQ(tree.TopTexts(), (std::vector<std::string>{"Card 0 - digital", "Card 1 - crtu", "Card 2 - empty",
                                                       "Card 3 - empty", "Card 4 - empty", "Card 5 - analog",
                                                       "Card 6 - empty", "Card 7 - empty"}));
  const ElgalItem crtu = tree.Child(0, "Card 1 - crtu");
  const ElgalItem inputs = tree.Child(tree.Child(crtu, "Unit 64"), "rtudi");
  ASSERT_NE(inputs, 0);
  // Child index 3 under unit 64's inputs is labelled 1-64-4 and shows "---" where the host set no
  // point.
  EXPECT_EQ(tree.At(tree.At(inputs).children[3]).text, "1-64-4 = ---");
  // The host's point "rtudo 1-40-0", on port 40:0, is expected under "Unit 41" as "1-41-1" showing
  // :40:1.
  EXPECT_EQ(tree.At(tree.At(tree.Child(tree.Child(crtu, "Unit 41"), "rtudo")).children[0]).text, "1-41-1 = 2W1:40:1");
  EXPECT_EQ(tree.Child(tree.Child(crtu, "Unit 1"), "rtuai"), 0) << "no analog group on a two-wire host";
  // What the two-wire monitor asks: which ports of network 1 serve points.
  EXPECT_NE(set_.linkLists[1].FindByPort(sysdef::kElgalTwoWire1, 17, 1), nullptr);
  EXPECT_NE(set_.linkLists[0].FindByPort(sysdef::kElgalTwoWire1, 40, 0), nullptr);
  // The same network and port 40 with 1 finds nothing, so a lookup matches the exact port pair.
  EXPECT_EQ(set_.linkLists[0].FindByPort(sysdef::kElgalTwoWire1, 40, 1), nullptr);

  // Reading again starts from empty lists.
  {
    LinkSession link;
    ASSERT_FALSE(ReadElgalCards(link, DeviceType::TwoWireHost, nullptr, set_.cards, set_.linkLists, nullptr));
  }
  // Two links, one per point the host holds; a count of four would mean the first read's links had
  // been kept.
  int links = 0;
  for (const auto& list : set_.linkLists)
    for (auto* l = list.first(); l; l = l->newer) ++links;
  EXPECT_EQ(links, 2);
}

// The raw list names only slots 0 and 1, so the read times out waiting for slot 2 and fails, and
// every slot is left with kind 0.
TEST_F(ElgalRead, AListEndingEarlyLeavesSlotsEmptyAndTheNextSlotTimesOut) {
  SimElgalHost host(SimElgalHost::Flavour::TwoWire);
  host.SetRawCardList("elgal card list\r\ncard 0 digital\r\ncard 1 crtu\r\nok\r\n");
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireHost().With(host.Rules()));
  Open(unit, DeviceType::TwoWireHost);
  LinkSession link;
  EXPECT_TRUE(ReadElgalCards(link, DeviceType::TwoWireHost, nullptr, set_.cards, set_.linkLists, nullptr));
  EXPECT_EQ(Kinds(), std::vector<int>(8, 0)) << "no card was made before the time-out; every slot is empty";
}

// A listing with an unknown kind, or with slots out of order, fails the read, yet every slot still
// ends up holding a card object.
TEST_F(ElgalRead, BadListingsFail) {
  struct Case {
    const char* what;
    std::string list;
  };
  const Case cases[] = {
      {"unknown kind", "card 0 digital\r\ncard 1 relay\r\nok\r\n"},
      {"slots out of order", "card 1 crtu\r\ncard 0 digital\r\nok\r\n"},
  };
  for (const Case& c : cases) {
    SimElgalHost host(SimElgalHost::Flavour::Radio);
    host.SetRawCardList(c.list);
    testsupport::SimUnit unit(testsupport::SimDialect::Host().With(host.Rules()));
    Open(unit, DeviceType::HostV1);
    {
      LinkSession link;
      EXPECT_TRUE(ReadElgalCards(link, DeviceType::HostV1, nullptr, set_.cards, set_.linkLists, nullptr)) << c.what;
    }
    for (const auto& card : set_.cards) ASSERT_NE(card, nullptr) << c.what;
    // Closes this iteration's port before the next iteration opens its own.
    devicelink::CommsClosePort();
  }
}

// A Kestrum unit is asked one slot at a time. A non-empty slot is asked twice (once for its kind,
// once for its points) and an empty one once.
TEST_F(ElgalRead, AKestrumUnitIsAskedSlotBySlot) {
  SimElgalHost host(SimElgalHost::Flavour::Kestrum);
  host.SetCard(3, "digital");
  host.SetCard(6, "analog");
  host.SetPoint("ain 6-15", "0:1:31");
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(host.Rules()));
  Open(unit, DeviceType::Kestrum);
  {
    LinkSession link;
    ASSERT_FALSE(ReadElgalCards(link, DeviceType::Kestrum, nullptr, set_.cards, set_.linkLists, nullptr));
  }
  EXPECT_EQ(Kinds(), (std::vector<int>{0, 0, 0, kElgalDigital, 0, 0, kElgalAnalog, 0}));
  EXPECT_EQ(set_.cards[6]->PointCount(), 16) << "a Kestrum unit keeps analog points";
  // "ain 6-15" fills the last of the card's 16 points, index 15, with port 31.
  EXPECT_EQ(set_.cards[6]->Point(15).port, 31);
  EXPECT_EQ(unit.CountCommand("show card 3"), 2) << "once for its kind, once for its points";
  EXPECT_EQ(unit.CountCommand("show card 0"), 1);

  // A listing that names another slot ends the read.
  host.SetRawSlot(4, "card 5 is digital\r\nok\r\n");
  LinkSession link;
  // The reply for slot 4 names slot 5, so the read fails. Slot 3, read before it, keeps its kind,
  // while the later slots, slot 6 included, are left empty.
  EXPECT_TRUE(ReadElgalCards(link, DeviceType::Kestrum, nullptr, set_.cards, set_.linkLists, nullptr));
  EXPECT_EQ(Kinds(), (std::vector<int>{0, 0, 0, kElgalDigital, 0, 0, 0, 0}));
}

}  // namespace
