// Controller map files: the golden save, loading back, the compatibility
// counts and alert, applying and building, and the playback file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hostcfg/logic/designer/map_file.h"
#include "tests/hostcfg/logic/mapping_fixture.h"

namespace {

using namespace hostcfg;
using maptest::MakeSystem;

// Reads in binary so the CR LF line ends stay as written and compare byte for byte with the text
// from WriteMapFile.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Finds an I/O by network number, unit ESN, card number and zero-based I/O index. No lookup is
// checked, so the path must exist in the tree.
sysdef::TreeIoEntry& IoOf(sysdef::SystemTree& tree, int net, const std::string& esn, int card, int index) {
  return tree.FindNetwork(net)->FindUnitByEsnText(esn)->FindCard(card)->Io(index);
}

// Counts the I/Os with a nonzero point value; zero is shown as "Unused" in these tests.
int MappedCount(sysdef::SystemTree& tree) {
  int n = 0;
  ForEachIo(tree, [&](auto&, auto&, auto&, sysdef::TreeIoEntry& io) { n += PointValue(io) != 0; });
  return n;
}

// The fixture mapped: two DOs on MUX channel 3 point 17, a DI on channel 1 point 2.
void MapSome(sysdef::SystemTree& tree) {
  // With 256 points per channel, channel 3 point 17 is 2 * 256 + 17 = 529. The same value also
  // goes to a DO on network 2, so one point drives two outputs.
  SetPointValue(IoOf(tree, 1, maptest::kEsnA, 0, 0), 529);
  SetPointValue(IoOf(tree, 2, maptest::kEsnD, 1, 0), 529);
  SetPointValue(IoOf(tree, 1, maptest::kEsnA, 1, 1), 2);
}

// The saved text must equal the golden file. Compare then reads the names into an empty table and
// leaves defaults elsewhere: input 2048 (7 * 256 + 256) keeps "IVC 8 Input 256". Apply writes the
// mappings back into the tree.
TEST(MapFile, MuxSaveEqualsTheGoldenFileAndLoadsBackUnchanged) {
  auto tree = MakeSystem();
  MapSome(*tree);
  MappingDesigner d(MakeMapMode(0, false, kIvcMux, false));
  d.SetSystem(tree.get());
  PointNames names;
  names.FillDefaults(d.Mode());
  names.SetName(kPageOutputs, 529, "Pump house");
  const std::string text = WriteMapFile(d.Mode(), names, tree.get());
  EXPECT_EQ(text, ReadWhole(std::string(CORVANE_MAP_GOLDEN_DIR) + "/ivc_mux_map.txt"));

  PointNames read;
  MapFileLoader loader(d, SplitFileLines(text));
  ASSERT_EQ(loader.Compare(read, true), LoadOutcome::Done);
  EXPECT_EQ(read.Name(kPageOutputs, 529), "Pump house");
  EXPECT_EQ(read.Name(kPageInputs, 2048), "IVC 8 Input 256");
  const int captured = MappedCount(*tree);
  // The file matches the tree, so no alert is needed. The number before "/" in the log line is the
  // captured count passed in: 3 here, 1 in the extra-unit test.
  EXPECT_FALSE(loader.NeedsAlert(captured));
  EXPECT_EQ(loader.CompatLogLine(captured), "[[File compat = 3/21:21 3:3:3]]");
  // Apply must run after Compare on the same loader. Network 2's DO keeps 529.
  ASSERT_EQ(loader.Apply(read, false), LoadOutcome::Done);
  EXPECT_EQ(PointValue(IoOf(*tree, 2, maptest::kEsnD, 1, 0)), 529);
  // Saving again with the names just read gives the same text, so nothing is lost in a load and
  // save.
  EXPECT_EQ(WriteMapFile(d.Mode(), read, tree.get()), text);
}

// A file written in IVC-PRO mode loads into designers for control 0 and control 2 alike, because
// all three IVC modes share one header. A Modbus file (control 4) is refused as NotMapFile by an
// IVC designer.
TEST(MapFile, OneIvcHeaderForAllThreeModesOthersRefused) {
  auto tree = MakeSystem();
  SetPointValue(IoOf(*tree, 1, maptest::kEsnA, 0, 0), 17);
  PointNames names;
  const MapMode pro = MakeMapMode(1, false, kIvcPro, false);
  names.FillDefaults(pro);
  const std::string proFile = WriteMapFile(pro, names, tree.get());
  for (int control : {0, 2}) {
    auto held = MakeSystem();
    MappingDesigner d(MakeMapMode(control, false, kIvc64, false));
    d.SetSystem(held.get());
    MapFileLoader loader(d, SplitFileLines(proFile));
    ASSERT_EQ(loader.Compare(names, false), LoadOutcome::Done) << control;
    ASSERT_EQ(loader.Apply(names, false), LoadOutcome::Done);
    EXPECT_EQ(PointValue(IoOf(*held, 1, maptest::kEsnA, 0, 0)), 17) << control;
  }
  const std::string modbusFile = WriteMapFile(MakeMapMode(4, false, 0, false), names, tree.get());
  MappingDesigner ivc(MakeMapMode(0, false, kIvcMux, false));
  ivc.SetSystem(tree.get());
  MapFileLoader loader(ivc, SplitFileLines(modbusFile));
  EXPECT_EQ(loader.Compare(names, false), LoadOutcome::NotMapFile);
  // The path is cut to its first 44 characters, "/tmp/a-very-long-folder-name/and-a-long-file". A
  // CR LF follows, and the mode's short name is placed into the sentence.
  EXPECT_EQ(NotMapFileText("/tmp/a-very-long-folder-name/and-a-long-file-name.txt", "IVC"),
            "Error: File /tmp/a-very-long-folder-name/and-a-long-file\r\nis not an Tavix IVC config file.");
}

// Compared with the fixture, this file has an extra unit, E0E05. It leaves A01's I/O 2 "Unused"
// and gives network 2 the target 9999. The network 2 header names the unit it is reached through.
const char* kExtraUnitFile =
    "Tavix Modbus config\r\n"
    "\r\n"
    "Network 1\r\n"
    "Unit 0000000000000A01\r\n"
    "Card 0 - 826\r\n"
    "I/O 1 [DO] = Modbus Output 12\r\n"
    "I/O 2 [DO] = Unused\r\n"
    "Card 1 - 758\r\n"
    "I/O 1 [DI] = Modbus Input 3\r\n"
    "Unit 00000000000E0E05\r\n"
    "Card 0 - 826\r\n"
    "I/O 1 [DO] = Modbus Output 4\r\n"
    "Network 2 (from Network 1, Unit 0000000000000A01)\r\n"
    "Unit 0000000000000D04\r\n"
    "Card 1 - 848\r\n"
    "I/O 1 [DO] = Modbus Output 9999\r\n"
    "End\r\n";

TEST(MapFile, AnExtraUnitIsAlertedAndYesFreesWhatTheFileLeavesUnused) {
  auto tree = MakeSystem();
  sysdef::TreeIoEntry& a2 = IoOf(*tree, 1, maptest::kEsnA, 0, 1);
  SetPointValue(a2, 8);  // the file leaves it "Unused"
  MappingDesigner d(MakeMapMode(4, false, 0, false));
  d.SetSystem(tree.get());
  PointNames names;
  MapFileLoader loader(d, SplitFileLines(kExtraUnitFile));
  ASSERT_EQ(loader.Compare(names, true), LoadOutcome::Done);
  // These counts appear in the alert: t is the file's I/O lines (5), l those it maps (4, all but
  // the Unused one), m those the captured system supports, and o those it already maps. A2 is
  // mapped in the tree, but the file leaves it Unused.
  EXPECT_EQ(loader.t, 5);
  EXPECT_EQ(loader.l, 4);
  EXPECT_EQ(loader.m, 2);  // the extra unit's and the out-of-range target are unavailable
  EXPECT_EQ(loader.o, 0);
  EXPECT_TRUE(loader.NeedsAlert(1));
  EXPECT_EQ(loader.CompatLogLine(1), "[[File compat = 1/21:5 2:0:4]]");
  // Each list entry ends with ", ". capturedOnly holds what the file leaves out: units B02 and
  // C03, and D04's card 0. capturedMapped holds A01 card 0 IO 2, which is mapped in the tree but
  // Unused in the file.
  EXPECT_EQ(loader.fileOnly, "Unit 00000000000E0E05, ");
  EXPECT_EQ(loader.fileMapped, "Unit 0000000000000A01 Card 0 IO 1, Unit 0000000000000A01 Card 1 IO 1, ");
  EXPECT_EQ(loader.capturedOnly, "Unit 0000000000000B02, Unit 0000000000000C03, Unit 0000000000000D04 Card 0 - 753, ");
  EXPECT_EQ(loader.capturedMapped, "Unit 0000000000000A01 Card 0 IO 2, ");
  EXPECT_EQ(loader.AlertText(),
            "Warning!\n\nSelected file is not 100% compatible with existing Captured system!\n"
            "\nSelected file contains 5 IOs and maps 4 of them."
            "\nOf the 4 IOs mapped in the Selected file, the Captured system:\n\tsupports 2 of them and maps 0 of them."
            "\n\t2 of them are unavailable.\n"
            "\nThe following items are only included in the selected file (they will not be loaded):\n"
            "Unit 00000000000E0E05\n"
            "\nThe following items are only included in the captured system (they will not be modified):\n");

  // The fix-up renames the first unit of network 1, A01, to the live ESN and logs it as
  // "Changing". The test checks the rename, then restores A01 so that Apply can still find the
  // unit by the ESN in the file.
  loader.FixUpLiveBase("00000000000F0F06");
  EXPECT_EQ(loader.log, (std::vector<std::string>{"[[Changing base ESN 0000000000000A01 to live 00000000000F0F06]]"}));
  EXPECT_EQ(tree->FindNetwork(1)->UnitAt(0)->esnText, "00000000000F0F06");
  tree->FindNetwork(1)->UnitAt(0)->esnText = maptest::kEsnA;

  // A2 becomes 0 because the file says Unused, and A01 card 0 IO 0 gets 12. Network 2's target
  // 9999 stores 0. Modbus input 3 then counts as fed by a DI.
  ASSERT_EQ(loader.Apply(names, false), LoadOutcome::Done);
  EXPECT_EQ(PointValue(a2), 0);
  EXPECT_EQ(PointValue(IoOf(*tree, 1, maptest::kEsnA, 0, 0)), 12);
  EXPECT_EQ(PointValue(IoOf(*tree, 2, maptest::kEsnD, 1, 0)), 0);  // 9999 is no Modbus point
  EXPECT_TRUE(d.PointFedByInput(3));
}

// A captured network's units all carry id 255, each inserted before the
// others, so its first unit is the last the host listed, not the base. When
// the live base is already among them, the fix-up must not hand its ESN to
// another unit: "&Yes" then applies the file to the live base's own card.
TEST(MapFile, YesAppliesTheFileWhenTheCapturedBaseIsLive) {
  sysdef::SystemTree tree;
  sysdef::NetNode& one = *sysdef::AddNetwork(tree, 1);
  maptest::AddUnitWith(one, 255, maptest::kEsnA, {826, 758});
  maptest::AddUnitWith(one, 255, maptest::kEsnB, {848, 776});
  ASSERT_EQ(one.UnitAt(0)->esnText, maptest::kEsnB);
  MappingDesigner d(MakeMapMode(3, false, 0, false));
  d.SetSystem(&tree);
  PointNames names;
  // The golden parallel file holds unit 0E05, which is not in the tree. So an alert is needed even
  // with a captured count of 0.
  MapFileLoader loader(d, SplitFileLines(ReadWhole(std::string(CORVANE_MAP_GOLDEN_DIR) + "/parallel_extra_unit.txt")));
  ASSERT_EQ(loader.Compare(names, true), LoadOutcome::Done);
  ASSERT_TRUE(loader.NeedsAlert(0));
  EXPECT_EQ(loader.fileOnly, "Unit 0000000000000E05, ");

  // Because A is already in the network, its ESN is not handed to B, the first unit; the log says
  // "Setting", not "Changing".
  loader.FixUpLiveBase(maptest::kEsnA);
  EXPECT_EQ(one.UnitAt(0)->esnText, maptest::kEsnB);
  EXPECT_EQ(loader.log, (std::vector<std::string>{"[[Setting base ESN to live 0000000000000A01]]"}));
  ASSERT_EQ(loader.Apply(names, false), LoadOutcome::Done);
  // The file's point 3 lands on A's card 0 I/O 0, and B stays unmapped.
  EXPECT_EQ(PointValue(IoOf(tree, 1, maptest::kEsnA, 0, 0)), 3);
  EXPECT_EQ(PointValue(IoOf(tree, 1, maptest::kEsnB, 0, 0)), 0);
}

// A file cut before "End", or an empty one, gives ReadError from Compare, Apply and Build alike.
// Build returns null, and the tree still has no mapped I/O.
TEST(MapFile, MissingEndOrHeaderOrEmptyIsAReadErrorAndChangesNothing) {
  auto tree = MakeSystem();
  MappingDesigner d(MakeMapMode(4, false, 0, false));
  d.SetSystem(tree.get());
  std::string cut = kExtraUnitFile;
  // Resizing at the position of "End" drops that line and everything after it.
  cut.resize(cut.find("End"));
  PointNames names;
  for (const std::string& text : {cut, std::string()}) {
    MapFileLoader loader(d, SplitFileLines(text));
    EXPECT_EQ(loader.Compare(names, true), LoadOutcome::ReadError);
    EXPECT_EQ(loader.Apply(names, false), LoadOutcome::ReadError);
    LoadOutcome outcome;
    EXPECT_EQ(loader.Build(names, false, "", outcome), nullptr);
    EXPECT_EQ(outcome, LoadOutcome::ReadError);
  }
  EXPECT_EQ(MappedCount(*tree), 0);
  EXPECT_EQ(ReadErrorText("x.txt"), "Error reading file x.txt");
}

// Build makes a new tree from the file alone. Unit ids restart at 1 in each network. Cards get
// their fixed I/O sets: card 1 (758) has 4 I/Os though the file lists none.
TEST(MapFile, BuildNumbersUnitsPerNetworkWithTheFixedIoSets) {
  MappingDesigner d(MakeMapMode(4, false, 0, false));
  PointNames names;
  MapFileLoader loader(d, SplitFileLines(
      "Tavix Modbus config\n\nNetwork 1\nUnit 0000000000000A01\nCard 0 - 826\nI/O 2 [DO] = Modbus Output 6\n"
      "Card 1 - 758\nUnit 0000000000000B02\nCard 0 - 753\nI/O 9 [DI] = Modbus Input 1\n"
      "Network 2 (from Network 1, Unit 0000000000000A01)\nUnit 0000000000000D04\nCard 0 - 848\nEnd\n"));
  LoadOutcome outcome;
  // Given a live ESN, the unit through which network 2 is reached (A01) takes it. This changes
  // both the unit and network 2's baseEsnText, and the log line says "Changed".
  std::unique_ptr<sysdef::SystemTree> built = loader.Build(names, true, "00000000000F0F06", outcome);
  ASSERT_TRUE(built);
  EXPECT_EQ(outcome, LoadOutcome::Done);
  sysdef::NetNode* one = built->FindNetwork(1);
  ASSERT_EQ(one->UnitCount(), 2);
  EXPECT_EQ(one->UnitAt(0)->id, 1);
  EXPECT_EQ(one->UnitAt(1)->id, 2);
  EXPECT_EQ(built->FindNetwork(2)->UnitAt(0)->id, 1);
  EXPECT_EQ(one->UnitAt(0)->FindCard(1)->IoCount(), 4);
  // "I/O 2" in the file is index 1, so I/O numbers in the file are one-based.
  EXPECT_EQ(PointValue(one->UnitAt(0)->FindCard(0)->Io(1)), 6);
  // The base through which network 2 is reached takes the live ESN.
  EXPECT_EQ(one->UnitAt(0)->esnText, "00000000000F0F06");
  EXPECT_EQ(built->FindNetwork(2)->baseEsnText, "00000000000F0F06");
  EXPECT_EQ(loader.log,
            (std::vector<std::string>{"[[Changed base ESN 0000000000000A01 to live 00000000000F0F06]]"}));
}

// Each text must make Build return null with Unusable: a repeated network, a repeated card, a unit
// before any network, a four-character ESN, and network number 300.
TEST(MapFile, BadSystemsAreNotUsable) {
  const char* bad[] = {
      "Tavix Modbus config\n\nNetwork 1\nNetwork 1\nEnd\n",
      "Tavix Modbus config\n\nNetwork 1\nUnit 0000000000000A01\nCard 0 - 826\nCard 0 - 826\nEnd\n",
      "Tavix Modbus config\n\nUnit 0000000000000A01\nNetwork 1\nEnd\n",
      "Tavix Modbus config\n\nNetwork 1\nUnit 0A01\nEnd\n",
      "Tavix Modbus config\n\nNetwork 300\nEnd\n",
  };
  MappingDesigner d(MakeMapMode(4, false, 0, false));
  PointNames names;
  for (const char* text : bad) {
    MapFileLoader loader(d, SplitFileLines(text));
    LoadOutcome outcome;
    EXPECT_EQ(loader.Build(names, false, "", outcome), nullptr) << text;
    EXPECT_EQ(outcome, LoadOutcome::Unusable) << text;
  }
  std::string many = "Tavix Modbus config\n\nNetwork 1\n";
  // Each ESN is twelve zeros plus 1001 to 1255, 16 characters in all. Even so, 255 units in one
  // network are refused.
  for (int u = 1; u <= 255; ++u) many += "Unit " + std::string(12, '0') + std::to_string(1000 + u) + "\n";
  MapFileLoader loader(d, SplitFileLines(many + "End\n"));
  LoadOutcome outcome;
  EXPECT_EQ(loader.Build(names, false, "", outcome), nullptr);
  EXPECT_EQ(outcome, LoadOutcome::Unusable);
}

// Name lines with point 9999 or -3 are skipped, and those names keep their defaults. Channel 9 is
// not refused: as the inline comment says, only its point is used.
TEST(MapFile, NameLinesOutsideTheTableAreSkipped) {
  MappingDesigner d(MakeMapMode(0, false, kIvcMux, false));
  PointNames names;
  names.FillDefaults(d.Mode());
  MapFileLoader loader(d, SplitFileLines("Tavix IVC config\nIVC 9 Output  17 = Channel nine\n"
                                         "IVC 1 Output 9999 = Far away\nIVC 1 Input  -3 = Negative\n"
                                         "IVC 2 Output   1 = " + std::string(60, 'x') + "\n\nEnd\n"));
  ASSERT_EQ(loader.Compare(names, true), LoadOutcome::Done);
  EXPECT_EQ(names.Name(kPageOutputs, 17), "Channel nine");  // channel 9: the point alone
  // "IVC 2 Output 1" is 1 * 256 + 1 = 257, and the 60-character name is cut to 29.
  EXPECT_EQ(names.Name(kPageOutputs, 257), std::string(29, 'x'));
  EXPECT_EQ(names.Name(kPageInputs, 1), "IVC 1 Input 1");
}

// Each target is built into A01's I/O 2. Only channel 3 point 17 (529) and the target with no
// channel (17) map anything. Channels that are zero, too large or past 8, and points past 256,
// store 0 instead of wrapping onto another channel.
TEST(MapFile, AnIvcTargetOutsideItsChannelOrPointRangeMapsNothing) {
  MappingDesigner d(MakeMapMode(0, false, kIvcMux, false));
  const struct {
    const char* target;
    int value;
  } cases[] = {
      {"IVC 3 Output 17", 529},
      {"IVC Output 17", 17},
      {"IVC 16777217 Output 1", 0},  // would wrap onto channel 1
      {"IVC 9999999 Output 1", 0},
      {"IVC 9 Output 1", 0},
      {"IVC 0 Output 1", 0},
      {"IVC 2 Output 257", 0},  // would be channel 3's first point
      {"IVC 2 Output 99999999999", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    PointNames names;
    MapFileLoader loader(d, SplitFileLines(std::string("Tavix IVC config\n\nNetwork 1\nUnit 0000000000000A01\n"
                                                       "Card 0 - 826\nI/O 2 [DO] = ") + c.target + "\nEnd\n"));
    LoadOutcome outcome;
    std::unique_ptr<sysdef::SystemTree> built = loader.Build(names, false, "", outcome);
    ASSERT_TRUE(built);
    // The file's I/O 2 is index 1.
    EXPECT_EQ(PointValue(built->FindNetwork(1)->UnitAt(0)->FindCard(0)->Io(1)), c.value);
  }
}

// 100 spaces of padding go inside an I/O line and a Network line. Both still parse, so lines are
// read whole, and network 2 still gets A01 as its base.
TEST(MapFile, LinesAreReadWholePastEightyCharacters) {
  MappingDesigner d(MakeMapMode(4, false, 0, false));
  PointNames names;
  const std::string pad(100, ' ');
  MapFileLoader loader(d, SplitFileLines("Tavix Modbus config\r\n\r\nNetwork 1\r\nUnit 0000000000000A01\r\n"
                                         "Card 0 - 826\r\nI/O 2 [DO]" + pad + "= Modbus Output 6\r\n"
                                         "Network 2" + pad + "(from Network 1, Unit 0000000000000A01)\r\nEnd\r\n"));
  LoadOutcome outcome;
  std::unique_ptr<sysdef::SystemTree> built = loader.Build(names, false, "", outcome);
  ASSERT_TRUE(built);
  EXPECT_EQ(PointValue(built->FindNetwork(1)->UnitAt(0)->FindCard(0)->Io(1)), 6);
  EXPECT_EQ(built->FindNetwork(2)->baseEsnText, maptest::kEsnA);
}

// Slot index 6 is written as "Playback  7", two characters wide, and an empty slot as "not used".
// The I/O is written as card.(index + 1), here "1.3".
TEST(MapFile, PlaybackFileRoundTripAndOutOfOrderSlot) {
  auto tree = MakeSystem();
  sysdef::TreeIoEntry& di = IoOf(*tree, 2, maptest::kEsnD, 1, 2);
  SetPointValue(di, 30);
  MappingDesigner d(MakeMapMode(3, true, 0, false));
  d.SetSystem(tree.get());
  PlaybackTable slots{};
  // Going by the line checked below, the fields are network, ESN, card, zero-based I/O index and
  // value.
  slots[6] = PlaybackEntry{2, maptest::kEsnD, 1, 2, 30};
  const std::string text = WritePlaybackFile(slots);
  EXPECT_NE(text.find("Playback  7 = Network  2 Unit 0000000000000D04 IO 1.3\r\n"), std::string::npos);
  EXPECT_NE(text.find("Playback  8 = not used\r\n"), std::string::npos);
  SetPointValue(di, 31);  // the slot replays what the I/O is mapped to now
  PlaybackTable read{};
  MapFileLoader loader(d, SplitFileLines(text));
  ASSERT_EQ(loader.LoadPlayback(read), LoadOutcome::Done);
  EXPECT_EQ(read[6].value, 31);
  EXPECT_EQ(read[6].io, 2);

  // With slot 7 renamed to 9, the slots are out of order and LoadPlayback gives ReadError. Every
  // value is then 0, including slot 6, which the earlier load had filled with 31.
  std::string swapped = text;
  const std::size_t seven = swapped.find("Playback  7");
  // 11 is the length of "Playback  7".
  swapped.replace(seven, 11, "Playback  9");
  MapFileLoader bad(d, SplitFileLines(swapped));
  EXPECT_EQ(bad.LoadPlayback(read), LoadOutcome::ReadError);
  for (const PlaybackEntry& e : read) EXPECT_EQ(e.value, 0);
}

}  // namespace

namespace {

// Elgal files hold no names, so their first system line may follow the header.
TEST(MapFile, AnElgalFileBuildsWithOrWithoutTheEmptyLine) {
  // Control 5 is the Elgal mode. The header may be followed by the Network line directly or by an
  // empty line, and both build one unit.
  hostcfg::MappingDesigner d(hostcfg::MakeMapMode(5, false, 0, false));
  for (const char* gap : {"", "\r\n"}) {
    hostcfg::PointNames names;
    hostcfg::MapFileLoader loader(d, hostcfg::SplitFileLines(std::string("Tavix Elgal config\r\n") + gap +
                                                             "Network 1\r\nUnit 0000000000000A01\r\nCard 0 - 826\r\n"
                                                             "End\r\n"));
    hostcfg::LoadOutcome outcome;
    std::unique_ptr<sysdef::SystemTree> built = loader.Build(names, true, "", outcome);
    ASSERT_TRUE(built) << gap;
    EXPECT_EQ(built->FindNetwork(1)->UnitCount(), 1) << gap;
  }
}

}  // namespace
