// Capture programming against the simulated v1 host on a pseudo-terminal:
// the exact commands by version and mode, the playback map, failures.
#include <gtest/gtest.h>

#include "devicelink/debug/debug_log.h"
#include "monitor/engine/v1/capture_program.h"
#include "monitor/engine/v1/node_fields.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/simunit/monitor_host_rules.h"

namespace monitor {
namespace {

// On the program's own clock: the debug log's writer (a thread that sleeps
// on the clock) must not move a driven clock under the link's waits.
class CaptureWalkOnRealClock : public devicelink::LinkTest {
protected:
  // One network (id 3), one unit (id 1), one card of two I/Os (a 753's DI,
  // DI, DO trimmed to DI and DO), mapped 5 and 0.
  static sysdef::SystemTree* OneUnitTree(bool via = false) {
    // Each call builds a new tree, so every Run starts from the same three levels with no state
    // left by an earlier run.
    auto* tree = new sysdef::SystemTree;
    sysdef::NetNode* net = sysdef::AddNetwork(*tree, 3);
    // With via set, network 3 gets a via entry of 1 and a base ESN, which the walk later sends as
    // the line "hsn 3,via 1 0753000000000102".
    if (via) {
      SetViaNetwork(*net, 1);
      net->baseEsnText = "0753000000000102";
    }
    sysdef::UnitNode* unit = sysdef::AddUnit(*net, 1);
    unit->esnText = "0826000000000301";
    // Card type 758 reappears in "hsc 0=758,i=2", where the count of 2 comes from the two I/Os
    // added below.
    sysdef::CardNode* card = sysdef::AddCard(*unit, 0, 758, false);
    // add is passed by reference, so it is set again before the second call to make sure that I/O
    // is added as well.
    bool add = true;
    card->FindOrAddIo(0, 0, add);
    add = true;
    card->FindOrAddIo(1, 1, add);
    // Only I/O 0 gets a mapping, so the walk sends "hsm 1=5" for it and "hsm 2=0" for the unmapped
    // one; the I/Os are numbered from 1 in these lines.
    SetMappingValue(card->Io(0), 5);
    return tree;
  }
  std::vector<std::string> Run(const std::string& version, sysdef::SystemTree* tree, bool playbackMode = false,
                               std::function<void(SystemMonitorEngine&)> prepare = nullptr, int expected = 0) {
    // Each Run gets a new host and unit, so the commands from one run never mix with those of
    // another in the same test.
    testsupport::SimMonitorHost host;
    testsupport::SimUnit unit(host.Rules());
    // The fixture's hook scripts the simulated unit before the link opens, so replies it changes
    // or drops are already in place for the first command.
    if (prepare_) prepare_(unit);
    Open(unit, devicelink::DeviceType::HostV1);
    MonitorContext c;
    c.unitVersion = version;
    c.playbackConfigMode = playbackMode;
    SystemMonitorEngine engine(tree, c);
    engine.useUnitIds = 1;
    if (prepare) prepare(engine);
    // expected is ProgramCapture's result: 0 for a completed walk, 1 where a test expects the
    // failure box.
    EXPECT_EQ(engine.ProgramCapture(tree), expected);
    // unitsChanged is copied out because the engine is destroyed when Run returns.
    unitsChanged_ = engine.unitsChanged;
    // Empty lines and the link's "hello" are left out, so the tests compare only what the capture
    // walk sent.
    std::vector<std::string> out;
    for (const std::string& command : unit.Commands())
      if (!command.empty() && command != "hello") out.push_back(command);
    return out;
  }

