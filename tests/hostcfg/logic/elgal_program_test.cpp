// Programming the Elgal cards and the exchanges around it, against a
// simulated host on a real pseudo-terminal.
#include <gtest/gtest.h>

#include "hostcfg/logic/elgal/elgal_program.h"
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

// Fixture for the programming tests: a fake clock is installed for each test, and it holds the
// card set and program state that ProgramElgalCards reads and updates.
class ElgalProgram : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    clock_.SetRealPollSlice(5);
  }
  // Makes one card per listed kind in slots 0, 1, 2 and so on, in list order; these tests expect
  // kind 0 to be programmed as "empty".
  void Cards(DeviceType linkType, std::initializer_list<int> kinds) {
    int s = 0;
    for (int k : kinds) CreateElgalCard(k, s++, set_.cards, set_.linkLists, linkType);
  }
  // Keeps each command that does not start with prefix, since rfind(prefix, 0) only matches at
  // position 0: with prefix "elgal relay " the command "elgal relay 1-3 = 0:0:0" is dropped and
  // "elgal card 0 digital" is kept.
  static std::vector<std::string> Without(const std::vector<std::string>& commands, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : commands)
      if (c.rfind(prefix, 0) != 0) out.push_back(c);
    return out;
  }
  testsupport::FakeClock clock_;
  // Declared after clock_, so it is built once clock_ exists and is torn down before clock_ goes.
  testsupport::ScopedClock scoped_{clock_};
  ElgalCardSet set_;
  // Shared by every call within one test, so a later ProgramElgalCards call sees the flags and
  // marks that the earlier call left.
  ElgalProgramState state_;
};

// Expects the controller reply "ps" to clear elgalInHost and "elgal" to set it.
// CheckIvcMultiplexer should give 0 with the multiplexer off and 1 with it on, and -1 for a
// Kestrum link or for a reply without the mux line.
TEST_F(ElgalProgram, ControllerStateAndMultiplexerReplies) {
  SimElgalHost host(SimElgalHost::Flavour::TwoWire);
  host.SetController("ps");
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireHost().With(host.Rules()));
  Open(unit, DeviceType::TwoWireHost);
  LinkSession link;
  auto state = ReadElgalControllerState(link, DeviceType::TwoWireHost);
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->elgalInHost);
  host.SetController("elgal");
  state = ReadElgalControllerState(link, DeviceType::TwoWireHost);
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->elgalInHost);
  EXPECT_EQ(CheckIvcMultiplexer(link, DeviceType::TwoWireHost), 0);
  host.SetMux(true);
  EXPECT_EQ(CheckIvcMultiplexer(link, DeviceType::TwoWireHost), 1);
  EXPECT_EQ(CheckIvcMultiplexer(link, DeviceType::Kestrum), -1);
  unit.Add("ivc show", "ivc cfg\r\nno mux here\r\n");  // and then silence
  EXPECT_EQ(CheckIvcMultiplexer(link, DeviceType::TwoWireHost), -1);
  // With the unit silent, the read yields an empty result rather than a state.
  unit.SetSilent(true);
  EXPECT_FALSE(ReadElgalControllerState(link, DeviceType::TwoWireHost));
}

// On a Kestrum unit the applications line sets a flag for each application it names, here both
// Elgal and Sentek.
TEST_F(ElgalProgram, AKestrumUnitsApplicationsLine) {
  SimElgalHost host(SimElgalHost::Flavour::Kestrum);
  host.SetApps("irrigate elgal sentek");
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(host.Rules()));
  Open(unit, DeviceType::Kestrum);
  LinkSession link;
  const auto state = ReadElgalControllerState(link, DeviceType::Kestrum);
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->elgalInHost);
  EXPECT_TRUE(state->sentekInHost);
}

