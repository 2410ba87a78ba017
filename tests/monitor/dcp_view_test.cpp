// The DCP monitor's views without a window: the tab and column tables, the
// cell texts and sort order, then refreshes of a list in memory over an
// engine whose model is filled by the host's listings, as the engine's own
// tests fill it, and a unit compiled with the sysdef fixtures.
#include <gtest/gtest.h>

#include "devicelink/shared/problem_table.h"
#include "monitor/dcp/dcp_view_refresh.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/dcp/dcp_unit_words.h"
#include "monitor/engine/common/line_fields.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"
#include "tests/monitor/dcp_view_memory_list.h"
#include "tests/monitor/engine/memory_tree_view.h"
#include "tests/sysdef/sysdef_fixture.h"

namespace monitor {
namespace {

// Turns each of the t.count tab positions into its kind's caption, so the tab order can be
// compared as a list of strings.
std::vector<std::string> Captions(const DcpTabTable& t) {
  std::vector<std::string> out;
  for (int p = 0; p < t.count; ++p) out.push_back(DcpKindCaption(t.kindAt[static_cast<std::size_t>(p)]));
  return out;
}

TEST(DcpViewTables, IoTabsGoInKindOrderWithTheirSummaryRows) {
  // The argument decides whether a Direct IO tab is opened; with it there are three summary rows,
  // and without it there are four tabs.
  DcpTabTable t = DcpTabTable::Opening(true);
  EXPECT_EQ(Captions(t), (std::vector<std::string>{"Networks", "Units", "Direct IO", "Routing", "System"}));
  EXPECT_EQ(t.summaryRows, 3);
  EXPECT_EQ(Captions(DcpTabTable::Opening(false)), (std::vector<std::string>{"Networks", "Units", "Routing", "System"}));

  // The first inserted I/O kind goes right after Units, at tab 2 with summary row 2, and pushes
  // Direct IO and the later tabs along.
  const DcpTabTable::Inserted di = t.Insert(kDcpKindDigIns);
  EXPECT_EQ(di.tab, 2);
  EXPECT_EQ(di.summaryRow, 2);
  const DcpTabTable::Inserted scripts = t.Insert(kDcpKindScripts);
  EXPECT_EQ(scripts.tab, 3);
  // An Outs lands at 3, ahead of the Scripts tab inserted a step earlier, so tabs follow kind
  // order rather than insertion order.
  const DcpTabTable::Inserted ao = t.Insert(kDcpKindAnOuts);
  EXPECT_EQ(ao.tab, 3);
  EXPECT_EQ(Captions(t), (std::vector<std::string>{"Networks", "Units", "Dig Ins", "An Outs", "Scripts", "Direct IO",
                                                   "Routing", "System"}));
  // After three inserts Direct IO has moved from position 2 to 5, and its summary row moved with
  // it.
  EXPECT_EQ(t.positionOf[kDcpKindDirectIo], 5);
  EXPECT_EQ(t.SummaryRowOf(kDcpKindDirectIo), 5);
  // A kind that has its tab, and the kinds that are never added, take none.
  EXPECT_EQ(t.Insert(kDcpKindDigIns).tab, -1);
  EXPECT_EQ(t.Insert(kDcpKindDirectIo).tab, -1);
  EXPECT_EQ(t.Insert(kDcpKindRouting).tab, -1);

  struct Io {
    int ioKind, tab;
  };
  // Io kinds 0 and 1 map to 2 and 3, and 5 to 7 to the values 7 to 9. Io kind 8 shares 8 with io
  // kind 6, while 9 and -1 map to -1.
  for (const Io& c : {Io{0, 2}, Io{1, 3}, Io{5, 7}, Io{6, 8}, Io{7, 9}, Io{8, 8}, Io{9, -1}, Io{-1, -1}})
    EXPECT_EQ(DcpKindOfIo(c.ioKind), c.tab) << c.ioKind;
}

TEST(DcpViewTables, ColumnsFollowTheNamesAndDetailSwitches) {
  // Default options and no names source give the plain Units columns.
  const std::vector<DcpColumn> units = DcpColumns(kDcpKindUnits, {}, nullptr);
  ASSERT_EQ(units.size(), 24u);
  EXPECT_EQ(units[0].caption, "Unit");
  EXPECT_FALSE(units[0].hidden);
  EXPECT_TRUE(units[1].hidden);
  EXPECT_EQ(units[8].caption, "Status");
  EXPECT_TRUE(units[20].hidden);  // TxL outside detail mode
  EXPECT_EQ(units[7].sortType, kSortNumberThenText);
  DcpColumnOptions detail;
  // Detail and names together hide column 0 and show columns 1 and 20, reversing the defaults
  // checked above.
  detail.detailMode = detail.showNames = true;
  const std::vector<DcpColumn> named = DcpColumns(kDcpKindUnits, detail, nullptr);
  EXPECT_TRUE(named[0].hidden);
  EXPECT_FALSE(named[1].hidden);
  EXPECT_FALSE(named[20].hidden);
  EXPECT_EQ(named[18].sortType, kSortText);

  const std::vector<DcpColumn> direct = DcpColumns(kDcpKindDirectIo, {}, nullptr);
  ASSERT_EQ(direct.size(), 11u);
  EXPECT_EQ(direct[1].caption, "Input Address");
  EXPECT_EQ(direct[6].caption, "Output Address");
  // For Direct IO the information column is the output address, column 6.
  EXPECT_EQ(DcpInformationColumn(kDcpKindDirectIo, direct), 6);
  EXPECT_EQ(DcpColumns(kDcpKindDigIns, detail, nullptr)[1].caption, "Addr");
  EXPECT_TRUE(DcpColumns(kDcpKindSystem, {}, nullptr).empty());
  struct Boxes {
    int kind;
    bool ignore, rates, names;
  };
  // The three check boxes, checked kind by kind.
  for (const Boxes& c : {Boxes{kDcpKindNetworks, false, false, false}, Boxes{kDcpKindUnits, false, false, true},
                         Boxes{kDcpKindDigIns, true, true, true}, Boxes{kDcpKindScripts, true, true, true},
                         Boxes{kDcpKindDirectIo, false, false, true}, Boxes{kDcpKindSystem, true, false, false}}) {
    const DcpCheckBoxes b = DcpCheckBoxesOf(c.kind);
    EXPECT_EQ(b.ignoreUnused, c.ignore) << c.kind;
    EXPECT_EQ(b.showRates, c.rates) << c.kind;
    EXPECT_EQ(b.showNames, c.names) << c.kind;
  }
  // Pins the width function at two inputs, 7 and 100.
  EXPECT_EQ(DcpColumnWidth(7), 40);
  EXPECT_EQ(DcpColumnWidth(100), 112);
}

TEST(DcpViewCells, TextsOfSingleCells) {
  struct Temp {
    int code;
    uint16_t voltage, firmware;
    const char* text;
  };
  // The expected texts fit half a degree per step from code 100: (151-100)/2 gives 25.5 and
  // (97-100)/2 gives -1.5, while code 0 is blank. The four code-140 rows show the trailing mark
  // switching between '*' and 'C' with the voltage and firmware words.
  for (const Temp& c : {Temp{151, 0, 0, "25.5C"}, Temp{97, 0, 0, "-1.5C"}, Temp{99, 0, 0, "-0.5C"}, Temp{0, 0, 0, " "},
                        Temp{100, 0, 0, "0.0C"}, Temp{140, 0x4, 0x0319, "20.0*"}, Temp{140, 0x4, 0x0318, "20.0C"},
                        Temp{140, 0x4, 0x0242, "20.0*"}, Temp{140, 0x0, 0x0400, "20.0C"}})
    EXPECT_EQ(DcpTemperatureText(static_cast<uint8_t>(c.code), c.voltage, c.firmware), c.text) << c.code;
  // The value is shown in thousandths of a volt; 0xFFFF gives a blank.
  EXPECT_EQ(DcpVoltageText(12345), "12.345V");
  EXPECT_EQ(DcpVoltageText(0xFFFF), " ");
  // 27 is the only shown value with a text; 28 and -1 both give a blank.
  EXPECT_EQ(DcpBasePowerText(27), "500");
  EXPECT_EQ(DcpBasePowerText(28), " ");
  EXPECT_EQ(DcpBasePowerText(-1), " ");

  struct Type {
    uint16_t firmware;
    int net;
    bool dcp;
    const char* type;
    const char* fw;
  };
  for (const Type& c : {Type{0x0223, 2, false, "Tvx", "2.35"}, Type{0x0C05, 2, false, "Tot", "2.05"},
                        Type{0x1E01, 2, false, "2x2T", "0.01"}, Type{0x2800, 2, false, "???", "0.00"},
                        Type{0x0323, 2, true, "DCP", "3.35"}, Type{0x0D23, 2, true, "???", "3.35"},
                        Type{0x031D, 1, false, "Base", "3.29"}, Type{0, 2, false, " ", " "}}) {
    EXPECT_EQ(DcpUnitTypeText(c.firmware, c.net, c.dcp), c.type) << c.firmware;
    EXPECT_EQ(DcpFirmwareText(c.firmware, "b12", false), c.fw) << c.firmware;
  }
  // The build text is appended only when the last argument is true.
  EXPECT_EQ(DcpFirmwareText(0x0323, "b12", true), "3.35 b12");

  // The same period 2048 gives "1000" plainly and "3600.0" as a rate; 0 in rate mode gives a
  // blank.
  EXPECT_EQ(DcpDiPeriodText(2048, false), "1000");
  EXPECT_EQ(DcpDiPeriodText(2048, true), "3600.0");
  EXPECT_EQ(DcpDiPeriodText(0, true), " ");

  std::string caption = "unchanged";
  // A zero count returns false and leaves the caption untouched; one problem gives the singular
  // caption, and more give the count.
  EXPECT_FALSE(DcpProblemButton(0, caption));
  ASSERT_TRUE(DcpProblemButton(1, caption));
  EXPECT_EQ(caption, "View System Problem");
  ASSERT_TRUE(DcpProblemButton(3, caption));
  EXPECT_EQ(caption, "View 3 System Problems");
}

TEST(DcpViewCells, BlanksSortLastBothWaysAndNumbersByValue) {
  std::vector<std::string> cells = {"5", " ", "10", "", "-2"};
  // Sorts a copy with the comparator under test; stable_sort keeps cells that compare equal in
  // their input order.
  auto sorted = [&](int type, bool descending) {
    std::vector<std::string> v = cells;
    std::stable_sort(v.begin(), v.end(), [&](const std::string& a, const std::string& b) {
      return CompareMonitorCells(a, b, type, descending) < 0;
    });
    return v;
  };
  // Both blanks follow the numbers in either direction, so the descending order is not just the
  // ascending order reversed.
  EXPECT_EQ(sorted(kSortNumber, false), (std::vector<std::string>{"-2", "5", "10", " ", ""}));
  EXPECT_EQ(sorted(kSortNumber, true), (std::vector<std::string>{"10", "5", "-2", " ", ""}));
  // The text type compares characters, which puts "10" before "5".
  EXPECT_EQ(sorted(kSortText, false), (std::vector<std::string>{"-2", "10", "5", " ", ""}));
  // Equal numbers: the text after them decides, for type 4 only.
  EXPECT_LT(CompareMonitorCells("50%", "50% *", kSortNumberThenText, false), 0);
  EXPECT_EQ(CompareMonitorCells("50%", "50% *", kSortNumber, false), 0);
  // Only the first 40 characters count.
  EXPECT_EQ(CompareMonitorCells(std::string(40, 'a') + "x", std::string(40, 'a') + "y", kSortText, false), 0);
}

// ---- refreshes over the engine's model ----

// A unit of a 758 card (two DIs, two DOs) in slot 1, compiled with the host.
const char* const kUnitText =
    "SYSDEF( FORMAT_0 | BYTE_SIZE | LITTLE_ENDIAN )\n"
    "CARDEF( CARD_742 )\n"
    "CRDESN( 7420000000054321 )\n"
    "IO_DEC( UNIT, 0 )\n"
    "CARDEC( CARD_758, v0 )\n";
// Repeats the CRDESN value of kUnitText; unit 3 is given this ESN in SetUp.
const char* const kEsn = "7420000000054321";

class DcpViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Clears the shared problem table, so counts from an earlier test cannot show up in this one.
    devicelink::ProblemClearAll();
    tree_ = new sysdef::SystemTree;
    // Network 1 exists only so net_ can later name it as a parent (parentId = 1).
    sysdef::AddNetwork(*tree_, 1);
    net_ = sysdef::AddNetwork(*tree_, 2);
    engine_ = std::make_unique<DcpMonitorEngine>(tree_);
    // The captured and live memory trees receive the engine's views.
    engine_->SetViews(&captured_, &live_);
    engine_->SetVersion("v3.05", 0x0305);
    engine_->statusRecords = 1;
    // AddUnit returns 0 on success. units.back() is the record just added, and record_ stays
    // usable only while no further unit is added to that vector.
    ASSERT_EQ(load_.AddUnit("Pump East.tavix", kUnitText), 0);
    load_.model.loadState = sysdef::kLoaded;
    record_ = &load_.model.units.back();
    engine_->SetModel(&load_.model);
    // The compiled unit, captured with its card; two more the host lists.
    sysdef::UnitNode* unit = Captured(3, kEsn);
    // The card in slot 1 is built from the compiled record. It and each of its ios are marked
    // captured, so the I/O views list them.
    sysdef::CardNode* card = sysdef::CardNode::FromRecord(*unit, 1, *record_, load_.model);
    ASSERT_NE(card, nullptr);
    card->flags |= sysdef::kNodeCaptured | sysdef::kNodeLive;
    for (int i = 0; i < card->IoCount(); ++i) card->Io(i).flags |= sysdef::kNodeCaptured;
    Captured(4, "7420000000054322");
    engine_->RebuildTrees();
    // Unit 4 gets state 200, which is past the table, and a parent 9 that the host does not list.
    // The third line creates unit 5 from the listing alone. Every Read must leave the kReadFailed
    // bit clear.
    ASSERT_EQ(Read(kDcpUnits, {Line(3, "FW=2.35 state=128"), Line(4, "FW=3.35 via 9 state=200"),
                               "Net 2 Unit 5 FW=2.35 state=128 ESN=7420000000054323", "Total=3", "ok"}) & kReadFailed,
              0);
    // Unit 5 stands for one the loaded capture does not hold (a host's
    // listing marks what it creates as captured).
    Unit(5).flags &= ~sysdef::kNodeCaptured;
    // refs_ and Open come last, after the model and trees are in place. Open(false, false) opens
    // no Direct IO tab and no limited mode.
    refs_ = {engine_.get(), tree_, &load_.model};
    views_.Open(false, false);
  }
  // Adds a unit to network 2, sets its ESN text and the BCD form decoded from it, and marks it
  // captured.
  sysdef::UnitNode* Captured(int id, const char* esn) {
    sysdef::UnitNode* unit = sysdef::AddUnit(*net_, id);
    unit->esnText = esn;
    sysdef::EsnTextToBcd(unit->esnText, unit->esn);
    unit->flags |= sysdef::kNodeCaptured;
    return unit;
  }
  // The ESN's last digit is id - 2, so id 3 gives kEsn and id 4 gives the ESN that Captured(4,
  // ...) used. A single digit fits only ids 3 to 11.
  static std::string Line(int id, const std::string& values) {
    return "Net 2 Unit " + std::to_string(id) + " " + values + " ESN=742000000005432" + std::to_string(id - 2);
  }
  // Feeds the lines to the engine as one category listing and returns its read flags.
  int Read(int category, std::vector<std::string> lines) {
    LinesListing source(std::move(lines));
    return engine_->ReadCategoryListing(category, source);
  }
  // Passing true lets the refresh read the engine; the test of refreshes outside the worker shows
  // what false does instead.
  bool Refresh() { return views_.RefreshViews(refs_, true); }
  sysdef::UnitNode& Unit(int id) { return *net_->FindUnitById(id); }
  // List rows are keyed by the unit's captured-view item; -1 means the unit has no row.
  int RowOf(const sysdef::UnitNode& unit) const { return list_.FindRow(unit.items[kCapturedView]); }
  std::string Cell(const sysdef::UnitNode& unit, int column) const { return list_.CellText(RowOf(unit), column); }
  // Ios of unit 3's slot-1 card in the tree: index 1 is the DI read as "DI 1:2", and index 2 is
  // the DO read as "DO 1:3".
  sysdef::TreeIoEntry& Io(int index) { return Unit(3).FindCard(1)->Io(index); }
  const sysdef::IoEntry* RecordIo(int index) {
    // The record keeps each card's ios from its firstIo on; at() throws past the end.
    return &record_->ioEntries.at(record_->cards[1].firstIo + static_cast<std::size_t>(index));
  }

