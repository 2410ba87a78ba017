// The words of "show units" lines: the build text's blank, then whole lines
// through the engine for the three host generations, and the problem
// counts of units whose serial data the controller cannot reach.
#include <gtest/gtest.h>

#include "devicelink/shared/problem_table.h"
#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/dcp/dcp_unit_words.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"
#include "tests/monitor/engine/memory_tree_view.h"

namespace monitor {
namespace {

TEST(DcpUnitWords, TheBuildTextGetsItsBlankAfterTheTimeOrTheBuildNumber) {
  struct Case {
    const char* text;
    const char* shown;
  };
  for (const Case& c : {Case{"12:34:56abc", "12:34:56 abc"},  // two places after the second ':'
                        Case{"12:34", "12:34"},                // no second ':'
                        Case{"ab_cdefXYZ", "ab_cdef XYZ"},     // five places after the '_'
                        Case{"ab_cde12345", "ab_cde123 45"},   // seven when a number stands at five
                        Case{"ab_cdef-1234", "ab_cdef -1234"}, // a negative number is no number
                        Case{"_abcdefgh", "_abcdefgh"},        // a '_' at the start counts for nothing
                        Case{"ab_cd", "ab_cd"},                // the place lies past the end
                        Case{"", ""}}) {
    EXPECT_EQ(SpacedBuildText(c.text), c.shown) << c.text;
  }
}

TEST(DcpUnitWords, GarbledFieldsAreLeftEmpty) {
  const DcpUnitLineWords w = ReadUnitLineWords("Net 2 Unit 3 f=01G0.12:zz rs=1 d=-4 cd=12 H1 cc<x im=0A:12 state=70000");
  EXPECT_FALSE(w.option);
  EXPECT_FALSE(w.secondOption);
  EXPECT_FALSE(w.setup);
  EXPECT_FALSE(w.resetReason);
  EXPECT_FALSE(w.drops);
  EXPECT_FALSE(w.configuration);
  EXPECT_FALSE(w.hibernation);
  EXPECT_FALSE(w.configCode);
  EXPECT_FALSE(w.imageBase);
  EXPECT_FALSE(w.state);
  EXPECT_FALSE(w.buildText);
  // A build text without its '>' runs to the line's end, at most 39 characters.
  EXPECT_EQ(ReadUnitLineWords("x dt<" + std::string(50, 'b')).buildText, std::string(39, 'b'));
}

class DcpUnitLinesTest : public ::testing::Test {
protected:
  void SetUp() override {
    devicelink::ProblemClearAll();
    tree_ = new sysdef::SystemTree;
    sysdef::AddNetwork(*tree_, 1);
    sysdef::AddNetwork(*tree_, 2);
    engine_ = std::make_unique<DcpMonitorEngine>(tree_);
    engine_->SetViews(&captured_, &live_);
    engine_->statusRecords = 1;
    engine_->RebuildTrees();
    SetBaseStartupStep(0);
  }
  void TearDown() override { devicelink::ProblemClearAll(); }
  int Read(std::vector<std::string> lines) {
    lines.push_back("Total=" + std::to_string(lines.size()));
    lines.push_back("ok");
    LinesListing source(std::move(lines));
    return engine_->ReadCategoryListing(kDcpUnits, source);
  }
  sysdef::UnitNode& Unit(int id) { return *tree_->FindNetwork(2)->FindUnitById(id); }
  DcpUnitFacts& Facts(int id) { return engine_->Facts(Unit(id)); }
  void AddRecord(const std::string& esn, uint16_t flags, uint8_t cardMask = 0x03, uint8_t hibernation = 0) {
    sysdef::UnitRecord r;
    sysdef::EsnTextToBcd(esn, r.esn);
    r.esnText = esn;
    r.flags = flags;
    r.cardMask = cardMask;
    r.hibernationOptions = hibernation;
    model_.units.push_back(r);
  }

