// The DCP engine without its worker: the frame queue and the tasks against
// the simulated v3 host on a pseudo-terminal, the base's direct reads, and
// the structure lines of the listings.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "devicelink/shared/network_cycle.h"
#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_frames.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/monitor/engine/memory_tree_view.h"
#include "tests/support/crcmod_check.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_host_v3_monitor.h"

namespace monitor {
namespace {

class DcpLinkTest : public devicelink::LinkTest {
protected:
  // The poll slice is set, the host is attached to the unit, and only then is the link opened, so
  // the host sees traffic from the first command on.
  void SetUp() override {
    LinkTest::SetUp();
    clock_.SetRealPollSlice(5);
    host_.Attach(unit_);
    Open(unit_, devicelink::DeviceType::HostV3);
    // Monitor mode is global link state; TearDown turns it off again so it does not carry into
    // other tests.
    LinkMonitorMode() = true;
  }
  void TearDown() override {
    LinkMonitorMode() = false;
    LinkTest::TearDown();
  }
  // The sequences of the unit frames the host received, in order.
  std::vector<int> SequencesSeen(std::size_t count) {
    // Frames reach the host asynchronously, so this waits up to 400 × 5 ms, which is 2 s of real
    // time, for count frames to arrive.
    for (int i = 0; i < 400 && host_.UnitFrames().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<int> out;
    // Only the low seven bits are compared, so the high bit of the sequence byte is ignored.
    for (const auto& f : host_.UnitFrames()) out.push_back(f.sequence & 0x7F);
    return out;
  }
  static std::unique_ptr<DcpFrame> Frame(uint8_t marker) {
    auto f = std::make_unique<DcpFrame>();
    // The second payload byte carries the marker, which later checks use to tell frames apart, for
    // example HeadFrame()[6] and payload[1].
    f->bytes = sysdef::BuildUnitFrame(std::vector<uint8_t>{0x42, marker}, true);
    return f;
  }
  // Runs the queue until the head is written once more than now.
  static void Acknowledge(DcpMonitorEngine& e) {
    // Byte 2 of the head frame holds its sequence; answering with that sequence removes the head
    // from the queue.
    const std::vector<uint8_t> head = e.HeadFrame();
    ASSERT_GE(head.size(), 3u);
    const uint8_t ack[] = {0xAC};
    EXPECT_EQ(e.HandleFrame(ack, 1, head[2] & 0x7F), 0);
  }

  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  testsupport::SimHostV3Monitor host_;
  testsupport::SimUnit unit_{testsupport::HostRules()};
};

TEST_F(DcpLinkTest, NewFramesTakeEveryThirdSequenceWrappingPastZero) {
  struct Case {
    int last;
    std::vector<int> expected;
  };
  // Each case starts from a different last sequence; starting from 10, the three frames go out as
  // 13, 16 and 19.
  for (const Case& c : {Case{10, {13, 16, 19}}, Case{124, {127, 2, 5}}, Case{122, {125, 1, 3}}}) {
    DcpMonitorEngine e;
    e.lastFrameSequence = c.last;
    // A countdown of -1 lets every call send the head, so each frame goes out on its first call.
    e.frameCountdown = -1;
    for (uint8_t i = 0; i < 3; ++i) e.QueueFrame(Frame(i));
    // The host keeps every frame it has received across the cases, so the earlier ones are counted
    // here and cut off below.
    const std::size_t before = host_.UnitFrames().size();
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(e.SendNextQueuedFrame(true, -1), 0);
      Acknowledge(e);
    }
    std::vector<int> seen = SequencesSeen(before + 3);
    seen.erase(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(seen, c.expected) << "from " << c.last;
    EXPECT_EQ(e.QueuedFrames(), 0u);
    // With the queue empty, sending reports -1.
    EXPECT_EQ(e.SendNextQueuedFrame(true, -1), -1);
  }
}

TEST_F(DcpLinkTest, AnUnansweredFrameIsWrittenAgainOnTheThirteenthCallAfterFourSecondsThenDropped) {
  host_.SetAcknowledgeFrames(false);
  DcpMonitorEngine e;
  e.frameCountdown = -1;
  e.QueueFrame(Frame(1));
  e.QueueFrame(Frame(2));
  ASSERT_EQ(e.SendNextQueuedFrame(true, -1), 0);
  ASSERT_EQ(SequencesSeen(1).size(), 1u);
  // Five seconds passes the four-second limit for writing again, yet the frame still waits for the
  // call count before it is written a second time.
  clock_.Advance(5000);
  for (int i = 0; i < 12; ++i) e.SendNextQueuedFrame(true, -1);
  // This real sleep lets any frame written by mistake reach the host before the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(host_.UnitFrames().size(), 1u);
  e.SendNextQueuedFrame(true, -1);  // the 13th call after the write
  // The frame written again keeps its first sequence, 13.
  EXPECT_EQ(SequencesSeen(2), (std::vector<int>{13, 13}));
  // Within 4 s it is never written again, however often the worker asks.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(e.SendNextQueuedFrame(true, -1), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(host_.UnitFrames().size(), 2u);
  // An acknowledge of another sequence leaves it at the head.
  const uint8_t ack[] = {0xAC};
  // The head is on sequence 13, so an acknowledgement for 14 removes nothing.
  e.HandleFrame(ack, 1, 14);
  EXPECT_EQ(e.QueuedFrames(), 2u);
  // After ten unanswered writes it gives way to the frame behind it.
  for (int round = 0; round < 40 && e.QueuedFrames() == 2; ++round) {
    clock_.Advance(5000);
    for (int i = 0; i < 13; ++i) e.SendNextQueuedFrame(true, -1);
  }
  ASSERT_EQ(e.QueuedFrames(), 1u);
  // Byte 6 of the head is the marker given to Frame, so 2 shows that the second frame has moved to
  // the front.
  EXPECT_EQ(e.HeadFrame()[6], 2);
  SequencesSeen(11);
  int firstWrites = 0;
  // Writes of the first frame are found by its marker 1; their count must equal the write limit.
  for (const auto& f : host_.UnitFrames()) firstWrites += f.payload.size() == 2 && f.payload[1] == 1;
  EXPECT_EQ(firstWrites, kFrameWriteLimit);
}

TEST_F(DcpLinkTest, AcknowledgementsAreFourteenBytesOrNineInAPassThroughState) {
  DcpMonitorEngine e;
  const uint8_t notice[] = {0xB4, 0};
  const uint8_t other[] = {0x55};
  // In monitor mode the notice is answered with 14 bytes and the other frame gets no answer.
  EXPECT_EQ(e.HandleFrame(notice, 2, 7), 14);
  EXPECT_EQ(e.HandleFrame(other, 1, 8), 0);
  // The pass-through direction is global link state; it is set to 2 only for this one call and
  // then reset.
  devicelink::Link().passThroughDirection = 2;
  EXPECT_EQ(e.HandleFrame(notice, 2, 9), 9);
  devicelink::Link().passThroughDirection = 0;
  // The unit must see exactly one poll, and the host must receive two acknowledgements, one for
  // each answered notice.
  ASSERT_TRUE(unit_.WaitForCommand("poll", 2000));
  for (int i = 0; i < 200 && host_.Acknowledgements().size() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(host_.Acknowledgements().size(), 2u);
  EXPECT_EQ(unit_.CountCommand("poll"), 1);
  // Outside the monitor a frame is only acknowledged.
  LinkMonitorMode() = false;
  EXPECT_EQ(e.HandleFrame(other, 1, 10), 14);
}

TEST_F(DcpLinkTest, TaskOutcomesDecideWhetherTheTaskStays) {
  struct Case {
    const char* reply;
    int left;
  };
  for (const Case& c : {Case{"Binary_task 1", 0}, Case{"Unable to send task", 1}, Case{"Couldn't find unit", 0},
                        Case{"Base is Missing", 0}}) {
    host_.SetTaskReply(c.reply);
    DcpMonitorEngine e;
    // Each case starts a new engine with one queued task, so the task left over by the reply is
    // either 1 or 0.
    e.QueueTextTask(3, 5, 0, "hibernate", "1", true, 0);
    EXPECT_EQ(e.SendQueuedTask(), c.left) << c.reply;
    EXPECT_EQ(e.QueuedTasks(), c.left);
  }
  EXPECT_EQ(TaskOutcome("Binary_task 7"), kTaskSent);
  // In both mixed replies, the outcome belongs to the phrase that opens the reply.
  EXPECT_EQ(TaskOutcome("Unable to send task Binary_task "), kTaskUnableToSend);
  EXPECT_EQ(TaskOutcome("Base is Missing, Couldn't find unit"), kTaskNoBase);
  EXPECT_EQ(TaskOutcome("ok"), -1);
}

TEST_F(DcpLinkTest, ATextTaskGoesOutAsAHostPacketAfterTheNextSequence) {
  // From outbound sequence 40 the packet carries 43, the next sequence three steps on.
  devicelink::SetOutboundSeq(40);
  DcpMonitorEngine e;
  e.SendTextTask(BaseTargetCode, "route unit", "5,1", 0);
  ASSERT_EQ(host_.Tasks().size(), 1u);
  const std::vector<uint8_t> bytes = host_.Tasks()[0].bytes;
  // The bytes 3 and 10 are the lengths of "5,1" and "route unit"; the argument text comes before
  // the command text.
  const std::vector<uint8_t> payload = {1, 1, 2, BaseTargetCode, 3, 10, '5', ',', '1', 'r', 'o', 'u', 't', 'e', ' ',
                                        'u', 'n', 'i', 't'};
  // The length byte counts the type byte plus the 19 payload bytes, which gives 20.
  std::vector<uint8_t> expected = {0x1F, 0xD8, 43, 0, static_cast<uint8_t>(payload.size() + 1), kTaskPacketType};
  expected.insert(expected.end(), payload.begin(), payload.end());
  ASSERT_EQ(bytes.size(), expected.size() + 2);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
  const std::optional<std::vector<uint16_t>> crc =
      testsupport::CrcmodModbus({std::vector<uint8_t>(bytes.begin() + 3, bytes.end() - 2)});
  if (!crc) GTEST_SKIP() << "python3-crcmod is not installed";
  EXPECT_EQ(bytes[bytes.size() - 2], (*crc)[0] & 0xFF);
  EXPECT_EQ(bytes[bytes.size() - 1], (*crc)[0] >> 8);
}

TEST_F(DcpLinkTest, DirectReadsOfTheBaseStoreCycleAndFrequency) {
  auto* tree = new sysdef::SystemTree;
  sysdef::AddNetwork(*tree, 1);
  sysdef::AddNetwork(*tree, 2);
  MemoryTreeView captured, live;
  DcpMonitorEngine e(tree);
  e.SetViews(&captured, &live);
  e.RebuildTrees();
  // Each direct read moves the base startup step on by one: from 2 to 3 after the cycle read and
  // to 4 after the frequency read.
  SetBaseStartupStep(2);
  host_.SetCycle(2);
  EXPECT_EQ(e.ReadCategory(kDcpCycle), 0);
  EXPECT_EQ(devicelink::NetworkCycle().load(), 8);
  // The label on network 2's captured item is rewritten with the cycle, and the frequency is added
  // to it later.
  EXPECT_EQ(captured.Text(tree->FindNetwork(2)->items[0]), "Network 2  (Cycle = 8)");
  EXPECT_EQ(BaseStartupStep(), 3);
  host_.SetFrequency(916500);
  EXPECT_EQ(e.ReadCategory(kDcpFreq), 0);
  EXPECT_EQ(captured.Text(tree->FindNetwork(2)->items[0]), "Network 2  (Cycle = 8, Freq = 916500)");
  EXPECT_EQ(BaseStartupStep(), 4);
  std::vector<std::string> sent;
  for (const std::string& c : unit_.Commands())
    if (!c.empty() && c != "hello") sent.push_back(c);
  // Only the first six commands are checked: the unit is selected, then the cycle request is sent
  // with unsolicited output switched on around it.
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 6),
            (std::vector<std::string>{"global", "net 1", "unit 1", "host unsol = 1", "cycle get", "host unsol = 0"}));
  // The startup step and the network cycle are global, so they are reset for the tests that
  // follow.
  SetBaseStartupStep(0);
  devicelink::NetworkCycle() = 0;
}

TEST_F(DcpLinkTest, FreeMemoryIsAskedForWithTheDebugChannelOpenThenAsTheCategory) {
  DcpMonitorEngine e;
  EXPECT_EQ(e.ReadCategory(kDcpFree), 0);
  EXPECT_EQ(e.freeMemory, 2048);
  // The closing debug line is waited for before the command list is taken.
  ASSERT_TRUE(unit_.WaitForCommand("debug - 28", 5000));
  std::vector<std::string> sent;
  for (const std::string& c : unit_.Commands())
    if (!c.empty() && c != "hello") sent.push_back(c);
  // The free-memory request goes out twice, once with only the debug channel open and once inside
  // the unsolicited switch, and the channel is closed at the end.
  EXPECT_EQ(sent, (std::vector<std::string>{"global", "net 1", "unit 1", "debug + 28", "free get", "host unsol = 1",
                                            "free get", "host unsol = 0", "debug - 28"}));
}

TEST_F(DcpLinkTest, ValuesFramesReachADataCollectionUnitsImageBoundedByWhatCame) {
  sysdef::SystemCompiler model;
  sysdef::UnitRecord record;
  // The frame below carries the same eight ESN bytes after its leading byte, so it addresses this
  // unit.
  record.esn = {0x07, 0x76, 0, 0, 0, 0, 0x01, 0x23};
  record.cards[1].cardKind = sysdef::kCardKindDcp;
  record.valueImage.assign(16, 0);
  model.units.push_back(record);
  DcpMonitorEngine e;
  e.SetModel(&model);
  std::vector<uint8_t> frame = {0xB0, 0x07, 0x76, 0, 0, 0, 0, 0x01, 0x23};
  std::vector<uint8_t> packed;
  const std::vector<uint8_t> selectors = {0x05};
  const std::vector<uint8_t> values = {0x5A, 0, 0x33, 0, 0, 0, 0, 0};
  // Values 0x5A and 0x33 sit at indexes 0 and 2; the full frame below must place them at the same
  // indexes in the image.
  ASSERT_GT(sysdef::PackUnitValues(selectors, values, packed), 0u);
  // Cut short, the packed values change nothing; a frame shorter than its
  // ESN is ignored; both are still acknowledged.
  std::vector<uint8_t> cut = frame;
  // The last packed byte is cut off.
  cut.insert(cut.end(), packed.begin(), packed.end() - 1);
  EXPECT_EQ(e.HandleFrame(cut.data(), static_cast<int>(cut.size()), 3), 14);
  // Five bytes are fewer than the leading byte plus the eight-byte ESN.
  const std::vector<uint8_t> shortFrame(frame.begin(), frame.begin() + 5);
  EXPECT_EQ(e.HandleFrame(shortFrame.data(), 5, 4), 14);
  EXPECT_EQ(model.units[0].valueImage[0], 0);
  // Neither short frame asks for the views to be refreshed; the full frame does, as the last check
  // shows.
  EXPECT_EQ(e.refreshViews, 0);
  frame.insert(frame.end(), packed.begin(), packed.end());
  EXPECT_EQ(e.HandleFrame(frame.data(), static_cast<int>(frame.size()), 5), 14);
  EXPECT_EQ(model.units[0].valueImage[0], 0x5A);
  EXPECT_EQ(model.units[0].valueImage[2], 0x33);
  EXPECT_EQ(e.refreshViews, 1);
}

// ---- tasks without the wire ----

TEST(DcpTasks, TargetCodesByNetworkAndPlatform) {
  auto* tree = new sysdef::SystemTree;
  sysdef::NetNode* net3 = sysdef::AddNetwork(*tree, 3);
  DcpMonitorEngine e(tree);
  struct Case {
    int id;
    uint16_t firmware;
    uint8_t platform;
    uint8_t expected;
  };
  // Units 5 to 7 take their target code from firmware and platform, while unit 8, with firmware 0,
  // falls back to the default of 99 that is passed in.
  for (const Case& c : {Case{5, 0x0323, 0x6, DcpTargetCode}, Case{6, 0x0C05, 0x5, 244}, Case{7, 0x1600, 0x0, 246},
                        Case{8, 0, 0x2, 99}}) {
    sysdef::UnitNode* u = sysdef::AddUnit(*net3, c.id);
    e.Facts(*u).firmware = c.firmware;
    e.Facts(*u).platform = c.platform;
    EXPECT_EQ(e.TaskTarget(3, c.id, 99, true), c.expected) << c.id;
    EXPECT_EQ(e.TaskTarget(3, c.id, 99, false), 99);
  }
  // Network 1 is not in this tree, yet it still yields the base code; unit 40 is not in network 3,
  // so it gets the default.
  EXPECT_EQ(e.TaskTarget(1, 4, 99, true), BaseTargetCode);
  EXPECT_EQ(e.TaskTarget(3, 40, 99, true), 99);
}

TEST(DcpTasks, ABinaryBlockNeverReachesPastWhatWasGiven) {
  DcpMonitorEngine e;
  const std::string block = "ABCDEFGH";
  // 200 read as a signed byte is negative: refused, not copied.
  EXPECT_EQ(e.BuildTask(2, 3, 77, std::string(1, static_cast<char>(200)), block, false, 0, true), 0);
  // A length of 9 runs past the eight-character block, so the task is refused.
  EXPECT_EQ(e.BuildTask(2, 3, 77, std::string(1, '\x09'), block, false, 0, true), 0);
  EXPECT_EQ(e.BuildTask(2, 3, 77, "", block, false, 0, true), 0);
  EXPECT_EQ(e.QueuedTasks(), 0);
  // A length of 5 fits inside the block, so exactly one task is queued.
  EXPECT_EQ(e.BuildTask(2, 3, 77, std::string(1, '\x05'), block, false, 0, true), 1);
  EXPECT_EQ(e.QueuedTasks(), 1);
}

TEST(DcpTasks, RouteProgrammingPausesSleepOnTheInjectedClock) {
  testsupport::FakeClock clock;
  testsupport::ScopedClock scoped(clock);
  DcpMonitorEngine e;
  for (uint32_t ms : {500u, 200u, 250u}) {
    const uint32_t before = clock.TickCount();
    e.QueueTextTask(1, 1, BaseTargetCode, "clear units", "", true, ms);
    // The pause given with each task moves the fake clock by exactly that many milliseconds.
    EXPECT_EQ(clock.TickCount() - before, ms);
  }
}

// The window queues frames and tasks while the worker drains them: each queue
// keeps its own lock over the pointer updates, which ThreadSanitizer checks.
TEST(DcpQueues, TheWindowQueuesWhileTheWorkerDrainsAndNothingIsLostOrTakenTwice) {
  DcpMonitorEngine e;
  e.frameCountdown = -1;  // no pause after a write: every call takes the head
  constexpr int kEach = 300;
  std::atomic<bool> queued{false};
  std::thread window([&] {
    for (int i = 0; i < kEach; ++i) {
      // Too short to carry a sequence: the worker takes it off unsent.
      auto frame = std::make_unique<DcpFrame>();
      // Each frame carries the loop index as its marker.
      frame->bytes = {0x42, static_cast<uint8_t>(i)};
      EXPECT_EQ(e.QueueFrame(std::move(frame)), 1);
      const uint8_t payload[] = {3, static_cast<uint8_t>(i)};
      e.QueueTask(kTaskPacketType, payload, sizeof payload, i);
    }
    queued = true;
  });
  int framesTaken = 0;
  int tasksTaken = 0;
  // No link is open: each task fails to go out and leaves the queue.
  for (bool last = false; !last;) {
    // The flag is read before the queues are drained, so one more full pass runs after the window
    // has finished and everything it queued is taken.
    last = queued.load();
    while (e.SendNextQueuedFrame(true, -1) == 0) ++framesTaken;
    while (e.QueuedTasks() > 0) {
      (void)e.SendQueuedTask();
      ++tasksTaken;
    }
  }
  // The thread is joined before the counts are checked, so its EXPECTs have all run by then.
  window.join();
  EXPECT_EQ(framesTaken, kEach);
  EXPECT_EQ(tasksTaken, kEach);
  EXPECT_EQ(e.QueuedFrames(), 0u);
}

// ---- the structure lines, from memory ----

class DcpListingTest : public ::testing::Test, public DcpReport {
protected:
  // Networks 1 and 2 exist before the first listing; startup step 1 is where a base listing moves
  // on to step 2.
  void SetUp() override {
    tree_ = new sysdef::SystemTree;
    sysdef::AddNetwork(*tree_, 1);
    sysdef::AddNetwork(*tree_, 2);
    engine_ = std::make_unique<DcpMonitorEngine>(tree_);
    engine_->SetViews(&captured_, &live_);
    engine_->SetReport(this);
    engine_->statusRecords = 1;
    engine_->RebuildTrees();
    SetBaseStartupStep(1);
  }
  void TearDown() override { SetBaseStartupStep(0); }
  // The unit count at the moment of the rebuild shows how much of the listing had been read when
  // both trees were rebuilt.
  void TreesRebuilt() override {
    ++rebuilt_;
    unitsAtRebuild_ = tree_->FindNetwork(1)->UnitCount();
  }
  // The lines are fed to the engine as if the host had sent them, ending at whatever line the test
  // gives last.
  int Read(int category, std::vector<std::string> lines) {
    LinesListing source(std::move(lines));
    return engine_->ReadCategoryListing(category, source);
  }
  sysdef::UnitNode* Unit(int net, int id) { return tree_->FindNetwork(net)->FindUnitById(id); }