  sysdef::SystemTree* tree_ = nullptr;
  sysdef::NetNode* net_ = nullptr;
  MemoryTreeView captured_, live_;
  std::unique_ptr<DcpMonitorEngine> engine_;
  sysdeftest::Load load_;
  sysdef::UnitRecord* record_ = nullptr;
  DcpModelRefs refs_;
  MemoryMonitorList list_;
  MemoryMonitorSurface surface_;
  // Declared after list_ and surface_, so both are constructed before views_ takes references to
  // them.
  DcpMonitorViews views_{list_, surface_};
};

TEST_F(DcpViewTest, UnitsRowsShowTheEnginesFactsAndReadings) {
  // Temperature, battery and signal readings for unit 3, read before the Units view is first
  // shown.
  ASSERT_EQ(Read(kDcpTemp, {Line(3, "temperature = 25.5"), "Total=1", "ok"}) & kReadFailed, 0);
  ASSERT_EQ(Read(kDcpVbatt, {Line(3, "voltage = 12.345 (Warn)"), "Total=1", "ok"}) & kReadFailed, 0);
  ASSERT_EQ(Read(kDcpRssi, {Line(3, "RSSI = -40:-70"), "Total=1", "ok"}) & kReadFailed, 0);
  views_.ShowKind(kDcpKindUnits, refs_, true);
  ASSERT_EQ(list_.RowCount(), 3);
  const sysdef::UnitNode& pump = Unit(3);
  EXPECT_EQ(Cell(pump, 1), kEsn);
  EXPECT_EQ(Cell(pump, 3), "2");
  EXPECT_EQ(Cell(pump, 4), "Yes");
  EXPECT_EQ(Cell(pump, 5), " ");
  EXPECT_EQ(Cell(pump, 6), "Yes");
  EXPECT_EQ(Cell(pump, 7), "Normal");
  EXPECT_EQ(Cell(pump, 12), "-63");
  EXPECT_EQ(Cell(pump, 13), "-70");
  EXPECT_EQ(Cell(pump, 14), "12.345V");
  EXPECT_EQ(Cell(pump, 15), "Warn");
  EXPECT_EQ(Cell(pump, 16), "25.5C");
  EXPECT_EQ(Cell(pump, 18), "Tvx");
  EXPECT_EQ(Cell(pump, 19), "2.35");
  // A state past the table, a parent the network does not list, a unit
  // the capture does not hold.
  const sysdef::UnitNode& orphan = Unit(4);
  EXPECT_EQ(Cell(orphan, 7), "???");
  EXPECT_EQ(Cell(orphan, 10), "Not Listed");
  EXPECT_EQ(Cell(orphan, 18), "DCP");
  // The one unlisted parent of unit 4 gives one logged line, and one problem at index 6 below.
  EXPECT_EQ(views_.NotListedLines(), 1);
  EXPECT_EQ(Cell(Unit(5), 5), "Yes");
  // Three units are listed; unit 5, which is missing from the capture, is the one extra.
  EXPECT_EQ(views_.Counter(kDcpKindUnits, kCountListed), 3);
  EXPECT_EQ(views_.Counter(kDcpKindUnits, kCountExtra), 1);
  EXPECT_EQ(views_.Problems()[6], 1);
  // The next refresh logs the missing parent once more, not twice.
  Refresh();
  EXPECT_EQ(views_.NotListedLines(), 1);
}

