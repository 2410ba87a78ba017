// The line rules of the capture read-back, the map and the category reader,
// fed from memory into a captured system of two networks.
#include <gtest/gtest.h>

#include "monitor/engine/v1/node_fields.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "tests/monitor/engine/memory_tree_view.h"
#include "tests/support/scripted_message_boxes.h"

namespace monitor {
namespace {

// Fixed "now" passed to every category read; a reading listed with "Age = 5 secs" is expected to
// be stored as kStart - 5.
constexpr std::time_t kStart = 1767225600;
// Network 1 holds units 0101 and 0102, and network 2 is reached through unit 0102 of network 1;
// blank lines close each network, and "Total=3" counts the three unit lines before "ok".
const std::vector<std::string> kCapture = {
    "Network 1",
    "Unit 0848000000000101 [848] [000] [000] [000] [000] [000]",
    "Unit 0753000000000102 [753] [000] [000] [000] [000] [000]",
    "",
    "Network 2 from Network 1 Unit 0753000000000102",
    "Unit 0753000000000201 [753] [000] [000] [000] [000] [000]",
    "",
    "Total=3",
    "ok"};

// SetUp gives each test a fresh engine; a test may call Make again to start over with another
// version or control mode, which replaces the previous engine.
class ListingRules : public ::testing::Test {
protected:
  void SetUp() override { Make("v1.86"); }
  // controlMode stays -1 unless a test passes one; both in-memory views are handed over as
  // captured and live before any listing is read.
  void Make(const std::string& version, int controlMode = -1) {
    MonitorContext c;
    c.unitVersion = version;
    c.controlMode = controlMode;
    engine_ = std::make_unique<SystemMonitorEngine>(new sysdef::SystemTree, c);
    engine_->SetViews(&captured_, &live_);
    engine_->monitorRecords = true;
    engine_->SelectUnitStateTable();
  }
  // An ASSERT failure here returns from Load only, not from the calling test, which then goes on
  // with a partly built engine.
  void Load(std::vector<std::string> capture = kCapture) {
    LinesListing source(std::move(capture));
    ASSERT_EQ(engine_->ReadCaptureListing(source), 0);
    engine_->InsertSystemTree(kCapturedView, "Tavix System (Live and Captured view)");
    engine_->InsertSystemTree(kLiveView, "Tavix System (Live and Captured view)");
  }
  // Returns the reader's code (0 on success and 1 on a rejected listing in the tests below), with
  // kStart as the current time.
  int Category(int category, std::vector<std::string> lines) {
    LinesListing source(std::move(lines));
    return engine_->ReadCategoryListing(category, source, kStart);
  }
  sysdef::UnitNode* Unit(const std::string& esn) { return engine_->Tree()->FindUnitByEsnText(esn); }
  // A unit's status hangs on the record of its first tree item in the captured view; null when
  // that item has no record.
  UnitStatus* Status(const std::string& esn) {
    ItemRecord* r = engine_->RecordOf(kCapturedView, Unit(esn)->items[0]);
    return r ? r->unit.get() : nullptr;
  }
  // card and io are zero-based, so the listing's "I/O 0.3" is Io(esn, 0, 2).
  IoStatus* Io(const std::string& esn, int card, int io) {
    sysdef::CardNode* c = Unit(esn)->FindCard(card);
    ItemRecord* r = engine_->RecordOf(kCapturedView, c->Io(io).item);
    return r ? r->io.get() : nullptr;
  }

