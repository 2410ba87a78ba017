// The v1 monitor's cell texts and row order as logic, and a capture the
// host's version cannot hold.
#include <gtest/gtest.h>

#include "monitor/v1/monitor_cells.h"
#include "monitor/engine/common/monitor_worker.h"
#include "tests/support/scripted_message_boxes.h"

namespace monitor {
namespace {

TEST(MonitorCells, FirmwareWordsTemperaturesAndVoltages) {
  // 0x024B and 0x0C4B give the same firmware text but different type texts, and 0x024B with a
  // second argument of 1 gives "Base", so the type depends on both arguments.
  EXPECT_EQ(UnitTypeText(0x024B, 2), "RTU");
  EXPECT_EQ(UnitTypeText(0x0C4B, 2), "Tot");
  EXPECT_EQ(UnitTypeText(0x024B, 1), "Base");
  EXPECT_EQ(UnitTypeText(0x0300, 2), "DCP");
  EXPECT_EQ(UnitTypeText(0x0100, 2), "???");
  EXPECT_EQ(UnitTypeText(0, 2), "");
  EXPECT_EQ(FirmwareText(0x024B), "2.75");
  EXPECT_EQ(FirmwareText(0x0C4B), "2.75");
  EXPECT_EQ(TemperatureText(93), "-3.5C");
  EXPECT_EQ(TemperatureText(142), "21.0C");
  EXPECT_EQ(TemperatureText(99), "-0.5C");
  EXPECT_EQ(TemperatureText(96), "-2.0C");
  // A zero temperature gives an empty text, and a voltage of 65535 gives an empty text too.
  EXPECT_EQ(TemperatureText(0), "");
  EXPECT_EQ(VoltageText(12345), "12.345V");
  EXPECT_EQ(VoltageText(65535), "");
  EXPECT_EQ(BatteryText(2), "Low");
}

TEST(MonitorCells, OutputInformation) {
  struct Case {
    uint16_t word;
    uint16_t firmware;
    uint16_t hostFlags;
    bool mapped;
    const char* text;
  };
  // The last case has a zero word and gets its text from the host flags 0x200 on firmware 0x0300,
  // so the word alone does not decide the text.
  const Case cases[] = {
      {0x0002, 0x024B, 0, true, "Change to 1"},  {0x0001, 0x024B, 0, true, "Change to 0"},
      {0x0040, 0x024B, 0, true, "Faulty S/C"},   {0x0048, 0x0200, 0, false, "Faulty Cap"},
      {0x0049, 0x024B, 0, false, "Faulty O/C"},  {0x004B, 0x024B, 0, true, " "},
      {0x0100, 0x024B, 0, true, "Override"},     {0x0200, 0x024B, 0, true, "Over2"},
      {0x0080, 0x024B, 0, true, "Unsure"},       {0x0000, 0x0300, 0x200, true, "Faulty Cap"},
  };
  for (const Case& c : cases) {
    // DoInformation takes the word by reference and may clear bits in it, so each case works on a
    // copy and the table's value stays intact.
    uint16_t word = c.word;
    EXPECT_EQ(DoInformation(word, c.firmware, c.hostFlags, c.mapped), c.text) << std::hex << c.word;
  }
  uint16_t cleaned = 0x004B;
  DoInformation(cleaned, 0x024B, 0, true);
  // The cleaned word keeps only the low two bits: 0x004B, which gave a blank text, comes back as
  // 0x0003.
  EXPECT_EQ(cleaned, 0x0003);
}

TEST(MonitorCells, BlankCellsSortLastBothWays) {
  std::vector<std::string> cells = {"", "5", " ", "12", "-3"};
  for (bool down : {false, true}) {
    std::vector<std::string> sorted = cells;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [down](const std::string& a, const std::string& b) { return CellLess(a, b, true, down); });
    // With numeric comparison, ascending order is -3, 5, 12 and descending order is 12, 5, -3; ""
    // and " " take the last two places either way.
    EXPECT_EQ(sorted[0], down ? "12" : "-3");
    EXPECT_EQ(sorted[2], down ? "-3" : "12");
    EXPECT_TRUE(sorted[3] == "" || sorted[3] == " ");
    EXPECT_TRUE(sorted[4] == "" || sorted[4] == " ");
  }
  // With the numeric flag false, cells compare as text.
  EXPECT_TRUE(CellLess("Orphan", "Rogue", false, false));
  // Equal cells are never less than each other, as the strict ordering stable_sort needs.
  EXPECT_FALSE(CellLess("7", "7", true, true));
}

// A tree of one live network whose live units and cards make `figure`.
sysdef::SystemTree* TreeOfFigure(int figure) {
  auto* tree = new sysdef::SystemTree;
  sysdef::NetNode* net = sysdef::AddNetwork(*tree, 1);
  net->flags |= sysdef::kNodeLive;
  // Two counts go to the tree, nine to each unit and one to each I/O. For example, 2206 leaves
  // 2204, which makes 244 units; the last unit leaves 8, which become one card of 8 I/Os.
  int left = figure - 2;
  for (int id = 1; left >= 9; ++id) {
    sysdef::UnitNode* unit = sysdef::AddUnit(*net, id);
    unit->flags |= sysdef::kNodeLive;
    left -= 9;
    // The card goes only on the unit that leaves a remainder between 1 and 8, and that card uses
    // the whole remainder, so the loop then stops.
    if (left > 0 && left < 9) {
      sysdef::CardNode* card = sysdef::AddCard(*unit, 0, 0, false);
      card->flags |= sysdef::kNodeLive;
      for (bool add = true; left > 0; --left, add = true) card->FindOrAddIo(card->IoCount(), 0, add);
    }
  }
  // A network nobody hears from: the capture would drop it.
  sysdef::AddNetwork(*tree, 9);
  return tree;
}

TEST(MonitorCapture, TooBigForTheHostLeavesTheTreeWhole) {
  testsupport::ScriptedMessageBoxes boxes;
  boxes.Expect("too big");
  MonitorContext c;
  c.unitVersion = "v1.45";
  SystemMonitorEngine engine(TreeOfFigure(2206), c);
  EXPECT_EQ(engine.CaptureFigure(), 2206);
  EXPECT_EQ(RunCaptureRequest(engine), 2);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "System capture file is too big to be stored in this version of Tavix Host !");
  // Network 9, which a capture would drop, is still present, so the refused capture left the tree
  // as it was.
  EXPECT_NE(engine.Tree()->FindNetwork(9), nullptr);
}

}  // namespace
}  // namespace monitor