TEST_F(DcpViewTest, AQuietRefreshWritesNothingAndOneChangeWritesOneCell) {
  views_.ShowKind(kDcpKindUnits, refs_, true);
  ASSERT_TRUE(Refresh());
  // The baseline is taken after a first refresh, so the second refresh must add no cell writes,
  // redraw offs, sorts or summary writes.
  const int writes = list_.cellWrites, offs = list_.redrawOffs, sorts = list_.sorts, summary = surface_.summaryWrites;
  ASSERT_TRUE(Refresh());
  EXPECT_EQ(list_.cellWrites, writes);
  EXPECT_EQ(list_.redrawOffs, offs);
  EXPECT_EQ(list_.sorts, sorts);
  EXPECT_EQ(surface_.summaryWrites, summary);

  ASSERT_EQ(Read(kDcpTemp, {Line(3, "temperature = 20"), "Total=1", "ok"}) & kReadFailed, 0);
  ASSERT_TRUE(Refresh());
  // Only the temperature cell is written; "temperature = 20" shows as "20.0C".
  EXPECT_EQ(list_.cellWrites, writes + 1);
  EXPECT_EQ(Cell(Unit(3), 16), "20.0C");
  EXPECT_EQ(list_.sorts, sorts);  // the sorted column (Unit) did not change
  EXPECT_TRUE(list_.redraw);
}