  // Members are destroyed in reverse order, so engine_ goes before the views and message boxes it
  // was given.
  testsupport::ScriptedMessageBoxes boxes_;
  MemoryTreeView captured_, live_;
  std::unique_ptr<SystemMonitorEngine> engine_;
};

TEST_F(ListingRules, CaptureBuildsNetworksUnitsAndTheSubNetworkUnderItsViaUnit) {
  Load();
  sysdef::SystemTree& tree = *engine_->Tree();
  ASSERT_EQ(tree.NetworkCount(), 2);
  EXPECT_EQ(ViaNetwork(*tree.FindNetwork(2)), 1);
  // Four I/O come from the 848 card and three from each of the two 753 cards.
  EXPECT_EQ(tree.ioTotal, 4 + 3 + 3);
  // In both views, the sub-network must be the last child of the unit it is reached through.
  for (MemoryTreeView* view : {&captured_, &live_}) {
    const TreeItem via = view->Find("Unit 0753000000000102");
    ASSERT_NE(via, 0u);
    EXPECT_EQ(view->Children(via).back(), "Network 2");
  }
  // Children come back sorted by text, which is how MemoryTreeView inserts them.
  EXPECT_EQ(captured_.Children(captured_.Find("Card 0 - 848")),
            (std::vector<std::string>{"I/O 1 [DO] = Unused", "I/O 2 [DO] = Unused", "I/O 3 [DI] = Unused",
                                      "I/O 4 [DI] = Unused"}));
}

TEST_F(ListingRules, CaptureFailuresAndAnUnusableCapture) {
  // "ok" after unit lines, before "Total=".
  Make("v1.86");
  LinesListing early({"Network 1", "Unit 0848000000000101 [848] [000] [000] [000] [000] [000]", "", "ok"});
  EXPECT_EQ(engine_->ReadCaptureListing(early), 1);
  // Lines too short for their fixed fields are refused, never read past.
  Make("v1.86");
  // "Network" has no number and "Unit 0848" stops before its ESN and card fields.
  LinesListing shortLines({"Network", "Network 1", "Unit 0848", "", "Total=0", "ok"});
  EXPECT_EQ(engine_->ReadCaptureListing(shortLines), 1);
  // A repeated network: the tree goes, with the warning.
  Make("v1.86");
  boxes_.Expect("Problems with system saved in capture");
  LinesListing duplicate({"Network 1", "Unit 0848000000000101 [848] [000] [000] [000] [000] [000]", "",
                          "Network 1", "", "Total=1", "ok"});
  // A second "Network 1" makes the read fail and discards the tree, so Tree() is null afterwards.
  EXPECT_EQ(engine_->ReadCaptureListing(duplicate), 1);
  EXPECT_EQ(engine_->Tree(), nullptr);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text,
            "WARNING !\n\nProblems with system saved in capture.\n\nIt is not usable.\n\nPlease erase capture in 769 Host");
  // Reads on a detached engine do nothing.
  EXPECT_EQ(Category(kCatUnits, {"Total=0", "ok"}), 0);
}

TEST_F(ListingRules, MapResults) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int mode;
    int result;
  };
  const std::vector<Case> cases = {
      {"not supported", {"Mapping is not supported", "ok"}, 4, 0},
      {"two mappings", {"Network 1", "Unit 0848000000000101 I/O 0.3 Input 5 playback 3",
                        "Unit 0848000000000101 I/O 0.1 Output 7", "Total=2", "ok"}, 4, 2},
      {"wrong total", {"Network 1", "Unit 0848000000000101 I/O 0.3 Input 5", "Total=2", "ok"}, 4, kMapCountMismatch},
      {"no total", {"Network 1", "Unit 0848000000000101 I/O 0.3 Input 5", "ok"}, 4, kMapCountMismatch},
      {"parallel", {"Network 1", "Unit 0848000000000101 I/O 0.3 Parallel In 5", "Total=1", "ok"}, 3, 1},
      {"I/O past the card", {"Network 1", "Unit 0848000000000101 I/O 0.5 Input 5", "Total=1"}, 4, kMapProblem},
      {"short line", {"Network 1", "Unit 0848000000000101 I/O", "Total=1"}, 4, kMapProblem},
      {"unit before network", {"Unit 0848000000000101 I/O 0.3 Input 5", "Total=1"}, 4, kMapProblem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds the engine with its own mode and reloads the capture, so no mapping
    // carries over from an earlier case.
    Make("v1.86", c.mode);
    Load();
    // Only cases expecting kMapProblem queue the box about the host's mapping.
    if (c.result == kMapProblem) boxes_.Expect("Problems with mapping reported by 769 host");
    LinesListing source(c.lines);
    EXPECT_EQ(engine_->ReadMapListing(source), c.result);
    sysdef::CardNode* card = Unit("0848000000000101")->FindCard(0);
    // A zero result leaves I/O 0.3, index 2, unmapped.
    if (c.result == 0) {
      EXPECT_EQ(MappingValue(card->Io(2)), 0);
    }
    if (std::string(c.name) == "two mappings") {
      // "I/O 0.3 Input 5" maps index 2 to 5 and "I/O 0.1 Output 7" maps index 0 to 7; the playback
      // entry keeps the ESN and the zero-based I/O.
      EXPECT_EQ(MappingValue(card->Io(2)), 5);
      EXPECT_EQ(MappingValue(card->Io(0)), 7);
      EXPECT_EQ(engine_->playback[2].value, 5);
      EXPECT_EQ(engine_->playback[2].esn, "0848000000000101");
      EXPECT_EQ(engine_->playback[2].io, 2);
    }
    if (std::string(c.name) == "parallel") {
      // Mode 3 with "Parallel In" is expected to record the card rather than an I/O.
      EXPECT_EQ(engine_->playback[4].value, 5);
      EXPECT_EQ(engine_->playback[4].card, 0);
    }
  }
  EXPECT_TRUE(boxes_.Unused().empty());
}