// With the multiplexer on, the expected order is quiet, the multiplexer check, the unlock
// commands, the restart callback, then the enable state and the cards.
TEST_F(ElgalProgram, ATwoWireHostWithTheMultiplexerOnIsUnlockedAndRestartedFirst) {
  SimElgalHost host(SimElgalHost::Flavour::TwoWire);
  host.SetMux(true);
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireHost().With(host.Rules()));
  Open(unit, DeviceType::TwoWireHost);
  Cards(DeviceType::TwoWireHost, {kElgalDigital, 0, 0, 0, 0, 0, 0, 0});
  set_.cards[0]->StorePoint(16, sysdef::kElgalTwoWire1, 9, 1);
  state_.readDone = false;  // the enable state goes too
  state_.editSlotMarks[0] = 0;
  std::size_t restartedAt = 0;
  testsupport::CountingProgress progress;
  const ElgalProgramResult result = ProgramElgalCards(DeviceType::TwoWireHost, state_, set_.cards, &progress,
                                                      [&] {
                                                        // The last command may still be on its way.
                                                        unit.WaitForCommand("w2s ctrl = elgal", 2000);
                                                        // Counts every command the unit has seen at the
                                                        // moment the restart callback runs.
                                                        restartedAt = unit.Commands().size();
                                                      });
  ASSERT_EQ(result, ElgalProgramResult::Done);
  std::vector<std::string> expected = {"quiet", "ivc show", "w2s ctrl = ivc", "ivc mux = 0", "w2s ctrl = elgal",
                                       "w2s ctrl = elgal", "quiet", "elgal card 0 digital"};
  const std::vector<std::string> commands = Without(unit.Commands(), "elgal relay ");
  // With relay commands removed there are 23: the 8 in expected, 8 din commands for the digital
  // card in slot 0, then one card command for each of slots 1 to 7.
  ASSERT_EQ(commands.size(), expected.size() + 8 + 7) << "8 dins, then slots 1 to 7";
  EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 8), expected);
  // Five commands come before the restart: quiet, ivc show, w2s ctrl = ivc, ivc mux = 0 and w2s
  // ctrl = elgal.
  EXPECT_EQ(restartedAt, 5u) << "the restart came after the unlock and before the enable state";
  // The din commands sit at indices 8 to 15, so index 15 is the last of them; the point stored on
  // card 0 above shows in the host as din 0-0.
  EXPECT_EQ(commands[8 + 7], "elgal din 0-7 = 0:0:0");
  EXPECT_EQ(host.Point("din 0-0"), "3:9:1");
  EXPECT_EQ(commands.back(), "elgal card 7 empty");
  // Two progress phases are expected, announced with 6 and 37 steps. The first takes 3 steps and
  // the second 37, so 40 in all.
  EXPECT_EQ(progress.starts, (std::vector<std::string>{"Saving|Unlocking Elgal configuration|6",
                                                       "Saving|Saving Elgal configuration|37"}));
  EXPECT_EQ(progress.stepsTaken, 3 + 37);
  EXPECT_EQ(state_.hostSlotMarks[0], 0) << "programming copied the edit mark";
  EXPECT_TRUE(state_.elgalInHost);
}

// With readDone set, no enable state is sent: a radio host gets quiet, then one card command per
// slot, empty slots included.
TEST_F(ElgalProgram, ARadioHostGetsQuietAndTheEightCardCommands) {
  SimElgalHost host(SimElgalHost::Flavour::Radio);
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(host.Rules()));
  Open(unit, DeviceType::HostV1);
  Cards(DeviceType::HostV1, {kElgalDigital, kElgalCrtu, 0, 0, 0, 0, 0, kElgalAnalog});
  state_.readDone = true;
  ASSERT_EQ(ProgramElgalCards(DeviceType::HostV1, state_, set_.cards, nullptr, nullptr), ElgalProgramResult::Done);
  EXPECT_EQ(unit.Commands(),
            (std::vector<std::string>{"quiet", "elgal card 0 digital", "elgal card 1 crtu", "elgal card 2 empty",
                                      "elgal card 3 empty", "elgal card 4 empty", "elgal card 5 empty",
                                      "elgal card 6 empty", "elgal card 7 analog"}));

  // Neither enabled nor set in the host: nothing at all.
  state_.enableElgal = false;
  state_.elgalInHost = false;
  // With both flags off the call sends nothing, so the count stays at the 9 commands of the first
  // call (quiet plus eight cards).
  EXPECT_EQ(ProgramElgalCards(DeviceType::HostV1, state_, set_.cards, nullptr, nullptr),
            ElgalProgramResult::NothingToDo);
  EXPECT_EQ(unit.Commands().size(), 9u);
}

