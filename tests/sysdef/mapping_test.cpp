// The mapping and link compiler on units compiled from files as the loader
// compiles them: values, value and input and output nodes, chunks, range
// bounds, host functions, the version-dependent words and the link table.
#include "tests/sysdef/sysdef_fixture.h"

namespace sysdeftest {
namespace {

using sysdef::MapEntry;
using sysdef::UnitRecord;

// A non-data-collection unit: card 0 a 742 with an internal input (and the
// lines for it), card 1 the 753 platform v2 (DI1, DI1, DO2), then the given
// lines.
std::string Unit(const std::string& esn, const std::vector<std::string>& lines,
                 const std::vector<std::string>& internalInputLines = {}) {
  std::vector<std::string> all = {"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "CRDESN( " + esn + " )",
                                  "IO_DEC( II, 0 )"};
  all.insert(all.end(), internalInputLines.begin(), internalInputLines.end());
  all.push_back("CARDEC( CARD_753, v2 )");
  all.insert(all.end(), lines.begin(), lines.end());
  return JoinLines(all);
}

TEST(MappingLists, EqualKeysGoAfterTheFirstEqualOne) {
  sysdef::OutputList list;
  auto node = [](uint16_t serial) {
    sysdef::OutputNode n;
    n.serial = serial;
    return n;
  };
  list.Insert(7, node(1));
  list.Insert(5, node(2));
  list.Insert(7, node(3));
  list.Insert(7, node(4));
  list.Insert(9, node(5));
  std::vector<uint16_t> order;
  for (const auto& [key, n] : list) order.push_back(n.serial);
  EXPECT_EQ(order, (std::vector<uint16_t>{2, 1, 4, 3, 5}));
  EXPECT_EQ(list.Find(7)->second.serial, 1) << "the first equal node";
  EXPECT_EQ(list.Find(8)->second.serial, 3) << "the last node below";
  EXPECT_EQ(list.Find(4), list.end()) << "none: the head";

  // A fresh model: the bit, byte and word output lists hold their end node.
  sysdef::SystemCompiler model;
  for (int range = 0; range < sysdef::kRangeCount; ++range) {
    const auto& out = model.mapping.outputs[static_cast<std::size_t>(range)];
    ASSERT_EQ(out.size(), range % 2 == 0 && range < 6 ? 1u : 0u) << range;
    if (!out.empty()) {
      EXPECT_EQ(out.begin()->second.offset, sysdef::kEndNodeOffset);
    }
    EXPECT_EQ(model.mapping.ranges[static_cast<std::size_t>(range)].lowest, 0xFFFF);
  }
  EXPECT_EQ(model.FindOutputNodeAtOffset(0, 17), model.mapping.outputs[0].end()) << "only the end node lies above";
}

TEST(MappingCompiler, ValuesLandInTheImage) {
  Load load;
  ASSERT_EQ(load.AddUnit("Values.tavix", Unit("7420000000000031",
                                               {"IOPVAL( 0, count, 74565 )", "IOPVAL( 2, desired, 1 )",
                                                "IOPVAL( 2, actual, 0 )"},
                                               {"PARVAL( value, 4660 )"})),
            0);
  // Bits: group 1 has the DI values and the DO's actual (bits 0, 1, 2),
  // group 2 its desired (bit 8); the values follow at 2: the internal
  // input's value, then the first DI's count at 6.
  const UnitRecord& unit = load.model.units[0];
  EXPECT_EQ(Hex({unit.valueImage.begin(), unit.valueImage.begin() + 10}), "00 01 34 12 00 00 45 23 01 00");
}

TEST(MappingCompiler, DiValueBecomesAValueNode) {
  Load load;
  ASSERT_EQ(load.AddUnit("Inputs.tavix", Unit("7420000000000032", {"IOPMAP( 0, value, 10017)\tPB(5)"})), 0);
  const auto& m = load.model.mapping;
  ASSERT_EQ(m.valueNodes.size(), 1u);
  EXPECT_EQ(m.valueNodes[0].address, 10016);
  EXPECT_EQ(m.valueNodes[0].word, 0x8000 + 32) << "card 1, I/O 0";
  EXPECT_EQ(m.inputNodeCount, 0u);
  ASSERT_EQ(m.unitList.size(), 1u);
  EXPECT_TRUE(m.unitList[0].inputs.empty());
  EXPECT_EQ(m.unitList[0].firstValueNode, 0);
  EXPECT_EQ(m.unitList[0].valueNodeCount, 1);
  EXPECT_EQ(load.model.playbackSlots[5], 1) << "the playback number";
  EXPECT_EQ(m.ranges[1].lowest, 16);
  EXPECT_EQ(m.ranges[1].span, 1);

  // On a data-collection unit the value node names the image offset of the
  // input's count: after a bit area of 4 (three DI0s with bits in groups 1,
  // 2 and 6), at 4.
  Load dcp;
  ASSERT_EQ(dcp.AddUnit("Logger.tavix", JoinLines({"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )",
                                                    "CARDEC( CARD_776, v0 )", "IOPMAP( 0, value, 10021)"})),
            0);
  ASSERT_EQ(dcp.model.mapping.valueNodes.size(), 1u);
  EXPECT_EQ(dcp.model.mapping.valueNodes[0].word, 4);
}

TEST(MappingCompiler, LongMappingsAreCutIntoChunks) {
  Load load;
  ASSERT_EQ(load.AddUnit("Chunks.tavix", Unit("7420000000000033", {})), 0);
  UnitRecord& unit = load.model.units[0];
  struct Case {
    int bytes;
    std::vector<uint16_t> itemWords;
  };
  // A read parameter in the bit range: its bytes count as 8 bits each, 30
  // to a chunk.
  const Case cases[] = {{3, {23}}, {5, {30, 9}}};
  for (const Case& c : cases) {
    load.model.FreeCompiledMappings();
    MapEntry entry;
    entry.address = 101;
    entry.cardByte = 1;
    entry.parameter = 1;
    load.model.CompileMapping(nullptr, entry, &unit, 6, c.bytes, 0x25, 0);
    std::vector<uint16_t> items;
    for (const auto& [key, node] : load.model.mapping.unitList.at(0).inputs) items.push_back(node.itemWord);
    EXPECT_EQ(items, c.itemWords) << c.bytes << " bytes";
  }
}

TEST(MappingCompiler, HostFunctionsAndTheLogDataFunction) {
  Load load;
  // The host maps fn_do_error at 14101: the DO's error is read at the flags
  // of the template's first output, after its ten inputs of 12 bytes: 122,
  // plus one.
  // The internal input's value goes to the log-data function.
  ASSERT_EQ(load.AddUnit("Errors.tavix", Unit("7420000000000034", {"IOPMAP( 2, actual, 14101)"},
                                               {"PARMAP( value, fn_log_data)"})),
            0);
  const auto& inputs = load.model.mapping.unitList.at(0).inputs;
  ASSERT_EQ(inputs.size(), 2u);
  const sysdef::InputNode* doError = nullptr;
  const sysdef::InputNode* logData = nullptr;
  for (const auto& [key, node] : inputs) (node.address == 14100 ? doError : logData) = &node;
  ASSERT_TRUE(doError && logData);
  EXPECT_EQ(doError->word, 123);
  EXPECT_EQ(doError->functionIndex, 1);
  EXPECT_EQ(load.model.functionMap[1].useCount, 1);
  EXPECT_EQ(load.model.units[0].functionMappedCount, 1);
  EXPECT_EQ(load.model.mapping.hostFunctionMappingCount, 1);
  EXPECT_EQ(logData->address, 65533);
  // The DO error's address set range 1's bounds; log data set none.
  EXPECT_EQ(load.model.mapping.ranges[1].lowest, 4100);
  for (int range : {0, 2, 3, 4, 5, 6}) EXPECT_EQ(load.model.mapping.ranges[static_cast<std::size_t>(range)].lowest, 0xFFFF);
}

TEST(MappingCompiler, RangeBoundsGrowWithEachMapping) {
  sysdef::SystemCompiler model;
  struct Step {
    uint16_t address;
    int count;
    int range;
    int lowest;
    int span;
  };
  const Step steps[] = {
      // A first mapping: its offset and count.
      {20001, 4, 2, 0, 4},
      // Word ranges count in words: 5 bytes are 3.
      {40011, 5, 4, 10, 3},
      // Below the lowest: the span grows by the difference.
      {40006, 4, 4, 5, 8},
      // Within reach of the span (offset 9 - 5 + 3 is not above 8): no change.
      {40010, 2, 4, 5, 8},
      // Beyond: the span reaches the new offset plus its count.
      {40021, 10, 4, 5, 20},
      // Log data and no address leave every range alone.
      {65534, 4, 6, 0xFFFF, 0},
      {65535, 4, 6, 0xFFFF, 0},
  };
  for (const Step& s : steps) {
    MapEntry entry;
    entry.address = s.address;
    model.CompileMapping(nullptr, entry, nullptr, 0, s.count, 0, 0);
    const auto& r = model.mapping.ranges[static_cast<std::size_t>(s.range)];
    EXPECT_EQ(r.lowest, s.lowest) << s.address;
    EXPECT_EQ(r.span, s.span) << s.address;
  }
}

TEST(MappingCompiler, InputWordsFollowTheHostVersion) {
  // Card 2, a 791 defined with an internal input of a second kind, maps its
  // timestamp (parameter 2): k = 2 x 2 - 2 = 2, so the word is 0x400 +
  // 0x8100 + card 2 x 32. Hosts below 2.16 take parameters above 1 in bit
  // 14, later ones in bit 13 and the word ranges in bit 14.
  struct Case {
    const char* version;
    uint16_t byteRange;
    uint16_t wordRange;
  };
  const Case cases[] = {
      {"", 0xC540, 0xC540},      {"v2.15", 0xC540, 0xC540}, {"2.9", 0xC540, 0xC540}, {"v2.16", 0xA540, 0xE540},
      {"2.16", 0xA540, 0xE540}, {"v2.100", 0xA540, 0xE540}, {"v3.10", 0xA540, 0xE540},
  };
  for (const Case& c : cases) {
    for (const char* address : {"30017", "40017"}) {
      Load load;
      load.model.compile.hostVersion = c.version;
      const std::string text =
          Unit("7420000000000035", {"CARDEF( CARD_791 )", "IO_DEC( II, 1 )", std::string("PARMAP( timestamp, ") + address + ")"});
      ASSERT_EQ(load.AddUnit("Words.tavix", text), 0);
      const auto& inputs = load.model.mapping.unitList.at(0).inputs;
      ASSERT_EQ(inputs.size(), 1u);
      EXPECT_EQ(inputs.begin()->second.word, address[0] == '3' ? c.byteRange : c.wordRange)
          << "\"" << c.version << "\" at " << address;
      EXPECT_EQ(inputs.begin()->second.itemWord, address[0] == '3' ? 0 : 1) << "one word item, or two bytes";
    }
  }
}

// Two units linked: link 1 from A's first input to A's output and B's
// output, link 2 with a source on each unit.
struct LinkCase {
  bool dcpTarget;
  const char* version;
  bool withTree;
  uint16_t remoteWord;
};

std::vector<uint8_t> LinkSection(const LinkCase& c, Load& load) {
  load.model.compile.hostVersion = c.version;
  EXPECT_EQ(load.AddUnit("Link A.tavix", Unit("7420000000000021", {"IOPLNK( 0, value, 1 )", "IOPLNK( 2, desired, 1 )",
                                                                   "IOPLNK( 1, value, 2 )"})),
            0);
  const std::string b =
      c.dcpTarget ? JoinLines({"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "CRDESN( 7420000000000022 )",
                               "CARDEC( CARD_776, v0 )", "IOPLNK( 1, clear, 1 )", "IOPLNK( 0, value, 2 )"})
                  : Unit("7420000000000022", {"IOPLNK( 2, desired, 1 )", "IOPLNK( 0, value, 2 )"});
  EXPECT_EQ(load.AddUnit("Link B.tavix", b), 0);
  load.model.SortAndCountLinks();
  if (c.withTree) {
    // B's target is the second I/O of its class on card 1.
    load.model.systemTree = std::make_unique<sysdef::SystemTree>();
    AddTreeUnit(*load.model.systemTree, 2, "7420000000000022", {{0, {4}}, {1, {c.dcpTarget ? 0 : 1, 0, 1}}});
  }
  std::vector<uint8_t> out;
  const int length = load.model.BuildLinkSection(out);
  EXPECT_EQ(length, static_cast<int>(out.size()));
  return out;
}

TEST(LinkCompiler, TwoUnitsGiveTheHandWorkedLinkTable) {
  // Link 1's source is A's first DI value: unit-list index 1 + 0x8000, then
  // its input word 0x8100 + card 1 I/O 0 (k = 0). A's own target, its DO
  // (card 1 I/O 2, 0x22), keeps its word; B's is on another unit: B's
  // index 2, and its word as B reports it, 0x8100 with B's ordinal in bits
  // 9 and up.
  const LinkCase cases[] = {
      {false, "v3.12", true, 0x8322},
      {false, "v3.11", true, 0x8322},
      // Not in the tree: ordinal -1.
      {false, "v3.12", false, 0xFF22},
      // A data-collection target (its second DI0's clear bit, image byte
      // 1): below 3.12 only the ordinal and bit 15 are added; from 3.12 the
      // word becomes card 1 << 5 | I/O 1 first.
      {true, "v3.11", true, 0x8201},
      {true, "v3.12", true, 0x8321},
  };
  for (const LinkCase& c : cases) {
    Load load;
    const std::vector<uint8_t> section = LinkSection(c, load);
    char remote[8];
    std::snprintf(remote, sizeof remote, "%02X %02X", c.remoteWord >> 8, c.remoteWord & 0xFF);
    EXPECT_EQ(Hex(section), std::string("01 01 00 0C 80 01 81 20 00 01 00 22 00 02 ") + remote)
        << c.version << (c.dcpTarget ? " data-collection" : "");
    // One link with a source and two targets; link 2 has two sources.
    EXPECT_EQ(load.model.linkSourceTotal, 1);
    EXPECT_EQ(load.model.linkTargetTotal, 2);
  }
}

TEST(LinkCompiler, WithoutUsableLinksTheSectionIsLeftOut) {
  Load load;
  ASSERT_EQ(load.AddUnit("Link A.tavix", Unit("7420000000000021", {"IOPLNK( 0, value, 1 )", "IOPLNK( 1, value, 1 )"})), 0);
  load.model.SortAndCountLinks();
  std::vector<uint8_t> out{1, 2, 3};
  EXPECT_EQ(load.model.BuildLinkSection(out), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(load.model.linkSourceTotal, 0);

  // A reset empties links, lists and bounds and makes the end nodes again;
  // what the loads used stays listed.
  load.model.ResetCompileState();
  EXPECT_TRUE(load.model.links.empty());
  EXPECT_TRUE(load.model.mapping.unitList.empty());
  EXPECT_EQ(load.model.mapping.outputs[0].size(), 1u);
  EXPECT_TRUE(load.model.compile.variantInUse[1]) << "CARD_753v2";
}

}  // namespace
}  // namespace sysdeftest