TEST_F(DcpViewTest, TheFirstDigInInsertsItsTabAfterUnitsAndItsRowsShowTheImage) {
  views_.ShowKind(kDcpKindUnits, refs_, true);
  // Showing Units alone inserts Dig Ins and Dig Outs, because the captured card holds both.
  EXPECT_EQ(surface_.tabs, (std::vector<std::string>{"Networks", "Units", "Dig Ins", "Dig Outs", "Routing", "System"}));
  // With direct links the I/O tabs go between Units and Direct IO.
  MemoryMonitorSurface surface;
  DcpMonitorViews views(list_, surface);
  views.Open(true, false);
  views.ShowKind(kDcpKindUnits, refs_, true);
  EXPECT_EQ(surface.tabs, (std::vector<std::string>{"Networks", "Units", "Dig Ins", "Dig Outs", "Direct IO", "Routing",
                                                     "System"}));
  // Three opening summary rows plus the two inserted I/O rows.
  ASSERT_EQ(surface.summary.size(), 5u);
  EXPECT_EQ(surface.summary[2][0], "Dig Ins");
  EXPECT_EQ(surface.summary[2][1], "2");  // listed
  EXPECT_EQ(surface.summary[2][3], "2");  // missing: the host has not reported them
  EXPECT_EQ(surface.summary[4][0], "Direct IO");

  ASSERT_EQ(Read(kDcpDi, {Line(3, "DI 1:2 = 1 transitions = 5"), "Total=1", "ok"}) & kReadFailed, 0);
  // Sets the period of DI 1.2 in the model to 2048; it shows as "1000" below.
  ASSERT_TRUE(load_.model.SetParamByName(record_, RecordIo(1), "period", 2048));
  views.ShowKind(kDcpKindDigIns, refs_, true);
  const int row = list_.FindRow(Io(1).item);
  ASSERT_GE(row, 0);
  // The address cell is built from network, ESN, slot and io number.
  EXPECT_EQ(list_.CellText(row, 2), std::string("2:") + kEsn + ":1.2");
  EXPECT_EQ(list_.CellText(row, 3), "Yes");
  EXPECT_EQ(list_.CellText(row, 5), "On");
  EXPECT_EQ(list_.CellText(row, 6), "5");
  EXPECT_EQ(list_.CellText(row, 7), "1000");
  EXPECT_EQ(views.Counter(kDcpKindDigIns, kCountOn), 1);
  views.options.showRates = true;
  // Called with the extra true after an option change; the cell and the caption of column 7 switch
  // to the hourly rate.
  views.ShowKind(kDcpKindDigIns, refs_, true, true);
  EXPECT_EQ(list_.CellText(list_.FindRow(Io(1).item), 7), "3600.0");
  EXPECT_EQ(list_.captions[7], "rate/hr");
}