  sysdef::SystemTree* tree_ = nullptr;
  MemoryTreeView captured_, live_;
  std::unique_ptr<DcpMonitorEngine> engine_;
  int rebuilt_ = 0;
  int unitsAtRebuild_ = -1;
};

TEST_F(DcpListingTest, TheBaseRebuildsBothTreesBeforeTheRestOfTheListing) {
  const int r = Read(kDcpUnits, {"Net 1 Unit 1 FW=3.29 state=129 ESN=0001000000000001",
                                 "Net 1 Unit 2 FW=3.35 state=128 ESN=0001000000000002", "Total=2", "ok"});
  // Only the base unit was in network 1 when the trees were rebuilt; the second unit was added
  // after that.
  EXPECT_EQ(r, kReadStructure);
  EXPECT_EQ(rebuilt_, 1);
  EXPECT_EQ(unitsAtRebuild_, 1);
  EXPECT_EQ(Unit(1, 1)->name, "Base");
  EXPECT_EQ(engine_->baseUnitId, 1);
  // FW=3.29 becomes 0x031D: 3 in the high byte and 29, which is 0x1D, in the low byte.
  EXPECT_EQ(BaseFirmwareWord(), 0x031D);
  EXPECT_EQ(BaseStartupStep(), 2);
  EXPECT_NE(captured_.Find(kDcpRootText), 0u);
  EXPECT_NE(live_.Find(kDcpRootText), 0u);
  EXPECT_NE(Unit(1, 2)->items[kCapturedView], 0u);
  EXPECT_NE(Unit(1, 2)->items[kLiveView], 0u);
}

TEST_F(DcpListingTest, PlatformFlagsFromTheFirmwareWhenTheUnitGivesNone) {
  struct Case {
    const char* fw;
    uint8_t flags;
  };
  int id = 2;
  // A value after the bar sets the flags directly, as 3.35|06 does, giving 6 where 3.35 alone
  // gives 2.
  for (const Case& c : {Case{"3.35", 0x2}, Case{"12.05", 0x5}, Case{"22.00", 0x0}, Case{"3.35|06", 0x6}}) {
    // The ESN is built from the id, so each case adds a new unit: id 2 gives an ESN ending in 12.
    const std::string esn = "00020000000000" + std::to_string(10 + id);
    ASSERT_EQ(Read(kDcpUnits, {"Net 2 Unit " + std::to_string(id) + " FW=" + c.fw + " state=128 ESN=" + esn,
                               "Total=1", "ok"}) & kReadFailed,
              0);
    EXPECT_EQ(engine_->Facts(*Unit(2, id)).platform, c.flags) << c.fw;
    ++id;
  }
}

TEST_F(DcpListingTest, AUnitUnderANewIdIsRenumberedAndTheHolderMovesToTheLowestFreeId) {
  Read(kDcpUnits, {"Net 2 Unit 3 FW=3.35 state=128 ESN=0002000000000003",
                   "Net 2 Unit 5 FW=3.35 state=128 ESN=0002000000000005", "Total=2", "ok"});
  ASSERT_EQ(tree_->FindNetwork(2)->UnitCount(), 2);
  // ESN ...03 is now listed under id 5, so the unit that held 5 (ESN ...05) moves to 1, the lowest
  // free id in network 2.
  Read(kDcpUnits, {"Net 2 Unit 5 FW=3.35 state=128 ESN=0002000000000003", "Total=1", "ok"});
  EXPECT_EQ(tree_->FindNetwork(2)->UnitCount(), 2);
  EXPECT_EQ(Unit(2, 5)->esnText, "0002000000000003");
  EXPECT_EQ(Unit(2, 1)->esnText, "0002000000000005");
  EXPECT_EQ(Unit(2, 3), nullptr);
  // The captured label follows the renumbered unit.
  EXPECT_EQ(captured_.Text(Unit(2, 5)->items[kCapturedView]), "Unit 5: 0002000000000003");
}

TEST_F(DcpListingTest, AnUnknownEsnInAValueListingOnlyAsksForTheUnits) {
  Read(kDcpUnits, {"Net 2 Unit 3 FW=3.35 state=128 ESN=0002000000000003", "Total=1", "ok"});
  engine_->unitsChanged = 0;
  const std::size_t items = captured_.Size();
  // The unknown ESN adds no unit and no view items; it only raises unitsChanged so that the units
  // are read again.
  EXPECT_EQ(Read(kDcpRssi, {"Net 2 Unit 4 ESN=0002000000000099 rssi=-40", "Total=1", "ok"}), 0);
  EXPECT_EQ(engine_->unitsChanged, 1);
  EXPECT_EQ(tree_->FindNetwork(2)->UnitCount(), 1);
  EXPECT_EQ(captured_.Size(), items);
}

TEST_F(DcpListingTest, BadInputEndsTheReadByItsExits) {
  // "Bad command" ends without failure.
  EXPECT_EQ(Read(kDcpRssi, {"Bad command"}), 0);
  EXPECT_EQ(engine_->failed.load(), 0);
  // A network past 255 skips its lines and the read reports it.
  EXPECT_EQ(Read(kDcpUnits, {"Net 999 Unit 1 FW=3.35 ESN=0009000000000001", "Total=1", "ok"}) & kReadFailed,
            kReadFailed);
  // A host falling silent mid-listing, and a listing without its "ok".
  EXPECT_EQ(Read(kDcpUnits, {"Net 2 Unit 3 FW=3.35 state=128 ESN=0002000000000003"}), kReadFailed);
  EXPECT_EQ(engine_->failed.load(), 1);
  engine_->failed = 0;
  EXPECT_EQ(Read(kDcpUnits, {"Total=0"}), kReadFailed);
  engine_->failed = 0;
  // Long lines and garbage are read no further than they go.
  EXPECT_EQ(Read(kDcpCards, {std::string(3000, 'U') + "Net 2 Unit 3 Cards ", "Net 2 Unit 3 Cards 1|2", "Total=1", "ok"}) &
                kReadFailed,
            kReadFailed);
  EXPECT_EQ(Unit(2, 3)->CardCount(), 0);
}

// A unit the host lists under the id of a unit the system holds, with an
// ESN the system does not hold, is an extra unit beside it, never taken
// for the system's own.
TEST_F(DcpListingTest, AUnitTheSystemDoesNotHoldJoinsAsExtraAndTheSystemsUnitMovesAside) {
  // The system's own unit sits at id 1 with its ESN in both text and BCD form, and is marked as
  // captured.
  sysdef::UnitNode* own = sysdef::AddUnit(*tree_->FindNetwork(2), 1);
  ASSERT_NE(own, nullptr);
  own->esnText = "0002000000000001";
  sysdef::EsnTextToBcd(own->esnText, own->esn);
  own->flags |= sysdef::kNodeCaptured;
  engine_->RebuildTrees();
  for (int category : {kDcpUnits, kDcpNets}) {
    SCOPED_TRACE(category);
    // The ESN differs for each category, so the second pass adds another unit instead of finding
    // the first one.
    const std::string esn = "74200000000" + std::to_string(12345 + category);
    const std::string line = category == kDcpNets ? "Net 2 Unit 1 Gateway Network 3 FW=2.75 ESN=" + esn
                                                  : "Net 2 Unit 1 FW=2.75 state=129 ESN=" + esn;
    ASSERT_EQ(Read(category, {line, "Total=1", "ok"}) & kReadFailed, 0);
    sysdef::UnitNode* foreign = tree_->FindNetwork(2)->FindUnitByEsnText(esn);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(foreign->flags & sysdef::kNodeCaptured, 0u) << "taken for a captured unit";
    EXPECT_EQ(foreign->id, 1);
    EXPECT_NE(foreign->items[kCapturedView], 0u);
    ASSERT_EQ(tree_->FindNetwork(2)->FindUnitByEsnText("0002000000000001"), own);
    EXPECT_NE(own->flags & sysdef::kNodeCaptured, 0u);
    // The captured unit keeps its ESN and its flag but gives up id 1 to the listed unit.
    EXPECT_NE(own->id, 1);
  }
}

TEST_F(DcpListingTest, ShowNetsCreatesTheGatewayNetworks) {
  // A bare "Network 3 Gateway" line creates network 3; the unit line creates network 4 under
  // network 1, with unit 4's ESN as its base ESN.
  EXPECT_EQ(Read(kDcpNets, {"Network 3 Gateway", "Net 1 Unit 4 Gateway Network 4 FW=3.29 ESN=0001000000000004",
                            "Total=2", "ok"}) & kReadFailed,
            0);
  ASSERT_NE(tree_->FindNetwork(3), nullptr);
  ASSERT_NE(tree_->FindNetwork(4), nullptr);
  EXPECT_EQ(tree_->FindNetwork(4)->parentId, 1);
  EXPECT_EQ(tree_->FindNetwork(4)->baseEsnText, "0001000000000004");
  EXPECT_EQ(engine_->unitsChanged, 1);
  EXPECT_NE(tree_->FindNetwork(4)->items[kCapturedView], 0u);
}

}  // namespace
}  // namespace monitor