  // Each shown box is matched against the texts queued with Expect, in order; Unused lists the
  // expectations that were never consumed.
  testsupport::ScriptedMessageBoxes boxes_;
  // Set before Run to change the simulated unit's replies; Run applies it before opening the link.
  std::function<void(testsupport::SimUnit&)> prepare_;
  int unitsChanged_ = 0;
};

// Hosts that stay silent cost no real time on a driven clock.
class CaptureWalkTest : public CaptureWalkOnRealClock {
protected:
  void SetUp() override {
    CaptureWalkOnRealClock::SetUp();
    // The fake clock still polls the real link in 5 ms slices, so replies from the pseudo-terminal
    // arrive while the driven clock stands still.
    clock_.SetRealPollSlice(5);
  }
  testsupport::FakeClock clock_;
  // Declared after clock_, so the clock is installed only once it exists, and the scope ends
  // before the clock is destroyed.
  testsupport::ScopedClock scoped_{clock_};
};

TEST_F(CaptureWalkTest, OneNetworkUnitAndCardAtV150) {
  boxes_.Expect("Please check and adjust your I/O mapping");
  // The full v1.50 walk opens with the capture clear, "global" and "ps map clear", gives the
  // network count and units, then the unit's ESN, cards and mappings, and closes with the write.
  EXPECT_EQ(Run("v1.50", OneUnitTree()),
            (std::vector<std::string>{"host capture clear", "global", "ps map clear", "hss n=1", "hsn 3,u=1",
                                      "hsu 1,0826000000000301", "hsu 1,c=1", "hsc 0=758,i=2", "hsm 1=5", "hsm 2=0",
                                      "host set capture write"}));
  EXPECT_EQ(unitsChanged_, 1);
  EXPECT_TRUE(boxes_.Unused().empty());
}

TEST_F(CaptureWalkTest, VersionGatesAndTheViaLine) {
  boxes_.Expect("Please check and adjust");
  // At v1.41 the walk never clears the playback map; the v1.50 run above does.
  std::vector<std::string> old = Run("v1.41", OneUnitTree());
  EXPECT_EQ(std::count(old.begin(), old.end(), "ps map clear"), 0);
  boxes_.Expect("Please check and adjust");
  // The version is given here without its leading "v".
  std::vector<std::string> via = Run("1.50", OneUnitTree(true));
  const auto hsn = std::find(via.begin(), via.end(), "hsn 3,u=1");
  ASSERT_NE(hsn, via.end());
  // The via line follows the network's unit-count line directly.
  EXPECT_EQ(*(hsn + 1), "hsn 3,via 1 0753000000000102");
}

TEST_F(CaptureWalkTest, PlaybackModeSendsOnlyThePlaybackMapAndTheFirstMatchingSlot) {
  // Slots 4 and 9 both hold 5, the value mapped on I/O 0; only slot 4 appears in the output, as di
  // 5, because slots are numbered from 1 in the command.
  const std::vector<std::string> sent = Run("v1.61", OneUnitTree(), true, [](SystemMonitorEngine& e) {
    e.playback[4].value = 5;
    e.playback[9].value = 5;
  });
  // In playback mode the capture clear, the unit lines and the final write are all left out.
  EXPECT_EQ(sent, (std::vector<std::string>{"global", "ps map clear", "ps map di 5=5"}));
  EXPECT_EQ(unitsChanged_, 1);
}

TEST_F(CaptureWalkOnRealClock, AMissingOkEndsTheWalkWithTheFailureBox) {
  testsupport::TempFolder logFolder;
  // The debug log is sent to the temporary folder so that the failure entry can be read back
  // below.
  devicelink::LogSetPaths(logFolder.File("corvane_debug.txt"), logFolder.File("corvane_debug_prev.txt"));
  devicelink::LogStart();
  // The host goes away instead of acknowledging the unit (a silent host is
  // the restart test's, on the driven clock).
  prepare_ = [](testsupport::SimUnit& unit) { unit.DropLineOn("hsu 1,0826000000000301"); };
  boxes_.Expect("Capture failed!");
  const std::vector<std::string> sent = Run("v1.50", OneUnitTree(), false, nullptr, 1);
  // Nothing is sent after the line the host dropped.
  EXPECT_EQ(sent.back(), "hsu 1,0826000000000301");
  devicelink::LogStop();
  EXPECT_NE(testsupport::ReadFileText(logFolder.File("corvane_debug.txt")).find("[*Capture failed]"), std::string::npos);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, "WARNING !\n\nCapture failed!\nPlease try again.");
}

TEST_F(CaptureWalkTest, TheRestartIsOfferedOnlyAfterTheHostTookTheCapture) {
  // Unacknowledged write: the failure box and no question.
  prepare_ = [](testsupport::SimUnit& unit) { unit.Add("host set capture write", ""); };
  boxes_.Expect("Capture failed!");
  Run("v1.86", OneUnitTree(), false, nullptr, 1);
  for (const auto& box : boxes_.Shown()) EXPECT_EQ(box.text.find("restart the host"), std::string::npos);
  // Acknowledged: the question, answered No, then the advice.
  prepare_ = nullptr;
  // The restart question is answered with No, so the walk goes on to the mapping advice.
  boxes_.Expect("restart the host", platform::kIdNo);
  boxes_.Expect("Please check and adjust");
  Run("v1.86", OneUnitTree());
  EXPECT_TRUE(boxes_.Unused().empty());
}

TEST_F(CaptureWalkTest, TheDcpColumnOfTheWalk) {
  testsupport::SimMonitorHost host;
  testsupport::SimUnit unit(host.Rules());
  Open(unit, devicelink::DeviceType::HostV1);
  std::unique_ptr<sysdef::SystemTree> tree(OneUnitTree(true));
  MonitorContext c;
  c.unitVersion = "v3.10";
  std::array<PlaybackSlot, kPlaybackSlots> slots{};
  std::atomic<int> stop{0};
  int unitsChanged = 0;
  // The walk works through these pointers (stop flag, slots, context, unit count), so all of them
  // must outlive the call.
  CaptureWalk walk{&stop, true, &slots, nullptr, &c, &unitsChanged};
  // No clear, no "ps map clear" from v3.00, no restart offer; the mapping
  // advice after the run, and no failure box of its own.
  boxes_.Expect("Please check and adjust");
  EXPECT_EQ(ProgramCaptureWalk(tree.get(), CaptureFlavour::Dcp, walk), 0);
  std::vector<std::string> sent;
  for (const std::string& command : unit.Commands())
    if (!command.empty() && command != "hello") sent.push_back(command);
  // Compared with the v1.50 run, this v3.10 DCP pass sends neither "host capture clear" nor "ps
  // map clear", but it does send the via line because the tree was built with via.
  EXPECT_EQ(sent, (std::vector<std::string>{"global", "hss n=1", "hsn 3,u=1", "hsn 3,via 1 0753000000000102",
                                            "hsu 1,0826000000000301", "hsu 1,c=1", "hsc 0=758,i=2", "hsm 1=5",
                                            "hsm 2=0", "host set capture write"}));
  EXPECT_EQ(unitsChanged, 1);
  EXPECT_TRUE(boxes_.Unused().empty());
}

TEST_F(CaptureWalkTest, AFailedDcpPassShowsTheFailureBoxNotTheMappingAdvice) {
  testsupport::SimMonitorHost host;
  testsupport::SimUnit unit(host.Rules());
  // The write is scripted to go unanswered before the link opens, so this DCP pass ends in
  // failure.
  unit.Add("host set capture write", "");
  Open(unit, devicelink::DeviceType::HostV1);
  std::unique_ptr<sysdef::SystemTree> tree(OneUnitTree());
  MonitorContext c;
  c.unitVersion = "v3.10";
  std::array<PlaybackSlot, kPlaybackSlots> slots{};
  std::atomic<int> stop{0};
  int unitsChanged = 0;
  CaptureWalk walk{&stop, true, &slots, nullptr, &c, &unitsChanged};
  boxes_.Expect("Capture failed!");
  EXPECT_EQ(ProgramCaptureWalk(tree.get(), CaptureFlavour::Dcp, walk), 1);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, kCaptureFailedText);
  // A failed pass leaves the unit count untouched.
  EXPECT_EQ(unitsChanged, 0);
}