TEST_F(DcpViewTest, LimitedModeAddsNoTabsCountsNoExtrasAndLeavesStatusBlank) {
  MemoryMonitorSurface surface;
  DcpMonitorViews views(list_, surface);
  views.Open(false, true);
  views.ShowKind(kDcpKindUnits, refs_, true);
  // Four tabs, as Opening(false) gives: no I/O tab is inserted, although the unit holds DIs and
  // DOs.
  EXPECT_EQ(surface.tabs.size(), 4u);
  EXPECT_EQ(views.Counter(kDcpKindUnits, kCountExtra), 0);
  // The Dig Ins count still sees both DIs, even with no tab for them.
  EXPECT_EQ(views.Counter(kDcpKindDigIns, kCountListed), 2);
  // What it found is taken as captured from now on.
  EXPECT_NE(Unit(5).flags & sysdef::kNodeCaptured, 0u);
  // The status column of unit 3 and the extra column of unit 5 stay blank.
  EXPECT_EQ(Cell(Unit(3), 9), " ");
  EXPECT_EQ(Cell(Unit(5), 5), " ");
}

TEST_F(DcpViewTest, ClickingTheSortedColumnTwiceRestoresTheOrderWithBlanksLast) {
  // Unit 5 reads 10 and unit 3 reads 25.5, while unit 4 has no reading and shows " ".
  ASSERT_EQ(Read(kDcpTemp, {Line(3, "temperature = 25.5"), "Net 2 Unit 5 temperature = 10 ESN=7420000000054323",
                            "Total=2", "ok"}) & kReadFailed,
            0);
  views_.ShowKind(kDcpKindUnits, refs_, true);
  views_.OnColumnClick(16);
  const std::vector<std::string> first = list_.Column(16);
  // The first click sorts ascending, with the blank last.
  EXPECT_EQ(first, (std::vector<std::string>{"10.0C", "25.5C", " "}));
  views_.OnColumnClick(16);
  EXPECT_EQ(list_.Column(16), (std::vector<std::string>{"25.5C", "10.0C", " "}));
  views_.OnColumnClick(16);
  // A third click is ascending again, so the order matches the first.
  EXPECT_EQ(list_.Column(16), first);
  // Column 0 is never a sort column.
  views_.OnColumnClick(0);
  EXPECT_EQ(views_.SortColumnOf(kDcpKindUnits), 16);
}

TEST_F(DcpViewTest, ShowUnitNamesSwapsTheWidthsAndMovesTheSort) {
  views_.ShowKind(kDcpKindUnits, refs_, true);
  // ESN column 1 has a width, and names column 2 is hidden with width 0.
  const int esnWidth = list_.widths[1];
  EXPECT_GT(esnWidth, 0);
  EXPECT_EQ(list_.widths[2], 0);
  EXPECT_EQ(views_.SortColumnOf(kDcpKindUnits), 1);
  views_.options.showNames = true;
  const int sorts = list_.sorts;
  Refresh();
  // The refresh moves the ESN width onto the names column.
  EXPECT_EQ(list_.widths[1], 0);
  EXPECT_EQ(list_.widths[2], esnWidth);
  EXPECT_EQ(list_.sorts, sorts);  // not in the refresh that swapped them
  // The extra true moves the sort onto the names column, which the plain refresh did not do.
  views_.ShowKind(kDcpKindUnits, refs_, true, true);
  EXPECT_EQ(views_.SortColumnOf(kDcpKindUnits), 2);
}