TEST_F(ListingRules, UnitsTakeTheirListedNumbersAndStates) {
  Load();
  ASSERT_EQ(Category(kCatUnits, {"Net 1   Unit 1   FW=2.75 via 2     (0848000000000101) state=128 f=0200 d=3",
                                 "Net 1   Unit 2   FW=3.10           (0753000000000102) state=4 f=0000 d=0",
                                 "Net 2   Unit 1   FW=2.75           (0753000000000201) state=128 f=0000 d=0",
                                 "Total=3", "ok"}),
            0);
  EXPECT_EQ(Unit("0848000000000101")->id, 1);
  EXPECT_EQ(Unit("0753000000000102")->id, 2);
  // "FW=2.75" is expected as 0x024B: 2 in the high byte and 75 (0x4B) in the low byte.
  EXPECT_EQ(engine_->Facts(*Unit("0848000000000101")).firmware, 0x024B);
  EXPECT_EQ(engine_->Facts(*Unit("0848000000000101")).viaUnit, 2);
  // The first line is the only one carrying f=0200.
  EXPECT_TRUE(Unit("0848000000000101")->flags & kUnitHostFlag);
  // d=3 gives missed 3, and state=128 gives progress 100.
  EXPECT_EQ(Status("0848000000000101")->missed, 3);
  EXPECT_EQ(Status("0848000000000101")->progress, 100);
  EXPECT_TRUE(Unit("0848000000000101")->flags & sysdef::kNodeLive);
  EXPECT_EQ(Status("0753000000000102")->progress, 5);  // "Discovering"
  // Unit 1 re-listed as 2 swaps numbers with the unit that held 2.
  ASSERT_EQ(Category(kCatUnits, {"Net 1   Unit 2   FW=2.75 via 2     (0848000000000101) state=128",
                                 "Net 1   Unit 1   FW=3.10           (0753000000000102) state=128", "Total=2", "ok"}),
            0);
  EXPECT_EQ(Unit("0848000000000101")->id, 2);
  EXPECT_EQ(Unit("0753000000000102")->id, 1);
  // Without "state=" the host is put back into PC mode.
  engine_->hostPcModePending = 0;
  EXPECT_EQ(Category(kCatUnits, {"Net 1   Unit 2   FW=2.75           (0848000000000101)", "Total=1", "ok"}), 0);
  EXPECT_EQ(engine_->hostPcModePending, 1);
  // A unit not listed goes off line.
  EXPECT_FALSE(Unit("0753000000000102")->flags & sysdef::kNodeLive);
}

