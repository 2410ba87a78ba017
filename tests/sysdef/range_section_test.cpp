// The host address-range tables: the section read back field by field,
// the ranges by control mode, shared and overlapping addresses, the host
// functions' tables and the playback limits, one of them against a host
// on a pseudo-terminal.
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/debug/debug_log_testing.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "sysdef/state/control_mode.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/simunit/identification_rules.h"
#include "tests/sysdef/capture_fixture.h"

namespace sysdeftest {
namespace {

using sysdef::HostAddressWord;

// Section 5 taken apart by its layout.
struct RangeSectionView {
  struct Range {
    int lowest, span, base;
  };
  struct Output {
    int mbi, word, unit;
  };
  struct Unit {
    std::string esn;
    int first, count;
  };
  struct Value {
    int word, address;
  };
  std::vector<Range> ranges;
  int mbSize = 0, d = 0, b = 0, a = 0, e = 0;
  std::vector<Output> outputs;
  std::vector<std::vector<int>> inputs;  // 2 words, or 4 for a function input
  std::vector<Unit> units;
  std::vector<int> valueCounts;
  std::vector<Value> values;
  std::vector<int> playbackSlots;  // empty when the table is not written
  std::vector<uint8_t> lists, groups, directory;
  std::vector<std::pair<int, int>> functionPairs;
  std::vector<uint8_t> logWords;
};

RangeSectionView ReadRangeSection(const std::vector<uint8_t>& s) {
  RangeSectionView v;
  std::size_t at = 0;
  auto word = [&] {
    const int w = WordAt(s, at);
    at += 2;
    return w;
  };
  auto bytes = [&](std::size_t n) {
    EXPECT_LE(at + n, s.size());
    std::vector<uint8_t> out(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(std::min(at + n, s.size())));
    at += n;
    return out;
  };
  EXPECT_EQ(word(), 0x0102);
  EXPECT_EQ(word(), 42);
  for (int r = 0; r < 7; ++r) {
    const int lowest = word();
    const int span = word();
    v.ranges.push_back({lowest, span, word()});
  }
  EXPECT_EQ(word(), 10);
  v.mbSize = word();
  v.d = word();
  v.b = word();
  v.a = word();
  v.e = word();
  const int outputBytes = word();
  EXPECT_EQ((outputBytes - 2) % 6, 0);
  for (int i = 0; i < (outputBytes - 2) / 6; ++i) {
    const int mbi = word();
    const int w = word();
    v.outputs.push_back({mbi, w, word()});
  }
  EXPECT_EQ(word(), 0xFFFF);
  const std::size_t inputsEnd = at + 2 + static_cast<std::size_t>(WordAt(s, at));
  at += 2;
  while (at < inputsEnd) {
    std::vector<int> entry = {word(), word()};
    // A function input names the host's special address of its function.
    if (entry[1] >= 65288 && entry[1] <= 65290) {
      entry.push_back(word());
      entry.push_back(word());
    }
    v.inputs.push_back(entry);
  }
  EXPECT_EQ(at, inputsEnd);
  const int unitBytes = word();
  for (int i = 0; i < unitBytes / 12; ++i) {
    const std::vector<uint8_t> esn = bytes(8);
    const int first = word();
    v.units.push_back({Hex(esn), first, word()});
  }
  const std::size_t valuesEnd = at + 2 + static_cast<std::size_t>(WordAt(s, at));
  at += 2;
  for (std::size_t i = 0; i < v.units.size(); ++i) v.valueCounts.push_back(s.at(at++));
  if (v.units.size() % 2) {
    EXPECT_EQ(s.at(at++), 0);
  }
  int valueTotal = 0;
  for (int c : v.valueCounts) valueTotal += c;
  for (int i = 0; i < valueTotal; ++i) {
    const int w = word();
    EXPECT_EQ(word(), 0);
    v.values.push_back({w, word()});
  }
  if (valuesEnd - at == 2 + 96)
    for (int i = 0; i < 48; ++i) v.playbackSlots.push_back(word());
  EXPECT_EQ(word(), 0xFFFF);
  EXPECT_EQ(at, valuesEnd);
  const std::size_t tablesEnd = at + 2 + static_cast<std::size_t>(WordAt(s, at));
  at += 2;
  v.lists = bytes(static_cast<std::size_t>(word()));
  v.groups = bytes(static_cast<std::size_t>(word()));
  v.directory = bytes(static_cast<std::size_t>(word()));
  const int pairBytes = word();
  for (int i = 0; i < pairBytes / 4; ++i) {
    const int mbi = word();
    v.functionPairs.push_back({mbi, word()});
  }
  EXPECT_EQ(at, tablesEnd);
  v.logWords = bytes(static_cast<std::size_t>(word()));
  EXPECT_EQ(at, s.size()) << "nothing after the log words";
  return v;
}

// The loader gives each range the host's alias as its base.
class ControlModeScope {
public:
  explicit ControlModeScope(int mode) { sysdef::SetControlMode(mode); }
  ~ControlModeScope() { sysdef::SetControlMode(sysdef::kControlNone); }
};

RangeSectionView RangesOf(Load& load, const std::string& host = "v3.10") {
  const VerifiedCapture capture = CaptureOf(load.model, host);
  EXPECT_TRUE(capture.faults.empty()) << capture.faults.front();
  const VerifiedSection* section = capture.Find(5);
  if (!section) {
    ADD_FAILURE() << "no range section";
    return {};
  }
  return ReadRangeSection(section->content);
}

// A unit like the generator writes: card 0 a 742 with an internal input,
// card 1 the 753 platform v2 (DI1, DI1, DO2), then the given lines.
std::string Unit(const std::string& esn, const std::vector<std::string>& lines) {
  std::vector<std::string> all = {"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "CRDESN( " + esn + " )",
                                  "IO_DEC( II, 0 )", "CARDEC( CARD_753, v2 )"};
  all.insert(all.end(), lines.begin(), lines.end());
  return JoinLines(all);
}

TEST(RangeSection, ModbusFixtureByHand) {
  Load load;
  CompileFixtureSystem(load);
  const RangeSectionView v = RangesOf(load);
  // Modbus: every range spans all 10000 offsets. The host aliases ranges
  // 0, 1 and 4 to themselves, which resolves to nothing: all three start at
  // word 0 and share the group of range 4's 10000 words (20000 bytes);
  // ranges 2 and 3 take 10000 bytes each, range 5 20000, and the function
  // area (no bits) follows.
  const std::vector<std::vector<int>> ranges = {{0, 10000, 0},     {0, 10000, 0},     {0, 10000, 20000},
                                                {0, 10000, 30000}, {0, 10000, 0},     {0, 10000, 40000},
                                                {0, 10000, 60000}};
  for (std::size_t r = 0; r < 7; ++r)
    EXPECT_EQ((std::vector<int>{v.ranges[r].lowest, v.ranges[r].span, v.ranges[r].base}), ranges[r]) << r;
  EXPECT_EQ(v.mbSize, 60000);
  // Drill-down 40101: word 100 of range 4, byte 200; bitmap sizes 30101:
  // byte 100 of range 3; availability map 10001: bit 0 of range 1; each
  // + 1. The any-error address as it stands.
  EXPECT_EQ(v.d, 201);
  EXPECT_EQ(v.b, 30101);
  EXPECT_EQ(v.a, 1);
  EXPECT_EQ(v.e, 10257);
  EXPECT_TRUE(v.outputs.empty()) << "no outputs: the count word 2, then 0xFFFF";

  // Pump North's four inputs in word order: its average level (40017, a
  // word), the byte-size diff count on the host's connection (30006), the
  // tank level (30017) and its status (40201). Words with bits 15 and 8
  // carry no item count; the address words are offset + range x 8192.
  const std::vector<std::vector<int>> inputs = {
      {0x7F01, 16 + 4 * 8192}, {0xC120, 5 + 3 * 8192}, {0x8540, 16 + 3 * 8192}, {0xBD00, 200 + 4 * 8192}};
  EXPECT_EQ(v.inputs, inputs);
  // The pumps have unit-list entries (the base maps nothing); Pump West
  // reports nothing: first position 0, count 0xFFFF.
  ASSERT_EQ(v.units.size(), 2u);
  EXPECT_EQ(v.units[0].esn, "74 20 00 00 00 01 23 45");
  EXPECT_EQ((std::pair{v.units[0].first, v.units[0].count}), (std::pair{1, 3}));
  EXPECT_EQ((std::pair{v.units[1].first, v.units[1].count}), (std::pair{0, 0xFFFF}));
  // No DI values; the pumps claim playback slots, so the slot table is
  // there (empty: only DI values take numbers).
  EXPECT_TRUE(v.values.empty());
  EXPECT_EQ(v.playbackSlots, std::vector<int>(48, 0));
  // No list entries, nothing shared: F = 0, G = 0, and a directory of the
  // mask 0 and two units; a host before 3.18 takes a zero byte, and the
  // directory is padded to even.
  EXPECT_TRUE(v.lists.empty());
  EXPECT_TRUE(v.groups.empty());
  EXPECT_EQ(Hex(v.directory), "00 00 00 02 00 00");
  EXPECT_TRUE(v.functionPairs.empty());
  // Pump North's average level is logged: unit 0, its value's byte offset /
  // 2, Log(3, 2, 258).
  ASSERT_EQ(v.logWords.size(), 8u);
  EXPECT_EQ(Hex({v.logWords.begin(), v.logWords.begin() + 3}), "53 68 00");
  EXPECT_EQ(Hex({v.logWords.begin() + 4, v.logWords.end()}), "03 02 01 02");

  // From 3.18 on the directory is the mask and the unit count only.
  EXPECT_EQ(Hex(RangesOf(load, "v3.18").directory), "00 00 00 02");
}

TEST(RangeSection, UnusedRangesOutputsAndInputsOfOneAddress) {
  Load load;
  FixtureSystemOptions options;
  // A host without its drill-down and information I/Os, which would use
  // ranges 1, 3 and 4.
  options.hostText = WithoutLines(Fixture("Host.tavix"), 17, 22);
  options.units = false;
  // Both units read 30021; A also writes its DO at bit 4.
  options.moreUnits = {{"A.tavix", Unit("7420000000000061", {"IOPMAP( 0, count, 30021 )", "IOPMAP( 2, desired, 00005 )"})},
                       {"B.tavix", Unit("7420000000000062", {"IOPMAP( 1, count, 30021 )"})}};
  CompileFixtureSystem(load, options);
  ControlModeScope parallel(sysdef::kControlParallel);
  const RangeSectionView v = RangesOf(load);

  // Parallel control: ranges 0 and 1 start at 0 with 48 bits at least;
  // ranges 2, 4 and 5 are unused: lowest 0, span 0.
  EXPECT_EQ(v.ranges[0].lowest, 0);
  EXPECT_EQ(v.ranges[0].span, 48);
  EXPECT_EQ(v.ranges[1].span, 48);
  for (int unused : {2, 4, 5}) {
    EXPECT_EQ(v.ranges[static_cast<std::size_t>(unused)].lowest, 0) << unused;
    EXPECT_EQ(v.ranges[static_cast<std::size_t>(unused)].span, 0) << unused;
  }
  // The two inputs of 30021 share one new fn_multi_bit entry: two bits of
  // the function area (range 6, from 60000), one for each.
  const sysdef::SystemCompiler& m = load.model;
  EXPECT_EQ(m.functionMap.size(), 2u) << "the compiled model is left as it was";
  ASSERT_EQ(v.inputs.size(), 2u);
  EXPECT_EQ(v.inputs[0][1], HostAddressWord(0, 6));
  EXPECT_EQ(v.inputs[1][1], HostAddressWord(1, 6));
  EXPECT_EQ(v.ranges[6].lowest, 0);
  EXPECT_EQ(v.ranges[6].span, 8) << "two bits, rounded up to a byte";
  // The group table of fn_multi_bit (99, list 4): its first position, then
  // use count 2 and the address.
  ASSERT_FALSE(v.groups.empty());
  EXPECT_EQ(WordAt(v.groups, 0), 11);
  for (int k = 0; k < 11; ++k) EXPECT_EQ(WordAt(v.groups, 2 + 2 * static_cast<std::size_t>(k)), k == 4 ? 0 : 0xFFFF) << k;
  EXPECT_EQ(Hex({v.groups.begin() + 24, v.groups.end()}), "00 00 02 75 45 00");
  // The entry itself, as the build makes it on the compiled mappings.
  load.model.ResolveSharedAddresses();
  ASSERT_EQ(m.functionMap.size(), 3u);
  const sysdef::FunctionMapEntry& shared = m.functionMap.back();
  EXPECT_EQ(shared.hostFunction, sysdef::kFnMultiBit);
  EXPECT_EQ(shared.descriptor, sysdef::kFnMultiBit);
  EXPECT_EQ(shared.address, 30021);
  EXPECT_EQ(shared.useCount, 2);
  for (const auto& unit : m.mapping.unitList)
    for (const auto& [key, node] : unit.inputs) EXPECT_EQ(node.functionIndex, 2);
  // A's DO: bit 4 of range 0, one bit: bit position << 9 and 0x8000.
  ASSERT_EQ(v.outputs.size(), 1u);
  EXPECT_EQ(v.outputs[0].mbi, v.ranges[0].base);
  EXPECT_EQ(v.outputs[0].word & 0x8000, 0x8000);
  EXPECT_EQ(v.outputs[0].word & 0xFF, 0x22) << "card 1, I/O 2";
  EXPECT_EQ(v.outputs[0].unit, 1);
}

TEST(RangeSection, OverlappingOutputsAndInputsAreCutShort) {
  Load load;
  FixtureSystemOptions options;
  options.units = false;
  options.moreUnits = {{"A.tavix", Unit("7420000000000071", {})}};
  CompileFixtureSystem(load, options);
  sysdef::SystemCompiler& m = load.model;
  sysdef::UnitRecord& unit = m.units[1];
  ASSERT_EQ(unit.name, "A");
  auto map = [&](uint16_t address, int count, uint8_t descriptor) {
    sysdef::MapEntry entry;
    entry.address = address;
    entry.cardByte = 1;
    entry.parameter = 1;
    m.CompileMapping(nullptr, entry, &unit, 6, count, descriptor, 0);
  };
  // Byte outputs at offsets 10 (8 bytes) and 14; word outputs at offsets 20
  // (30 words) and 21, whose offset is doubled: 21 x 2 - 20 = 22.
  map(20011, 8, 0x45);
  map(20015, 1, 0x45);
  map(40021, 30, 0x45);
  map(40022, 1, 0x45);
  // Byte inputs at 30021 (4 items) and 30023; word inputs at 50011 (6
  // items) and 50013, compared in bytes.
  map(30021, 4, 0x25);
  map(30023, 1, 0x25);
  map(50011, 6, 0x25);
  map(50013, 1, 0x25);
  m.ResolveSharedAddresses();
  auto itemsAt = [&](int range, uint16_t offset) {
    for (const auto& [key, node] : m.mapping.outputs[static_cast<std::size_t>(range)])
      if (node.offset == offset) return static_cast<int>(node.itemCount);
    return -1;
  };
  EXPECT_EQ(itemsAt(2, 10), 3) << "ends before offset 14";
  EXPECT_EQ(itemsAt(4, 20), 21);
  EXPECT_EQ(itemsAt(4, 21), 0);
  std::map<int, int> items;
  for (const auto& [key, node] : m.mapping.unitList[0].inputs) items[node.address] = node.itemWord;
  EXPECT_EQ(items[30020], 1);
  EXPECT_EQ(items[30022], 0);
  EXPECT_EQ(items[50010], 3) << "bytes 100020 .. 100023, before 100024";
}

TEST(RangeSection, HostFunctionListsAndFunctionInputs) {
  Load load;
  FixtureSystemOptions options;
  options.units = false;
  // The host file's fn_di_avail (18198) and fn_do_error (14101); a unit's
  // DI availability, its DO's error, and an input for fn_di_diff_u8.
  options.moreUnits = {
      {"A.tavix", Unit("7420000000000081", {"IOPMAP( 0, value, 18198 )", "IOPMAP( 2, actual, 14101 )",
                                            "IOPMAP( 1, count, 30041 )"})}};
  CompileFixtureSystem(load, options);
  sysdef::SystemCompiler& m = load.model;
  m.functionMap.push_back({sysdef::kFnDiDiffU8, 0xFF, 30041, 0, 0, 0});
  for (auto& [key, node] : m.mapping.unitList[0].inputs)
    if (node.address == 30040) node.functionIndex = 2;
  testsupport::TempFolder logFolder;
  devicelink::LogSetPaths(logFolder.File("corvane_debug.txt"), logFolder.File("corvane_debug_prev.txt"));
  devicelink::LogStart();
  const RangeSectionView v = RangesOf(load);
  devicelink::LogStop();
  const std::string log = testsupport::ReadFileText(logFolder.File("corvane_debug.txt"));
  devicelink::DebugResetForTests();
  // Each unit's entries of each list go to the debug log.
  EXPECT_NE(log.find("Unit 0:0081 List5@0x1= 18197\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Unit 0:0081 List7@0x1= 14100 "), std::string::npos) << log;

  // The availability and error inputs leave the unit's inputs for the
  // lists; the fn_di_diff_u8 input stays, at its special address, with the
  // MBI of the function's address.
  ASSERT_EQ(v.inputs.size(), 1u);
  ASSERT_EQ(v.inputs[0].size(), 4u);
  EXPECT_EQ(v.inputs[0][1], 65288);
  EXPECT_EQ(v.inputs[0][2], 0);
  EXPECT_EQ(v.inputs[0][3], 40 + v.ranges[3].base) << "byte 40 of range 3";
  EXPECT_EQ(v.units[0].first, 1);
  EXPECT_EQ(v.units[0].count, 1) << "one input of two positions";
  ASSERT_EQ(v.functionPairs.size(), 1u);
  EXPECT_EQ(v.functionPairs[0], (std::pair{v.inputs[0][3], 1}));

  // Lists 5 (fn_di_avail) and 7 (fn_do_error): their positions, and the
  // error's value offset.
  ASSERT_FALSE(v.lists.empty());
  EXPECT_EQ(WordAt(v.lists, 0), 11);
  EXPECT_EQ(WordAt(v.lists, 2 + 2 * 5), 0);
  EXPECT_EQ(WordAt(v.lists, 2 + 2 * 7), 2) << "after list 5's word and its end mark";
  EXPECT_EQ(WordAt(v.lists, 24), 18197);
  EXPECT_EQ(WordAt(v.lists, 26), 0xFFFF);
  EXPECT_EQ(WordAt(v.lists, 28), 14100);
  // The directory: lists 5 and 7, one unit; entry sizes 2 and 3; the zero
  // byte of a host before 3.18; then per list the unit's count and first
  // index; padded to even.
  EXPECT_EQ(Hex(v.directory), "00 A0 08 01 02 03 00 01 00 00 01 00 00 00");
}

// Units of DI value mappings: `values` of them, 234 to a file.
std::vector<std::pair<std::string, std::string>> PlaybackUnits(int values) {
  std::vector<std::pair<std::string, std::string>> units;
  for (int u = 0; values > 0; ++u) {
    const int here = std::min(values, 234);
    values -= here;
    std::vector<std::string> lines;
    for (int i = 0; i < here; ++i) lines.push_back("IOPMAP( " + std::to_string(i % 2) + ", value, " + std::to_string(10001 + i) + " )");
    char esn[32];
    std::snprintf(esn, sizeof esn, "74200000000009%02d", u);
    units.push_back({std::string("P") + std::to_string(u) + ".tavix", Unit(esn, lines)});
  }
  return units;
}

struct PlaybackCase {
  int values;
  std::string host;
  bool connected;
  bool refused;
  bool upgrade;
};

void CheckPlayback(const PlaybackCase& c, sysdef::SystemCompiler& m) {
  testsupport::ScriptedMessageBoxes boxes;
  if (c.refused) boxes.Expect("too many Digital Input playbacks");
  m.loadState = sysdef::kLoaded;
  const VerifiedCapture capture = CaptureOf(m, c.host, c.connected);
  EXPECT_TRUE(capture.faults.empty());
  EXPECT_EQ(capture.Find(5) == nullptr, c.refused) << c.values << " " << c.host;
  EXPECT_EQ(m.loadState, c.refused ? sysdef::kLoadingOrFailed : sysdef::kLoaded);
  const auto shown = boxes.Shown();
  ASSERT_EQ(shown.size(), c.refused ? 1u : 0u);
  if (!c.refused) {
    EXPECT_EQ(ReadRangeSection(capture.Find(5)->content).values.size(), static_cast<std::size_t>(c.values));
    return;
  }
  std::string text = "Error: too many Digital Input playbacks for host !\n\nTavix system has not been loaded !";
  if (c.upgrade) text += "\n\nPlease upgrade host to v3.11 or better.";
  EXPECT_EQ(shown[0].text, text);
  EXPECT_EQ(shown[0].style, platform::kMbOk | platform::kMbIconWarning);
}

TEST(RangeSection, PlaybackValuesUpToWhatTheHostTakes) {
  const PlaybackCase cases[] = {
      {2340, "v3.10", false, false, false},
      {2341, "v3.20", false, true, false},
      {1021, "v3.10", false, false, false},  // no host connected
  };
  for (const PlaybackCase& c : cases) {
    Load load;
    FixtureSystemOptions options;
    options.units = false;
    options.moreUnits = PlaybackUnits(c.values);
    {
      // More than any host takes: the load's own capture is refused already.
      const bool tooMany = c.values > 2340;
      testsupport::ScriptedMessageBoxes boxes;
      if (tooMany) boxes.Expect("too many Digital Input playbacks");
      EXPECT_EQ(CompileFixtureSystem(load, options), tooMany ? sysdef::kLoadingOrFailed : sysdef::kLoaded);
      EXPECT_EQ(boxes.Shown().size(), tooMany ? 1u : 0u);
    }
    ASSERT_EQ(load.model.mapping.valueNodes.size(), static_cast<std::size_t>(c.values));
    CheckPlayback(c, load.model);
  }
}

// The connected host's version as it tells it.
std::string ReadHostVersion() {
  devicelink::LinkSession link;
  if (link.Send("show cfg") != devicelink::LinkResult::Ok) return "";
  std::string line;
  while (link.ReadLine(line, 100, 3500) == devicelink::LinkResult::Ok) {
    const auto at = line.find("Tavix Radio Host ");
    if (at != std::string::npos) return line.substr(at + 17);
  }
  return "";
}

TEST(RangeSection, PlaybackBeyond1020NeedsAConnectedHostOf311) {
  Load load;
  FixtureSystemOptions options;
  options.units = false;
  options.moreUnits = PlaybackUnits(1021);
  CompileFixtureSystem(load, options);

  for (const char* version : {"v3.10", "v3.11"}) {
    testsupport::HostIdentity identity;
    identity.version = version;
    testsupport::SimUnit unit(testsupport::RadioHostIdentRules(identity));
    ASSERT_TRUE(unit.Ok());
    devicelink::ConnectionSettings s;
    s.port = unit.Path();
    s.deviceType = devicelink::DeviceType::HostV3;
    s.linkType = devicelink::DeviceType::HostV3;
    devicelink::ApplyConnectionSettings(s);
    ASSERT_EQ(devicelink::CommsConnect(), 0);
    const std::string host = ReadHostVersion();
    EXPECT_EQ(host, version);
    const bool below = std::string(version) == "v3.10";
    CheckPlayback({1021, host, devicelink::CommsIsConnected(), below, below}, load.model);
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
  }
}

TEST(AddressRanges, AddressWordsSpecialAddressesAndMemoryPositions) {
  struct Word {
    uint16_t offset;
    int range;
    uint16_t word;
  };
  const Word words[] = {
      {0, 0, 0},          {5, 3, 5 + 3 * 8192},  {4000, 4, 4000 + 4 * 8192},
      {9999, 4, 9999 + 4 * 2048 + 40960},  // bit 0x2000: the short form
      {8200, 1, 8200 + 2048 + 40960},
      {100, 6, static_cast<uint16_t>(100 + 8192 + 6 * 2048 + 40960)},
      {65288, 6, 65288},  // above 0xFEFF as it is
  };
  for (const Word& w : words) EXPECT_EQ(HostAddressWord(w.offset, w.range), w.word) << w.offset << "/" << w.range;
  EXPECT_EQ(sysdef::HostFunctionIndex(65279), 0);
  EXPECT_EQ(sysdef::HostFunctionIndex(65280), 1);
  EXPECT_EQ(sysdef::HostFunctionIndex(65290), 11);
  EXPECT_EQ(sysdef::HostFunctionIndex(65291), 0);

  sysdef::SystemCompiler m;
  // Bits 16..47 of range 0 from byte 10, bytes 100..199 of range 2 from
  // 20, words 0..9 of range 4 from 120, bits 0..15 of range 6 from 140; a
  // memory block of 150 bytes.
  m.mapping.ranges[0] = {16, 32, 10};
  m.mapping.ranges[2] = {100, 100, 20};
  m.mapping.ranges[4] = {0, 20, 120};
  m.mapping.ranges[6] = {0, 16, 140};
  m.rangeBuild.memoryBlockSize = 150;
  struct Mbi {
    uint32_t offset;
    int range;
    int mbi;
  };
  const Mbi cases[] = {
      {16, 0, 10},      {47, 0, 13},      {48, 0, 14},  // the last offset lies within lowest + span
      {15, 0, -1},      {150, 2, 70},     {150, -1, 70},  // ranges 0..5 in turn
      {40005, 2, 130},  // from 10000 on the address names its range
      {40019, -1, -2},  // byte 158 lies beyond the block {60009, -1, 141}, {65288, -1, -3}, {65291, -1, -1}, {20000, -1, -1},
  };
  for (const Mbi& c : cases) EXPECT_EQ(m.AddressToMbi(c.offset, c.range), c.mbi) << c.offset << "/" << c.range;
}

}  // namespace
}  // namespace sysdeftest