  sysdef::SystemTree* tree_ = nullptr;
  MemoryTreeView captured_, live_;
  std::unique_ptr<DcpMonitorEngine> engine_;
  sysdef::SystemCompiler model_;
};

TEST_F(DcpUnitLinesTest, EveryWordOfAUnitLineForEachHostGeneration) {
  struct Case {
    const char* host;
    uint16_t setup, flags, second;
  };
  // Below v3.00 the option word is the set-up word too and its bit 0 the
  // capacitor fault; later hosts give a set-up word of its own after ':'.
  for (const Case& c : {Case{"v2.95", 0x2181, 0x200, 0}, Case{"v3.10", 0x2002, 0x400, 0x00A5},
                        Case{"v3.27", 0x2002, 0x400, 0x00A5}}) {
    SetUp();
    engine_->SetVersion(c.host, 0);
    const std::string line =
        "Net 2 Unit 3 FW=3.35 state=1027 f=0181.00A5:0002 rs=001F d=7 cd=3F80 H0201 dt<Build_0412abc> cc<17> "
        "im=0A:012345 ESN=0002000000000003";
    ASSERT_EQ(Read({line}) & kReadFailed, 0) << c.host;
    // The charger card the cards listing asks for stays through the line.
    Facts(3).setupWord = kUnitChargerCard;
    ASSERT_EQ(Read({line}) & kReadFailed, 0) << c.host;
    const DcpUnitFacts& f = Facts(3);
    EXPECT_EQ(f.options, 0x0181) << c.host;
    EXPECT_EQ(f.secondOptions, c.second) << c.host;
    EXPECT_EQ(f.setupWord, c.setup) << c.host;
    EXPECT_EQ(f.optionFlags, c.flags) << c.host;
    EXPECT_EQ(f.resetReason, 0x001F) << c.host;
    EXPECT_EQ(f.state, 1027) << c.host;
    EXPECT_EQ(f.configuration, 0x803F00u) << c.host;  // "cd=" bytes swapped above the low byte
    EXPECT_EQ(f.hibernation, 0x0102) << c.host;
    EXPECT_EQ(f.firmwareText, "Build_0412 abc.17") << c.host;
    EXPECT_EQ(f.configCode, 17) << c.host;
    EXPECT_EQ(f.imageBase, 0x012345u) << c.host;  // not the 0x0A before ':'
    const UnitStatus* status = engine_->StatusOf(Unit(3));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->missed, 7) << c.host;
    EXPECT_EQ(status->unitState, 3) << c.host;  // the low byte
    EXPECT_EQ(engine_->RecentContacts(), "0002000000000003 Hib") << c.host;
  }
}

TEST_F(DcpUnitLinesTest, EachLineStartsTheBuildTextAndImageAfresh) {
  ASSERT_EQ(Read({"Net 2 Unit 3 FW=3.35 state=129 dt<12:34:56abc> cc<65534> im=00:00FF00 ESN=0002000000000003"}), 0);
  EXPECT_EQ(Facts(3).firmwareText, "12:34:56 abc");  // 65534 is no code
  EXPECT_EQ(Facts(3).imageBase, 0x00FF00u);
  // Firmware that reports no configuration code keeps "cc<" out.
  ASSERT_EQ(Read({"Net 2 Unit 3 FW=3.20 state=129 dt<v320> cc<9> ESN=0002000000000003"}), 0);
  EXPECT_EQ(Facts(3).firmwareText, "v320");
  EXPECT_EQ(Facts(3).configCode, kNoConfigCode);
  EXPECT_EQ(Facts(3).imageBase, 0u);
  ASSERT_EQ(Read({"Net 2 Unit 3 FW=2.75 state=129 cc<9> ESN=0002000000000003"}), 0);
  EXPECT_EQ(Facts(3).firmwareText, ".9");
  ASSERT_EQ(Read({"Net 2 Unit 3 FW=3.35 state=129 ESN=0002000000000003"}), 0);
  EXPECT_EQ(Facts(3).firmwareText, "");
  // The same hibernation settings again are no news.
  ASSERT_EQ(Read({"Net 2 Unit 3 FW=3.35 state=129 cd=0000 H0201 ESN=0002000000000003"}), 0);
  ASSERT_EQ(Read({"Net 2 Unit 3 FW=3.35 state=129 cd=0000 H0201 ESN=0002000000000003"}), 0);
  EXPECT_EQ(engine_->RecentContacts(), "0002000000000003 Hib");
}

TEST_F(DcpUnitLinesTest, UnitsWithUnmappedSerialDataAreCountedIntoTheProblemTable) {
  AddRecord("0002000000000003", sysdef::kRecordSerialReadUnmapped | sysdef::kRecordSerialBlockControl1, 0x23, 3);
  AddRecord("0002000000000004", sysdef::kRecordSerialOtherUnmapped);
  AddRecord("0002000000000005", sysdef::kRecordSerialBlockControl1);
  AddRecord("0002000000000006", sysdef::kRecordSerialBlockControl1);
  const std::vector<std::string> lines = {
      "Net 2 Unit 3 FW=3.20 state=129 ESN=0002000000000003",     // old firmware
      "Net 2 Unit 4 FW=3.35 state=129 ESN=0002000000000004",
      "Net 2 Unit 5 FW=3.35 state=129 ESN=0002000000000005",     // a data-collection unit new enough
      "Net 2 Unit 6 FW=3.35|01 state=129 ESN=0002000000000006",  // not a data-collection unit
      "Net 2 Unit 7 FW=3.35 state=129 ESN=0002000000000007"};    // no record
  // Without a loaded system nothing is counted, and nothing stored.
  devicelink::ProblemStore(12, 9);
  ASSERT_EQ(Read(lines) & kReadFailed, 0);
  ASSERT_EQ(Read(lines) & kReadFailed, 0);
  EXPECT_EQ(devicelink::ProblemWord(12), 9u);
  engine_->SetModel(&model_);
  // Units first met in this listing are counted from the next one on.
  ASSERT_EQ(Read(lines) & kReadFailed, 0);
  EXPECT_EQ(devicelink::ProblemWord(12), 1u);
  EXPECT_EQ(devicelink::ProblemWord(13), 1u);
  EXPECT_EQ(devicelink::ProblemWord(11), 2u);
  // The record gives the unit's card slots and its hibernation options.
  EXPECT_EQ(Facts(3).configuration & 0xFF, 0x23u);
  EXPECT_EQ(Facts(3).hibernationWanted, 3);
  EXPECT_EQ(Facts(4).hibernationWanted, 0);
  // A unit line that names no ESN is not looked up.
  devicelink::ProblemStore(12, 9);
  ASSERT_EQ(Read({"Net 2 Unit 3 FW=3.20 state=129"}) & kReadFailed, 0);
  EXPECT_EQ(devicelink::ProblemWord(12), 9u);
}

TEST_F(DcpUnitLinesTest, AGatewayLineOfShowNetsCarriesTheOptionWords) {
  engine_->SetVersion("v3.27", 0);
  ASSERT_EQ(Read({"Net 1 Unit 4 FW=3.29 state=129 ESN=0001000000000004"}) & kReadFailed, 0);
  LinesListing nets({"Net 1 Unit 4 Gateway Network 4 FW=3.29 f=0100:0001 rs=0002 ESN=0001000000000004", "Total=1", "ok"});
  ASSERT_EQ(engine_->ReadCategoryListing(kDcpNets, nets) & kReadFailed, 0);
  const DcpUnitFacts& f = engine_->Facts(*tree_->FindNetwork(1)->FindUnitById(4));
  EXPECT_EQ(f.options, 0x0100);
  EXPECT_EQ(f.optionFlags, kUnitCapacitorFault);
  EXPECT_EQ(f.resetReason, 2);
}

}  // namespace
}  // namespace monitor