TEST_F(ListingRules, ReadingsAsTheHostReportsThem) {
  Load();
  struct Case {
    int category;
    std::string line;
  };
  ASSERT_EQ(Category(kCatRssi, {"Net 1", "Unit 1 ESN=0848000000000101 RSSI = -40:-70 (Age = 5 secs)", "Total=1", "ok"}), 0);
  EXPECT_EQ(Status("0848000000000101")->rssi1, -63);
  EXPECT_EQ(Status("0848000000000101")->rssi2, -70);
  EXPECT_EQ(Status("0848000000000101")->readingTime, kStart - 5);
  ASSERT_EQ(Category(kCatTemp, {"Net 1", "Unit 1 ESN=0848000000000101 temperature = -3.5 (Age = 2 secs)",
                                "Unit 2 ESN=0753000000000102 temperature = 21.0", "Total=2", "ok"}),
            0);
  // Both expected values are twice the degrees plus 100: -3.5 gives 93 and 21.0 gives 142.
  EXPECT_EQ(Status("0848000000000101")->temperature, 93);
  EXPECT_EQ(Status("0753000000000102")->temperature, 142);
  // A reading 3 s later keeps the stored time; one 9 s later replaces it.
  EXPECT_EQ(Status("0848000000000101")->readingTime, kStart - 5);
  ASSERT_EQ(Category(kCatVbatt, {"Net 1", "Unit 1 ESN=0848000000000101 Voltage = 12.345 (Low) (Age = 14 secs)",
                                 "Total=1", "ok"}),
            0);
  // Three decimals are kept as an integer: 12.345 becomes 12345.
  EXPECT_EQ(Status("0848000000000101")->voltage, 12345);
  EXPECT_EQ(Status("0848000000000101")->batteryState, 2);
  // After the voltage read, the stored time is taken from that line's age of 14 seconds.
  EXPECT_EQ(Status("0848000000000101")->readingTime, kStart - 14);
  ASSERT_EQ(Category(kCatDi, {"Net 1   Unit 1   ESN=0848000000000101 digital input 0.3 = 1 transitions = 5 rate = 2.5 Hz",
                              "Net 1   Unit 1   ESN=0848000000000101 digital input 0.4 = ? transitions = ? rate = ?",
                              "Total=2", "ok"}),
            0);
  EXPECT_EQ(Io("0848000000000101", 0, 2)->count, 11);
  // A rate of 2.5 Hz is expected as period 400, that is 1000 divided by the rate.
  EXPECT_EQ(Io("0848000000000101", 0, 2)->period, 400);
  EXPECT_EQ(Io("0848000000000101", 0, 2)->flags, 0);
  // The question marks on I/O 0.4 (index 3) flag its readings as unknown.
  EXPECT_TRUE(Unit("0848000000000101")->FindCard(0)->Io(3).flags & kIoReadingsUnknown);
  ASSERT_EQ(Category(kCatDo, {"Net 1   Unit 1   ESN=0848000000000101 digital output 0.1 F=0044", "Total=1", "ok"}), 0);
  // "F=0044" is read as hexadecimal, giving 0x44.
  EXPECT_EQ(Io("0848000000000101", 0, 0)->outputWord, 0x44);
}

TEST_F(ListingRules, RejectedLinesFailTheListing) {
  Load();
  const std::vector<std::vector<std::string>> listings = {
      {"Net 300 Unit 1 ESN=0848000000000101 RSSI = -40", "Total=1", "ok"},            // network past 255
      {"Net 1", "Unit 1 ESN=0848000000000101 RSSI = -40 (Age", "Total=1", "ok"},     // age cut short
      {"xx Net 1   Unit 1", "Total=1", "ok"},                                         // Net header misplaced
      {"Net 1", "Unit 1 ESN=0848000000000101 RSSI = -40", "Bad command"},             // ends without "ok"
      {"Net 1", "Bad command"},
  };
  for (std::size_t i = 0; i < listings.size(); ++i) {
    SCOPED_TRACE(i);
    // Only the fourth listing, whose reading line is followed by "Bad command", gives 0; all the
    // others give 1.
    EXPECT_EQ(Category(kCatRssi, listings[i]), i == 3 ? 0 : 1);
  }
  // A cards line cut short ends the listing.
  EXPECT_EQ(Category(kCatCards, {"Net 1   Unit 1   ESN=0848000000000101 Cards 848|75", "Total=1", "ok"}), 1);
  // An ESN that is not 16 digits.
  EXPECT_EQ(Category(kCatRssi, {"Net 1", "Unit 1 ESN=08480000x0000101 RSSI = -40", "Total=1", "ok"}), 1);
  // Rejected lines fail the read but leave the stop flag at 0, unlike the conflict below.
  EXPECT_EQ(engine_->stop->load(), 0);
}