// Sentek was in the host, so "set sentek 0" comes first, then each slot's kind, then a single
// "elgal write". The expected step total is 5 + 8 + 24 = 37, and the Sentek flag is cleared
// afterwards.
TEST_F(ElgalProgram, AKestrumUnitWritesTheEnableStateOnlyWhenItChanged) {
  SimElgalHost host(SimElgalHost::Flavour::Kestrum);
  testsupport::SimUnit unit(testsupport::SimDialect::Host().With(host.Rules()));
  Open(unit, DeviceType::Kestrum);
  Cards(DeviceType::Kestrum, {0, 0, kElgalDigital24, 0, 0, 0, 0, 0});
  state_.readDone = true;
  state_.sentekInHost = true;
  testsupport::CountingProgress progress;
  ASSERT_EQ(ProgramElgalCards(DeviceType::Kestrum, state_, set_.cards, &progress, nullptr), ElgalProgramResult::Done);
  const std::vector<std::string> commands = Without(unit.Commands(), "set relay24 ");
  EXPECT_EQ(commands, (std::vector<std::string>{"set sentek 0", "set empty 0", "set empty 1", "set digital24 2",
                                                "set empty 3", "set empty 4", "set empty 5", "set empty 6",
                                                "set empty 7", "elgal write"}));
  EXPECT_EQ(progress.stepsTaken, 5 + 8 + 24);
  EXPECT_FALSE(state_.sentekInHost);
  EXPECT_EQ(host.Card(2), "digital24");
  EXPECT_EQ(host.ElgalWrites(), 1);

  // Turning Elgal off: "set elgal 0" and its restart lines, no cards.
  state_.enableElgal = false;
  const std::size_t before = unit.Commands().size();
  ASSERT_EQ(ProgramElgalCards(DeviceType::Kestrum, state_, set_.cards, nullptr, nullptr), ElgalProgramResult::Done);
  // With Elgal turned off, exactly one command is sent ("set elgal 0"), and elgalInHost is
  // cleared.
  EXPECT_EQ(unit.Commands().size(), before + 1);
  EXPECT_EQ(unit.Commands().back(), "set elgal 0");
  EXPECT_FALSE(state_.elgalInHost);
}

// The host refuses from slot 1's relay command on, so the call fails. Slot 0's mark, programmed
// before the refusal, is copied to hostSlotMarks, while slot 1's stays -1.
TEST_F(ElgalProgram, EachFailedStepEndsItAndKeepsTheMarksProgrammedSoFar) {
  SimElgalHost host(SimElgalHost::Flavour::TwoWire);
  testsupport::SimUnit unit(testsupport::SimDialect::TwoWireHost().With(host.Rules()));
  Open(unit, DeviceType::TwoWireHost);
  Cards(DeviceType::TwoWireHost, {kElgalDigital, kElgalDigital, 0, 0, 0, 0, 0, 0});
  state_.readDone = true;
  state_.editSlotMarks = {1, 0, -1, -1, -1, -1, -1, -1};
  host.RefuseFrom("elgal relay 1-3 = 0:0:0");
  EXPECT_EQ(ProgramElgalCards(DeviceType::TwoWireHost, state_, set_.cards, nullptr, nullptr),
            ElgalProgramResult::Failed);
  EXPECT_EQ(state_.hostSlotMarks[0], 1);
  EXPECT_EQ(state_.hostSlotMarks[1], -1);

  // A failed first "quiet" fails too (and sends nothing more).
  unit.SetSilent(true);
  // A silent unit fails the call at its first exchange.
  testsupport::CountingProgress progress;
  EXPECT_EQ(ProgramElgalCards(DeviceType::TwoWireHost, state_, set_.cards, &progress, nullptr),
            ElgalProgramResult::Failed);
}

}  // namespace