TEST_F(DcpViewTest, ARefreshOutsideTheWorkersOwnReadsNothingAndAsksForOne) {
  // Cleared first, so the 1 seen later comes from this ShowKind.
  engine_->refreshNow = 0;
  // With false nothing is read, so no rows appear; a refresh is marked pending and asked of the
  // engine.
  views_.ShowKind(kDcpKindUnits, refs_, false);
  EXPECT_EQ(list_.RowCount(), 0);
  EXPECT_TRUE(views_.RefreshPending());
  EXPECT_EQ(engine_->refreshNow.load(), 1);
  EXPECT_TRUE(Refresh());
  EXPECT_FALSE(views_.RefreshPending());
  EXPECT_EQ(list_.RowCount(), 3);
  // Without an engine nothing is shown and the summary counts nothing.
  EXPECT_TRUE(views_.RefreshViews({nullptr, tree_, &load_.model}, true));
  EXPECT_EQ(views_.Counter(kDcpKindUnits, kCountListed), 0);
  EXPECT_EQ(surface_.summary[1][1], "0");
}

TEST_F(DcpViewTest, ANetworksBasePowerShowsItsMilliwatts) {
  // NetFacts(2) are the facts of network 2, the one net_ points at.
  engine_->NetFacts(2).power = 27;
  engine_->NetFacts(2).cycle = 16;
  views_.ShowKind(kDcpKindNetworks, refs_, true);
  const int row = list_.FindRow(net_->items[kCapturedView]);
  ASSERT_GE(row, 0);
  EXPECT_EQ(list_.CellText(row, 6), "16");
  EXPECT_EQ(list_.CellText(row, 8), "500");
  // 28 has no power text, as in the cell test, so the cell goes blank.
  engine_->NetFacts(2).power = 28;
  Refresh();
  EXPECT_EQ(list_.CellText(row, 8), " ");
}

// A network reached through a parent network is "Radio", one without is
// "Local"; a unit whose record is only part defined is "PartDef" and counts
// as such a problem.
TEST_F(DcpViewTest, TheNetworksTypeAndAPartDefinedUnit) {
  views_.ShowKind(kDcpKindNetworks, refs_, true);
  const int row = list_.FindRow(net_->items[kCapturedView]);
  ASSERT_GE(row, 0);
  EXPECT_EQ(list_.CellText(row, 5), "Local");
  // Network 1 was added in SetUp, so net_ now has a listed parent.
  net_->parentId = 1;
  ASSERT_TRUE(Refresh());
  EXPECT_EQ(list_.CellText(row, 5), "Radio");

  views_.ShowKind(kDcpKindUnits, refs_, true);
  EXPECT_NE(Cell(Unit(3), 9), "PartDef");
  // Problem index 10 stays at zero while the record's slot-1 card keeps its kind.
  EXPECT_EQ(views_.Problems()[10], 0);
  record_->cards[1].cardKind = 0;  // no platform card: part defined
  ASSERT_TRUE(Refresh());
  EXPECT_EQ(Cell(Unit(3), 9), "PartDef");
  EXPECT_EQ(views_.Problems()[10], 1);
}

TEST_F(DcpViewTest, ABlocksChangeCountNeverReadsPastTheImage) {
  // The DI's count parameter made a block: first one that runs past the
  // end of the image (shrunk to its size, so a read past it is caught), then
  // one inside it whose bytes change.
  sysdef::ParameterEntry& p = record_->parameterEntries.at(RecordIo(1)->firstParameter + 1u);
  p.descriptor = static_cast<uint8_t>(p.descriptor & ~sysdef::kDataTypeMask);
  record_->valueImage.resize(40);
  record_->valueImage.shrink_to_fit();
  // Offset 20 plus size 30 ends at 50, past the 40-byte image. The assert below checks that the
  // size alone fits, so only the offset runs past the end.
  p.valueOffset = 20;
  p.size = 30;
  ASSERT_LT(p.size, record_->valueImage.size());
  views_.ShowKind(kDcpKindDigIns, refs_, true);
  const int row = list_.FindRow(Io(1).item);
  ASSERT_GE(row, 0);
  // -1 means no value was taken, and no change is counted.
  EXPECT_EQ(Io(1).monitorValue, -1);
  EXPECT_EQ(Io(1).reserved, 0);

  // Offset 10 plus size 20 ends at 30, inside the image.
  p.valueOffset = 10;
  p.size = 20;
  Refresh();
  EXPECT_NE(Io(1).monitorValue, -1);
  EXPECT_EQ(Io(1).reserved, 0);  // the first value is no change
  // Byte 12 lies inside bytes 10 to 29, so the block's value changes.
  record_->valueImage[12] ^= 0xFF;
  Refresh();
  EXPECT_EQ(Io(1).reserved, 1);
  Refresh();
  // Unchanged bytes leave the change count at 1.
  EXPECT_EQ(Io(1).reserved, 1);
}