TEST_F(ListingRules, NewUnitsCardsAndNetworksJoinTheTree) {
  Load();
  // Unit 0103 is not in the capture and is created; in "753|000|826|..." each position is a card
  // number and "000" means no card, so it gets two cards: 753 as card 0 and 826 as card 2.
  ASSERT_EQ(Category(kCatCards, {"Net 1   Unit 3   ESN=0848000000000103 Cards 753|000|826|000|000|000|000|000",
                                 "Net 1   Unit 1   ESN=0848000000000101 Cards 848|000|000|000|000|000|000|000",
                                 "Total=2", "ok"}),
            0);
  sysdef::UnitNode* made = Unit("0848000000000103");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->CardCount(), 2);
  EXPECT_NE(captured_.Find("Card 2 - 826"), 0u);
  // A unit learned from a listing is not marked as captured.
  EXPECT_FALSE(made->flags & sysdef::kNodeCaptured);
  // "Network 3 ... Net 1 Unit 3" hangs network 3 under that unit, in the tree and in the captured
  // view.
  ASSERT_EQ(Category(kCatNets, {"Network 1 Gateway",
                                "Network 3                 Net 1   Unit 3 ESN=0848000000000103 Gateway", "Total=2", "ok"}),
            0);
  ASSERT_NE(engine_->Tree()->FindNetwork(3), nullptr);
  EXPECT_EQ(captured_.Children(captured_.Find("Unit 0848000000000103")).back(), "Network 3");
}

TEST_F(ListingRules, ANodeThatCannotJoinIsAConflict) {
  std::vector<std::string> capture = kCapture;
  // Index 6 is the blank line that closes network 2, so unit 0202 joins network 2 after 0201.
  capture.insert(capture.begin() + 6, "Unit 0753000000000202 [753] [000] [000] [000] [000] [000]");
  Load(capture);
  ASSERT_EQ(Category(kCatUnits, {"Net 2   Unit 1   FW=2.75           (0753000000000201) state=128",
                                 "Net 2   Unit 2   FW=2.75           (0753000000000202) state=128", "Total=2", "ok"}),
            0);
  boxes_.Expect("Conflicting data");
  // The line places ESN 0201, which belongs to network 2, under Net 1 as unit 2, so it cannot join
  // and is reported as a conflict.
  EXPECT_EQ(Category(kCatRssi, {"Net 1", "Unit 2 ESN=0753000000000201 RSSI = -70", "Total=1", "ok"}), 1);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text,
            "WARNING !\n\nConflicting data received from 769 Host.\n\nPlease erase capture in 769 Host");
  // The conflict also sets the stop flag.
  EXPECT_EQ(engine_->stop->load(), 1);
  // A stopped engine shows no further box.
  EXPECT_EQ(Category(kCatRssi, {"Net 1", "Unit 2 ESN=0753000000000201 RSSI = -70", "Total=1", "ok"}), 1);
  EXPECT_EQ(boxes_.Shown().size(), 1u);
}

TEST_F(ListingRules, UnitFilterAndIgnoreUnusedApplyToTheirInsertion) {
  // The capture is read without Load, so neither view holds anything yet.
  LinesListing source(kCapture);
  ASSERT_EQ(engine_->ReadCaptureListing(source), 0);
  // A unit the host reports that the capture lacks.
  sysdef::UnitNode* extra = sysdef::AddUnit(*engine_->Tree()->FindNetwork(1), 9);
  extra->esnText = "0753000000000109";
  // With mask and value both 2, the first insertion leaves out unit 0109 but keeps 0102.
  engine_->unitFilterMask = 2;
  engine_->unitFilterValue = 2;
  engine_->ignoreUnused = 1;
  engine_->InsertSystemTree(kCapturedView, "first");
  EXPECT_EQ(captured_.Find("Unit 0753000000000109"), 0u);
  EXPECT_NE(captured_.Find("Unit 0753000000000102"), 0u);
  EXPECT_EQ(captured_.Find("I/O 1 [DI] = Unused"), 0u);
  // The insertion resets ignoreUnused, so the third insertion shows unused I/O again.
  EXPECT_EQ(engine_->ignoreUnused, 0);
  engine_->unitFilterMask = 0;
  engine_->unitFilterValue = 0;
  engine_->InsertSystemTree(kLiveView, "second");
  EXPECT_NE(live_.Find("Unit 0753000000000109"), 0u);
  // The captured view is cleared before the third insertion, so it does not get a second copy of
  // the tree.
  engine_->ClearSystemTree(kCapturedView);
  engine_->InsertSystemTree(kCapturedView, "third");
  EXPECT_NE(captured_.Find("I/O 1 [DI] = Unused"), 0u);
}

}  // namespace
}  // namespace monitor