TEST_F(CaptureWalkTest, PlaybackMapAlone) {
  testsupport::SimMonitorHost host;
  testsupport::SimUnit unit(host.Rules());
  Open(unit, devicelink::DeviceType::HostV1);
  std::array<PlaybackSlot, kPlaybackSlots> slots{};
  slots[0].value = 20006;
  // Slot index 2 is the one that shows up as di 3 in both "ps map di 3=5" and "ps di=3".
  slots[2] = PlaybackSlot{3, "0826000000000301", 0, 1, 5};
  std::unique_ptr<sysdef::SystemTree> tree(OneUnitTree());
  MonitorContext c;
  // A default walk with only the playback slots and the context set; no stop flag or unit counter
  // is given.
  CaptureWalk walk;
  walk.playback = &slots;
  walk.context = &c;
  // A v3 host gets nothing from the DCP engine's rule.
  c.hostV3 = true;
  EXPECT_EQ(ProgramPsDiMapWalk(tree.get(), true, walk), 0);
  c.hostV3 = false;
  c.systemIsV3 = true;
  EXPECT_EQ(ProgramPsDiMapWalk(tree.get(), true, walk), 0);
  c.systemIsV3 = false;
  EXPECT_EQ(ProgramPsDiMapWalk(tree.get(), false, walk), 0);
  // Unlike the other tests, "hello" is not filtered out here; only empty lines are dropped.
  std::vector<std::string> sent;
  for (const std::string& command : unit.Commands())
    if (!command.empty()) sent.push_back(command);
  // Only slots 0 and 2 hold values, so the map has entries for di 1 and di 3 only.
  EXPECT_EQ(sent, (std::vector<std::string>{"ps map clear", "ps map di 1=6", "ps map di 3=5", "ps map clear", "net 3",
                                            "unit 1", "di 0.1", "ps di=3"}));
}

}  // namespace
}  // namespace monitor