TEST_F(DcpViewTest, ADirectLinkRowPairsItsInputWithItsOutput) {
  // One link of the unit: its DI 1.1 drives its DO 1.3.
  sysdef::UnitListEntry listed;
  // The unit-list entry carries the record's ESN. unitListIndex is set to the list size after the
  // push, 1 for this single entry.
  listed.esn = record_->esn;
  load_.model.mapping.unitList.push_back(listed);
  sysdef::LinkNode in, out;
  // Both ends are in slot 1; the output is io 2 and the input keeps its default number.
  in.entry.cardByte = out.entry.cardByte = 1;
  out.entry.ioNumber = 2;
  in.unitListIndex = out.unitListIndex = static_cast<uint16_t>(load_.model.mapping.unitList.size());
  in.source = sysdef::InputNode{};
  out.target = sysdef::OutputNode{};
  load_.model.links = {in, out};
  MemoryMonitorSurface surface;
  DcpMonitorViews views(list_, surface);
  views.Open(true, false);
  views.ShowKind(kDcpKindDirectIo, refs_, true);
  // A single row, keyed by the output's item Io(2), holds both ends of the link.
  ASSERT_EQ(list_.RowCount(), 1);
  EXPECT_EQ(list_.RowData(0), Io(2).item);
  EXPECT_EQ(list_.CellText(0, 2), std::string("2:") + kEsn + ":1.1");
  EXPECT_EQ(list_.CellText(0, 7), std::string("2:") + kEsn + ":1.3");
  // Before any reading the input shows "No" and counts as missing.
  EXPECT_EQ(list_.CellText(0, 3), "No");
  EXPECT_EQ(views.Counter(kDcpKindDirectIo, kCountMissing), 1);

  ASSERT_EQ(Read(kDcpDi, {Line(3, "DI 1:1 = 1 transitions = 3"), "Total=1", "ok"}) & kReadFailed, 0);
  ASSERT_EQ(Read(kDcpDo, {Line(3, "DO 1:3 F=0001"), "Total=1", "ok"}) & kReadFailed, 0);
  views.RefreshViews(refs_, true);
  EXPECT_EQ(list_.CellText(0, 3), "Yes");
  EXPECT_EQ(list_.CellText(0, 8), "Yes");
  // The output word 0001 gives "Change to 0", as in the Dig Outs table.
  EXPECT_EQ(list_.CellText(0, 11), "Change to 0");
  EXPECT_EQ(views.Counter(kDcpKindDirectIo, kCountListed), 1);
  EXPECT_EQ(views.Counter(kDcpKindDirectIo, kCountMissing), 0);
}

// The Units cells that read the words of "show units": the capture mark,
// the state word and the configuration word against the record's cards.
TEST_F(DcpViewTest, UnitCellsReadTheStateAndConfigurationWords) {
  // "cd=" marks in its low byte the slots the unit holds no set-up for;
  // with the record's slots they make up all six.
  const std::string complete = Format("cd=00%02X", 0x3Fu ^ record_->cardMask);
  struct Case {
    std::string values;
    const char* state;
    const char* progress;
    const char* status;
    int setupProblems;  // "Bad IOS", "Bad Cfg" and "Blank" units
  };
  // Units is shown once, and each case then reads one line and refreshes the same row.
  views_.ShowKind(kDcpKindUnits, refs_, true);
  // The first two keep the progress of the state before (128, "Normal").
  for (const Case& c : {Case{"FW=2.35 state=255 " + complete, "???", "100%", "Ok", 0},
                        Case{"FW=2.35 state=255 cd=0000", "???", "100%", "BadCards", 0},
                        Case{"FW=2.35 state=3 cd=0000", "Absent", "0%", "Ok", 0},
                        Case{"FW=2.35 state=3 cd=0002", "Absent", "0%", "BadCards", 0},
                        Case{"FW=2.35 state=3 cd=00C0", "Absent", "0%", "Bad Cfg", 1},
                        Case{"FW=2.35 state=3 cd=0040", "Absent", "0%", "Updated", 0},
                        Case{"FW=2.35 state=1027 cd=0000", "Updating", "0%", "Bad IOS", 1},
                        Case{"FW=2.35 state=1795 cd=0000", "Erasing", "10%", "Bad IOS", 1},
                        Case{"FW=2.35 state=5891 cd=0000", "ProgIOS", "30%", "Ok", 0},
                        // Off the air, yet a blank unit is a set-up problem.
                        Case{"FW=2.35 state=0 d=1", "Absent", "0%", "Blank", 1},
                        Case{"FW=2.35 state=7 cd=0000", "Discovering", "5%", " ", 0}}) {
    ASSERT_EQ(Read(kDcpUnits, {Line(3, c.values), "Total=1", "ok"}) & kReadFailed, 0) << c.values;
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(Cell(Unit(3), 7), c.state) << c.values;
    EXPECT_EQ(Cell(Unit(3), 8), c.progress) << c.values;
    EXPECT_EQ(Cell(Unit(3), 9), c.status) << c.values;
    EXPECT_EQ(views_.Problems()[9], c.setupProblems) << c.values;
  }

  struct Mark {
    const char* values;
    const char* extra;
    const char* routed;
  };
  // The option word and the orphan/rogue marks fill columns 5 and 6: f=0100 gives "UnCap" and
  // f=0080 a blank, while the marks change the routed cell.
  for (const Mark& c : {Mark{"FW=2.35 f=0100 state=129", "UnCap", "Yes"}, Mark{"FW=2.35 f=0080 state=129", " ", "Yes"},
                        Mark{"FW=2.35 f=0180 orphan state=129", " ", "Orphan"},
                        Mark{"FW=2.35 f=0100 rogue state=129", "UnCap", "Rogue"}}) {
    ASSERT_EQ(Read(kDcpUnits, {Line(3, c.values), "Total=1", "ok"}) & kReadFailed, 0) << c.values;
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(Cell(Unit(3), 5), c.extra) << c.values;
    EXPECT_EQ(Cell(Unit(3), 6), c.routed) << c.values;
  }
  // Unit 5 is not in the capture: "Yes", whatever its option word says.
  ASSERT_EQ(Read(kDcpUnits, {"Net 2 Unit 5 FW=2.35 f=0100 state=128 ESN=7420000000054323", "Total=1", "ok"}) &
                kReadFailed,
            0);
  ASSERT_TRUE(Refresh());
  EXPECT_EQ(Cell(Unit(5), 5), "Yes");

  // The firmware's build text shows in detail mode.
  ASSERT_EQ(Read(kDcpUnits, {Line(3, "FW=3.35 state=129 dt<Build_0412abc> cc<17>"), "Total=1", "ok"}) & kReadFailed, 0);
  ASSERT_TRUE(Refresh());
  EXPECT_EQ(Cell(Unit(3), 19), "3.35");
  // Detail mode adds the build text and the cc value to the firmware cell.
  views_.options.detailMode = true;
  ASSERT_TRUE(Refresh());
  EXPECT_EQ(Cell(Unit(3), 19), "3.35 Build_0412 abc.17");
}

// Every text of the Dig Outs "Information" column, from the output word,
// the unit's battery, its option and set-up words and its configuration.
TEST_F(DcpViewTest, DigOutsInformationReadsTheOutputAndTheUnitsWords) {
  const std::string complete = Format("cd=00%02X", 0x3Fu ^ record_->cardMask);
  struct Case {
    std::string unitValues;
    const char* word;
    const char* battery;
    bool charger;
    const char* information;
  };
  // A baseline with state 255 and complete slot marks, so most cases turn only on the output word
  // and the battery.
  const std::string ok = "FW=2.35 state=255 " + complete;
  views_.ShowKind(kDcpKindDigOuts, refs_, true);
  // Looked up from the views' columns rather than fixed, and it must lie past column 0.
  const int information = DcpInformationColumn(kDcpKindDigOuts, views_.Columns());
  ASSERT_GT(information, 0);
  for (const Case& c : {Case{ok, "0000", "OK", false, " "}, Case{ok, "0001", "OK", false, "Change to 0"},
                        Case{ok, "0002", "OK", false, "Change to 1"}, Case{ok, "0003", "OK", false, " "},
                        Case{ok, "0040", "OK", false, "Faulty S/C"}, Case{ok, "0048", "OK", false, "Faulty O/C"},
                        Case{"FW=2.05 state=255 " + complete, "0048", "OK", false, "Faulty Cap"},
                        Case{ok, "0080", "OK", false, "Unsure"}, Case{ok, "0100", "OK", false, "Override R"},
                        Case{ok, "0200", "OK", false, "Override H"}, Case{ok, "0800", "OK", false, "Override 0"},
                        Case{ok, "0C00", "OK", false, "Override 1"}, Case{ok, "0000", "Low", false, "Batt Low"},
                        Case{ok, "0000", "Fail", false, "Batt Fail"},
                        // The capacitor fault of the set-up word, and a charger card the unit lacks.
                        Case{ok + " f=0000:0001", "0000", "OK", false, "Faulty Cap"},
                        Case{ok, "0000", "OK", true, "Missing Cap"},
                        // A slot the unit holds no set-up for, or a unit erasing.
                        Case{"FW=2.35 state=255 cd=0002", "0000", "OK", false, "Disabled"},
                        Case{"FW=2.35 state=3 cd=0002", "0000", "OK", false, "Disabled"},
                        Case{"FW=2.35 state=1795 cd=0000", "0000", "OK", false, "Disabled"}}) {
    const std::string what = c.unitValues + " F=" + c.word + " " + c.battery;
    // The word is set before the reads. The charger case expects "Missing Cap" after the Units
    // read, so that read leaves this word as set here.
    engine_->Facts(Unit(3)).setupWord = c.charger ? kUnitChargerCard : 0;
    ASSERT_EQ(Read(kDcpUnits, {Line(3, c.unitValues), "Total=1", "ok"}) & kReadFailed, 0) << what;
    ASSERT_EQ(Read(kDcpDo, {Line(3, std::string("DO 1:3 F=") + c.word), "Total=1", "ok"}) & kReadFailed, 0) << what;
    ASSERT_EQ(Read(kDcpVbatt, {Line(3, std::string("voltage = 3.6 (") + c.battery + ")"), "Total=1", "ok"}) & kReadFailed,
              0)
        << what;
    ASSERT_TRUE(Refresh());
    // The row of Io(2), the DO that "DO 1:3" reports.
    const int row = list_.FindRow(Io(2).item);
    ASSERT_GE(row, 0) << what;
    EXPECT_EQ(list_.CellText(row, information), c.information) << what;
    // The set-up word's capacitor flag goes with the next line that lacks it.
    ASSERT_EQ(Read(kDcpUnits, {Line(3, "FW=2.35 state=255 f=0000:0000"), "Total=1", "ok"}) & kReadFailed, 0);
  }
}

// An analogue input of a unit whose set-up word reports an analogue error.
TEST_F(DcpViewTest, AnInsShowTheUnitsAnalogueError) {
  sysdef::CardNode& card = *Unit(3).FindCard(1);
  bool add = true;
  // With add true the io is added to the card when absent; the assert requires a non-negative
  // index.
  const int at = card.FindOrAddIo(9, 2, add);
  ASSERT_GE(at, 0);
  sysdef::TreeIoEntry& ai = card.Io(at);
  // The item gives the new io a key for its list row.
  ai.item = 0xA1;
  views_.ShowKind(kDcpKindAnIns, refs_, true);
  const int row = views_.FindOrInsertRow(ai.item, -1);
  ASSERT_GE(row, 0);
  // Draws the row directly; with no analogue error set, column 3 reads "No".
  views_.ShowIoRow(refs_, *net_, Unit(3), card, ai, row, kDcpKindAnIns);
  EXPECT_EQ(list_.CellText(row, 3), "No");
  // The set-up part 0002 of the Units line makes the same cell read "Error".
  ASSERT_EQ(Read(kDcpUnits, {Line(3, "FW=2.35 state=255 f=0000:0002"), "Total=1", "ok"}) & kReadFailed, 0);
  views_.ShowIoRow(refs_, *net_, Unit(3), card, ai, row, kDcpKindAnIns);
  EXPECT_EQ(list_.CellText(row, 3), "Error");
}

}  // namespace
}  // namespace monitor
