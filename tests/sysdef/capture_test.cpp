// The host capture read back as a host reads it: frames, blocks and the
// order of sections, and the sections that describe the system, its units
// and its archive, against bytes worked out by hand.
#include <set>

#include "devicelink/debug/debug_log.h"
#include "devicelink/debug/debug_log_testing.h"
#include "platform/files.h"
#include "sysdef/capture/archive_digest.h"
#include "sysdef/image/unit_image.h"
#include "tests/support/fake_clock.h"
#include "tests/support/crcmod_check.h"
#include "tests/sysdef/capture_fixture.h"

namespace sysdeftest {
namespace {

using sysdef::HostPacketList;

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> Pattern(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

TEST(CapturePackets, FixedTypesAndFramesCheckedByCrcmod) {
  const uint8_t ignored[] = {9, 9, 9};
  const uint8_t payload[] = {0x01, 0x02};
  const std::vector<uint8_t> frames[] = {
      sysdef::BuildHostPacket(0, ignored).frame, sysdef::BuildHostPacket(1, ignored).frame,
      sysdef::BuildHostPacket(2).frame,          sysdef::BuildHostPacket(3).frame,
      sysdef::BuildHostPacket(0x55, payload).frame,
  };
  // Length word (payload + 1), type, payload, CRC low byte first; the CRCs
  // of the fixed types as python3-crcmod gives them.
  EXPECT_EQ(Hex(frames[0]), "00 03 00 48 69 D2 6A");
  EXPECT_EQ(Hex(frames[1]), "00 02 01 80 A1 D4");
  EXPECT_EQ(Hex(frames[2]), "00 02 02 90 A0 E8");
  EXPECT_EQ(Hex(frames[3]), "00 03 03 B0 01 60 44");
  EXPECT_EQ(Hex(frames[4]).substr(0, 14), "00 03 55 01 02");
  std::vector<std::vector<uint8_t>> covered;
  for (const auto& f : frames) covered.emplace_back(f.begin(), f.end() - 2);
  const auto crcs = testsupport::CrcmodModbus(covered);
  if (!crcs) GTEST_SKIP() << "python3-crcmod is not installed";
  for (std::size_t i = 0; i < covered.size(); ++i)
    EXPECT_EQ((*crcs)[i], frames[i][frames[i].size() - 2] | frames[i][frames[i].size() - 1] << 8) << i;
}

TEST(CapturePackets, SectionsAreCutIntoNumberedBlocks) {
  struct Case {
    std::size_t content;
    std::vector<int> blockSizes;
  };
  // The two end bytes belong to the section: 502 bytes fill one block.
  const Case cases[] = {{0, {2}}, {502, {504}}, {503, {504, 1}}, {1006, {504, 504}}};
  for (const Case& c : cases) {
    HostPacketList packets;
    ASSERT_EQ(sysdef::AppendSectionPackets(packets, 1, std::vector<uint8_t>(3, 0x11), 0), 1);
    const std::vector<uint8_t> content = Pattern(c.content);
    EXPECT_EQ(sysdef::AppendSectionPackets(packets, 7, content, 1), static_cast<int>(c.blockSizes.size()));
    const VerifiedCapture capture = VerifyCapture(packets);
    EXPECT_TRUE(capture.faults.empty()) << capture.faults.front();
    ASSERT_EQ(capture.sections.size(), 2u);
    EXPECT_EQ(capture.sections[1].firstBlock, 1) << "numbered over the whole capture";
    EXPECT_EQ(capture.sections[1].blockSizes, c.blockSizes) << c.content;
    EXPECT_EQ(capture.sections[1].content, content);
  }

  // 33 blocks: the indexes run 0, 1 .. 31, then 1 again (the verifier
  // checks each against that run).
  HostPacketList packets;
  EXPECT_EQ(sysdef::AppendSectionPackets(packets, 4, Pattern(32 * 504 + 10), 0), 33);
  const VerifiedCapture capture = VerifyCapture(packets);
  EXPECT_TRUE(capture.faults.empty()) << capture.faults.front();
  EXPECT_EQ(packets[31].frame[6], 31 << 3 | 1 << 2);
  EXPECT_EQ(packets[32].frame[6], 1 << 3) << "index 1, the last block";

  // Block numbers end at 1535: a section that would pass it adds nothing.
  HostPacketList full;
  EXPECT_EQ(sysdef::AppendSectionPackets(full, 99, {}, 1535), 1);
  EXPECT_EQ(sysdef::AppendSectionPackets(full, 99, {}, 1536), -1);
  EXPECT_EQ(sysdef::AppendSectionPackets(full, 6, Pattern(503), 1535), -1);
  EXPECT_EQ(full.size(), 1u);
}

TEST(CapturePackets, KeptBlocksCarryTheirBlockNumberInTheirCrc) {
  HostPacketList packets;
  ASSERT_EQ(sysdef::AppendSectionPackets(packets, 6, Pattern(600), 1200), 2);
  const std::vector<uint8_t> kept = sysdef::KeptCaptureBlock(packets[0]);
  ASSERT_EQ(kept.size(), 8u + 504);
  // 'C', kind, length 504 with the more-flag and index 0.
  EXPECT_EQ(Hex({kept.begin(), kept.begin() + 4}), "43 06 05 F8");
  const uint8_t number[] = {1200 & 0xFF, 1200 >> 8};
  const uint16_t headCrc = ModbusCrc(kept.data(), 4, ModbusCrc(number, 2));
  EXPECT_EQ(WordAt(kept, 4), headCrc);
  const uint8_t headCrcLe[] = {static_cast<uint8_t>(headCrc & 0xFF), static_cast<uint8_t>(headCrc >> 8)};
  EXPECT_EQ(WordAt(kept, 6), ModbusCrc(headCrcLe, 2, ModbusCrc(kept.data() + 8, 504)));

  sysdef::KeptBlockHead head;
  EXPECT_EQ(sysdef::CheckKeptCaptureBlock(kept, 1200, &head), 0);
  EXPECT_EQ(head.kind, 6);
  EXPECT_EQ(head.dataLength, 504);
  EXPECT_TRUE(head.more);
  const std::vector<uint8_t> second = sysdef::KeptCaptureBlock(packets[1]);
  EXPECT_EQ(sysdef::CheckKeptCaptureBlock(second, 1201, &head), 0);
  EXPECT_EQ(head.index, 1);
  EXPECT_FALSE(head.more);
  EXPECT_EQ(head.dataLength, 600 + 2 - 504);

  EXPECT_EQ(sysdef::CheckKeptCaptureBlock(kept, 1201, nullptr), -2) << "another block's number";
  std::vector<uint8_t> changed = kept;
  changed[100] ^= 1;
  EXPECT_EQ(sysdef::CheckKeptCaptureBlock(changed, 1200, nullptr), -3);
  EXPECT_EQ(sysdef::CheckKeptCaptureBlock({kept.data(), 300}, 1200, nullptr), -1) << "cut short";
  EXPECT_TRUE(sysdef::KeptCaptureBlock(sysdef::BuildHostPacket(0)).empty());
}

TEST(Capture, SectionsComeInTheirOrderWhenTheirSourceIsThere) {
  Load load;
  FixtureSystemOptions everything;
  everything.links = true;
  everything.tables = true;
  everything.archive = Pattern(3000);
  CompileFixtureSystem(load, everything);
  const VerifiedCapture full = CaptureOf(load.model, "v3.10");
  EXPECT_TRUE(full.faults.empty()) << full.faults.front();
  EXPECT_EQ(full.Kinds(), (std::vector<int>{1, 2, 3, 4, 4, 4, 4, 4, 5, 8, 6, 9, 7, 99}));
  EXPECT_EQ(load.model.captureHostVersion, "v3.10");

  // Every frame's CRC as python3-crcmod computes it.
  std::vector<std::vector<uint8_t>> covered;
  for (const auto& p : load.model.capturePackets) covered.emplace_back(p.frame.begin(), p.frame.end() - 2);
  if (const auto crcs = testsupport::CrcmodModbus(covered)) {
    for (std::size_t i = 0; i < crcs->size(); ++i) {
      const auto& f = load.model.capturePackets[i].frame;
      EXPECT_EQ((*crcs)[i], f[f.size() - 2] | f[f.size() - 1] << 8) << "block " << i;
    }
  }

  // Only the base, without links, tables file or archive: one unit section
  // and none of the others.
  Load bare;
  FixtureSystemOptions nothing;
  nothing.units = false;
  CompileFixtureSystem(bare, nothing);
  const VerifiedCapture least = CaptureOf(bare.model, "v3.10");
  EXPECT_TRUE(least.faults.empty()) << least.faults.front();
  EXPECT_EQ(least.Kinds(), (std::vector<int>{1, 2, 3, 4, 5, 9, 99}));
}

TEST(Capture, SystemBlockNetworksAndEndByHand) {
  Load load;
  CompileFixtureSystem(load);
  sysdef::SystemCompiler& m = load.model;
  for (auto& n : m.networks) n.unitCount = 0;
  m.networks[0].unitCount = 4;  // "none": never listed
  m.networks[2].unitCount = 2;
  m.networks[5].unitCount = 1;
  VerifiedCapture capture = CaptureOf(m, "v3.10");
  ASSERT_TRUE(capture.faults.empty()) << capture.faults.front();

  // Name field: 9 characters and a zero make 10, even already.
  EXPECT_EQ(Hex(capture.Find(1)->content),
            Hex(Concat({{0x01, 0x01, 0x0A, 0x00}, TextBytes("20240101_120000"), TextBytes("Riverside"),
                        TextBytes("Export:Corvane Version v3.26.52"), TextBytes("Program:Corvane Version v3.26.52"),
                        TextBytes("Host:v3.10")})));
  EXPECT_EQ(m.exportStamp, "20240101_120000") << "the model keeps the stamp it sent";
  // Networks 2 and 5; 3 + 2 is odd, so a zero byte follows.
  EXPECT_EQ(Hex(capture.Find(3)->content), "01 02 02 02 05 00");
  EXPECT_TRUE(capture.Find(99)->content.empty());
  EXPECT_EQ(capture.sections.back().blockSizes, std::vector<int>{2});

  // An even name gets a second zero; without an export stamp there is no
  // "Export:" text; an unknown host gives an empty "Host:" text. No
  // network with units: an empty list, even already.
  m.systemName = "Riverside2";
  m.loadExportStamp.clear();
  for (auto& n : m.networks) n.unitCount = 0;
  capture = CaptureOf(m, "");
  EXPECT_EQ(Hex(capture.Find(1)->content),
            Hex(Concat({{0x01, 0x01, 0x0C, 0x00}, TextBytes("20240101_120000"), TextBytes("Riverside2"), {0x00},
                        TextBytes("Program:Corvane Version v3.26.52"), TextBytes("Host:")})));
  EXPECT_EQ(Hex(capture.Find(3)->content), "01 02 00 00");
}

TEST(Capture, DescriptorSectionListsWhatTheLoadsUsed) {
  Load load;
  CompileFixtureSystem(load);
  const VerifiedCapture capture = CaptureOf(load.model, "v3.10");
  const std::vector<uint8_t>& s = capture.Find(2)->content;
  const sysdef::CompileState& used = load.model.compile;
  // T = highest type in use + 1, and T + 1 offset words (1-based, 0 unused).
  std::size_t at = 2;
  const int types = s.at(at++);
  int highest = 0;
  for (int t = 0; t < sysdef::kIoTypeCount; ++t)
    if (used.ioTypeInUse[static_cast<std::size_t>(t)]) highest = t;
  ASSERT_EQ(types, highest + 1);
  const std::size_t typeArea = at + 2 * (types + 1);
  for (int t = 0; t < types; ++t) {
    const int offset = WordAt(s, at + 2 * t);
    ASSERT_EQ(offset != 0, used.ioTypeInUse[static_cast<std::size_t>(t)]) << t;
    if (offset == 0) continue;
    // The descriptor: parameter count, kind code, byte size, then each
    // parameter's descriptor byte and a zero.
    const sysdef::IoTypeDef& type = sysdef::IoType(t);
    const std::size_t entry = typeArea + offset - 1;
    EXPECT_EQ(s.at(entry), type.parameters.size()) << t;
    EXPECT_EQ(s.at(entry + 1), type.kindCode);
    EXPECT_EQ(s.at(entry + 2), type.byteSize);
    for (std::size_t p = 0; p < type.parameters.size(); ++p) {
      EXPECT_EQ(s.at(entry + 3 + 2 * p), type.parameters[p].descriptor);
      EXPECT_EQ(s.at(entry + 4 + 2 * p), 0);
    }
  }
  at = typeArea + WordAt(s, at + 2 * types);
  // Card kinds: the 753 (3) and the 758 (6) have variants in use, the 742
  // (2) only definitions: K = 7.
  const int kinds = s.at(at++);
  EXPECT_EQ(kinds, 7);
  const std::size_t kindArea = at + 2 * (kinds + 1);
  const std::size_t variantArea = kindArea + WordAt(s, at + 2 * kinds) + 2;
  EXPECT_EQ(WordAt(s, at + 2 * 2), 0) << "no variant of the 742";
  // The 753's variants in use: v2 (second), nonDCPnob (fifth) and the
  // template's nonDCPunit (sixth).
  const std::size_t k753 = kindArea + WordAt(s, at + 2 * 3) - 1;
  ASSERT_EQ(s.at(k753), 6) << "e: up to the sixth variant";
  for (int unused : {0, 2, 3}) EXPECT_EQ(WordAt(s, k753 + 1 + 2 * unused), 0) << unused;
  for (int used : {1, 4, 5}) EXPECT_NE(WordAt(s, k753 + 1 + 2 * used), 0) << used;
  const std::size_t v2 = variantArea + WordAt(s, k753 + 3) - 1;
  EXPECT_EQ(Hex({s.begin() + static_cast<long>(v2), s.begin() + static_cast<long>(v2) + 4}), "03 14 14 15")
      << "three I/Os: DI1, DI1, DO2";
  EXPECT_EQ(variantArea + WordAt(s, variantArea - 2), s.size()) << "the variant area ends the section";
}

// A unit section taken apart by its layout.
struct UnitSectionView {
  int version = 0;
  std::vector<uint8_t> cardEsns;
  std::vector<uint8_t> image;
  int bitArea = 0;
  std::vector<uint8_t> bitTable;
  std::vector<uint8_t> mask;
  std::vector<uint8_t> presets;
  std::vector<uint8_t> classEntries[2];
  int desiredFlags = -1;
};

UnitSectionView ReadUnitSection(const std::vector<uint8_t>& s) {
  UnitSectionView v;
  std::size_t at = 0;
  auto take = [&](std::size_t n) {
    std::vector<uint8_t> bytes(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at + n));
    EXPECT_LE(at + n, s.size());
    at += n;
    return bytes;
  };
  auto word = [&] {
    const int w = WordAt(s, at);
    at += 2;
    return w;
  };
  EXPECT_EQ(s.at(at++), 0x01);
  v.version = s.at(at++);
  v.cardEsns = take(static_cast<std::size_t>(word()));
  v.image = take(static_cast<std::size_t>(word()));
  if (v.version == 3) {
    EXPECT_EQ(s.at(at), 0);
    const int length = s.at(at + 1);
    EXPECT_EQ(length, s.at(at + 3) + 2) << "bit area size, count and table";
    at += 2;
  }
  v.bitArea = s.at(at++);
  v.bitTable = take(s.at(at++));
  if (v.version < 3) {
    EXPECT_EQ(s.at(at++), 0);
    v.mask = take(s.at(at++));
  }
  v.presets = take(static_cast<std::size_t>(word()));
  if (v.version >= 2) {
    if (v.version == 3) {
      const int rest = word();
      EXPECT_EQ(rest, 2 + 2 * (s.at(at) + s.at(at + 1)));
    }
    const int c0 = s.at(at++);
    const int c1 = s.at(at++);
    v.classEntries[0] = take(2 * static_cast<std::size_t>(c0));
    v.classEntries[1] = take(2 * static_cast<std::size_t>(c1));
    if (at % 2) {
      EXPECT_EQ(s.at(at++), 0);
    }
  }
  if (v.version == 3) {
    EXPECT_EQ(s.at(at++), 0x00);
    EXPECT_EQ(s.at(at++), 0x02);
    v.desiredFlags = word();
  }
  EXPECT_EQ(at, s.size()) << "nothing after the last field";
  return v;
}

TEST(Capture, UnitSectionsFollowTheHostVersion) {
  Load load;
  FixtureSystemOptions options;
  // A data-collection unit: a 776 platform with three DIs and an AI, and
  // two DOs.
  options.moreUnits = {{"Logger.tavix", JoinLines({"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "CRDESN( 7420000000000050 )",
                                                   "CARDEC( CARD_776, v0 )", "CARDEC( CARD_826, v0 )"})}};
  CompileFixtureSystem(load, options);
  sysdef::SystemCompiler& m = load.model;
  // The loader takes the base, then the units in name order: Logger, Pump
  // North, Pump West; their unit sections follow that order.
  ASSERT_EQ(m.units.size(), 4u);
  const sysdef::UnitRecord& west = m.units[3];
  ASSERT_EQ(west.name, "Pump West");
  ASSERT_EQ(m.units[1].name, "Logger");
  // The image as the load built it, but tagged as sent again.
  ASSERT_GT(m.SerializeUnitImage(west, sysdef::kImageKindUnit, sysdef::kImageTagLoad), 0);
  std::vector<uint8_t> image(m.compile.imageBuffer.begin(), m.compile.imageBuffer.begin() + west.imageLength);
  image[1] = sysdef::kImageTagResend;
  const std::vector<uint8_t>& stream = west.declarationStream;

  struct Case {
    const char* host;
    int version;
  };
  for (const Case c : {Case{"", 1}, Case{"v2.10", 1}, Case{"v2.11", 2}, Case{"v3.00", 2}, Case{"v3.01", 3}, Case{"3.10", 3}}) {
    const VerifiedCapture capture = CaptureOf(m, c.host);
    ASSERT_TRUE(capture.faults.empty()) << capture.faults.front();
    const UnitSectionView v = ReadUnitSection(capture.Find(4, 3)->content);
    EXPECT_EQ(v.version, c.version) << "\"" << c.host << "\"";
    // Slots 0..3 hold cards: card 0's ESN from its CRDESN line, then the
    // placeholders of the 753, the 758 and the 771.
    ASSERT_EQ(v.cardEsns.size(), 32u);
    EXPECT_EQ(Hex({v.cardEsns.begin(), v.cardEsns.begin() + 8}), "74 20 00 00 00 01 23 46");
    EXPECT_EQ(Hex({v.cardEsns.begin() + 8, v.cardEsns.begin() + 11}), "75 30 EE");
    // Bit area 2, ten bit-valued parameters.
    EXPECT_EQ(v.bitArea, 2);
    EXPECT_EQ(Hex(v.bitTable), "00 01 02 08 03 04 05 09 06 0A");
    // The serial block's preset parameters, 14 value bytes.
    EXPECT_EQ(v.presets.size(), 14u);
    if (c.version == 3) {
      EXPECT_EQ(v.image, image) << "the whole image";
      EXPECT_EQ(v.desiredFlags, 0);
    } else {
      // The image's head, its declaration stream (padded to even) and the
      // two bytes after it.
      const std::size_t streamPart = (stream.size() + 1) & ~std::size_t{1};
      ASSERT_EQ(v.image.size(), streamPart + 8);
      EXPECT_EQ(Hex({v.image.begin(), v.image.begin() + 6}), Hex({image.begin(), image.begin() + 6}));
      EXPECT_EQ(Hex({v.image.begin() + 6, v.image.begin() + 6 + static_cast<long>(stream.size())}), Hex(stream));
      EXPECT_EQ(Hex(v.mask), "00 00 C0 FF 0F 00");
    }
    if (c.version >= 2) {
      EXPECT_TRUE(v.classEntries[0].empty() && v.classEntries[1].empty()) << "not a data-collection unit";
      // The logger's DIs (card 1, I/Os 0..2) and DOs (card 2, I/Os 0..1).
      const UnitSectionView logger = ReadUnitSection(capture.Find(4, 1)->content);
      ASSERT_EQ(logger.classEntries[0].size(), 6u);
      ASSERT_EQ(logger.classEntries[1].size(), 4u);
      EXPECT_EQ(logger.classEntries[0][0], 0x20);
      EXPECT_EQ(logger.classEntries[0][4], 0x22);
      EXPECT_EQ(logger.classEntries[1][2], 0x41);
    }
  }
}

TEST(Capture, LogWordsOfEveryUnitIo) {
  Load load;
  CompileFixtureSystem(load);
  const VerifiedCapture capture = CaptureOf(load.model, "v3.10");
  const std::vector<uint8_t>& s = capture.Find(9)->content;
  // Two units have unit-list entries (the pumps: the base maps nothing);
  // Pump North logs its average level (Log(3, 2, 258)): one entry.
  ASSERT_EQ(Hex({s.begin(), s.begin() + 12}), "01 01 00 04 4C 30 00 02 00 06 53 68");
  const sysdef::UnitRecord& north = load.model.units[1];
  const sysdef::IoEntry& average = north.ioEntries.at(1);
  ASSERT_NE(average.logWord, 0u);
  EXPECT_EQ(s.at(12), north.unitListIndex - 1);
  EXPECT_EQ(s.at(13), sysdef::DecodeImageOffset(north.parameterEntries.at(average.firstParameter).valueOffset) / 2);
  EXPECT_EQ(static_cast<uint32_t>(s.at(14) | s.at(15) << 8 | s.at(16) << 16 | s.at(17) << 24), average.logWord);
  EXPECT_EQ(s.size(), 18u);
}

TEST(Capture, RebuildingGivesTheSameCaptureAndLeavesTheModelAsCompiled) {
  Load load;
  FixtureSystemOptions options;
  options.links = true;
  CompileFixtureSystem(load, options);
  sysdef::SystemCompiler& m = load.model;
  const auto functions = m.functionMap.size();
  const auto inputs = m.mapping.inputNodeCount;
  ASSERT_TRUE(m.links.back().target.has_value());
  const auto linkWords = m.links.back().target->word;
  CaptureOf(m, "v3.10");
  const HostPacketList first = m.capturePackets;
  EXPECT_EQ(m.functionMap.size(), functions);
  EXPECT_EQ(m.mapping.inputNodeCount, inputs);
  EXPECT_EQ(m.links.back().target->word, linkWords);
  CaptureOf(m, "v3.10");
  ASSERT_EQ(m.capturePackets.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(m.capturePackets[i].frame, first[i].frame) << i;

  // After identifying an older host the main dialog builds again.
  const VerifiedCapture older = CaptureOf(m, "v2.50");
  EXPECT_EQ(ReadUnitSection(older.Find(4)->content).version, 2);
  EXPECT_EQ(m.captureHostVersion, "v2.50");
  m.FreeCapturePackets();
  EXPECT_TRUE(m.capturePackets.empty());
}

// --- The archive section.

std::vector<uint8_t> ArchiveSectionOf(Load& load, const std::string& name, std::size_t size) {
  FixtureSystemOptions options;
  options.archive = Pattern(size);
  options.archiveName = name;
  CompileFixtureSystem(load, options);
  const VerifiedCapture capture = CaptureOf(load.model, "v3.10");
  EXPECT_TRUE(capture.faults.empty()) << capture.faults.front();
  const VerifiedSection* archive = capture.Find(7);
  return archive ? archive->content : std::vector<uint8_t>{};
}

// As a host returns it: the content and the two end bytes.
int CheckReadBack(std::vector<uint8_t> section) {
  section.insert(section.end(), {0, 0});
  const uint8_t* cursor = section.data();
  const int rc = sysdef::SystemCompiler::CheckArchiveHead(&cursor, section.size());
  if (rc > 0) {
    EXPECT_EQ(cursor, section.data() + (WordLeAt(section, 2) + 4 + 32)) << "at the first archive byte";
  } else {
    EXPECT_EQ(cursor, nullptr);
  }
  return rc;
}

TEST(ArchiveSection, HeadSystemBlockAndDigestInFrontOfTheArchive) {
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Auto, 1767225600);
  testsupport::ScopedClock scoped(clock);
  ::setenv("TZ", "UTC", 1);
  for (const std::string name : {"Riverside_20240101_120000.TVZ", "Riverside_12.TVZ"}) {
    Load load;
    const std::size_t length = 70000;  // more than 16 bits
    const std::vector<uint8_t> s = ArchiveSectionOf(load, name, length);
    ASSERT_FALSE(s.empty()) << name;
    // Head: 1, version 2; H + S - 4; the low length word; name length + 2;
    // the build's local time; 16 zero bytes; the name.
    const std::size_t nameField = name.size() + 2;
    const std::size_t head = 40 + ((nameField + 1) & ~std::size_t{1});
    std::vector<uint8_t> system(load.model.BuildSystemBlock());
    if (system.size() % 2) system.push_back(0);
    EXPECT_EQ(s[0], 0x01);
    EXPECT_EQ(s[1], 0x02);
    EXPECT_EQ(static_cast<std::size_t>(WordLeAt(s, 2)), head + system.size() - 4);
    EXPECT_EQ(WordLeAt(s, 4), static_cast<int>(length & 0xFFFF));
    EXPECT_EQ(static_cast<std::size_t>(WordLeAt(s, 6)), nameField);
    EXPECT_EQ(Hex({s.begin() + 8, s.begin() + 24}), Hex(TextBytes("20260101_000000")));
    EXPECT_EQ(Hex({s.begin() + 24, s.begin() + 40}), Hex(std::vector<uint8_t>(16, 0)));
    EXPECT_EQ(std::string(s.begin() + 40, s.begin() + 40 + static_cast<long>(name.size())), name);
    // The high length word ends the head; an even name has no zero byte
    // before it.
    EXPECT_EQ(WordLeAt(s, head - 2), static_cast<int>(length >> 16));
    EXPECT_EQ(head - 2 == 40 + name.size(), name.size() % 2 == 0) << name;
    EXPECT_EQ(Hex({s.begin() + static_cast<long>(head), s.begin() + static_cast<long>(head + system.size())}), Hex(system));
    const std::size_t archiveAt = head + system.size() + 32;
    EXPECT_EQ(sysdef::CheckDigest({s.data() + archiveAt, length}, {s.data() + archiveAt - 32, 32}, 8, 1), 0);
    EXPECT_EQ(std::vector<uint8_t>(s.begin() + static_cast<long>(archiveAt), s.end()), Pattern(length));
    EXPECT_EQ(CheckReadBack(s), static_cast<int>(length));
  }
  ::unsetenv("TZ");
}

TEST(ArchiveSection, ReadBackRefusesWhatIsNotOneOfOurs) {
  Load load;
  const std::vector<uint8_t> s = ArchiveSectionOf(load, "Riverside.TVZ", 4000);
  ASSERT_EQ(CheckReadBack(s), 4000);
  const std::size_t archiveAt = static_cast<std::size_t>(WordLeAt(s, 2)) + 4 + 32;

  auto changed = [&](std::size_t at, uint8_t value) {
    std::vector<uint8_t> c = s;
    c.at(at) = value;
    return c;
  };
  EXPECT_EQ(CheckReadBack(changed(0, 0)), sysdef::kArchiveHeadZero);
  EXPECT_EQ(CheckReadBack(changed(1, 0)), sysdef::kArchiveHeadZero);
  EXPECT_EQ(CheckReadBack(changed(archiveAt + 1234, static_cast<uint8_t>(s[archiveAt + 1234] ^ 0x40))),
            sysdef::kArchiveDigestFails);
  EXPECT_EQ(CheckReadBack(changed(archiveAt - 32, static_cast<uint8_t>(s[archiveAt - 32] + 1))),
            sysdef::kArchiveDigestFails) << "a round's stored parameter";
  // A version-1 head takes the length from the section's size: ours agrees,
  // a wrong low word does not.
  EXPECT_EQ(CheckReadBack(changed(1, 1)), 4000);
  std::vector<uint8_t> v1 = changed(1, 1);
  v1[4] = static_cast<uint8_t>(v1[4] + 1);
  EXPECT_EQ(CheckReadBack(v1), sysdef::kArchiveLengthDisagrees);
  // Lengths that point beyond the bytes read.
  EXPECT_EQ(CheckReadBack(changed(3, 0xFF)), sysdef::kArchiveHeadOutsideData) << "head and system block";
  EXPECT_EQ(CheckReadBack(changed(7, 0x7F)), sysdef::kArchiveHeadOutsideData) << "file name";
  EXPECT_EQ(CheckReadBack(changed(4, 0xFF)), sysdef::kArchiveHeadOutsideData) << "archive longer than the bytes";
  EXPECT_EQ(CheckReadBack({s.begin(), s.begin() + 5}), sysdef::kArchiveHeadOutsideData);
  EXPECT_EQ(sysdef::SystemCompiler::CheckArchiveHead(nullptr, s.size()), 0);
}

TEST(ArchiveSection, LeftOutWhenItDoesNotFit) {
  testsupport::TempFolder logFolder;
  devicelink::LogSetPaths(logFolder.File("corvane_debug.txt"), logFolder.File("corvane_debug_prev.txt"));
  devicelink::LogStart();
  {
    // A long system name leaves no room in front of the archive.
    Load load;
    FixtureSystemOptions options;
    options.archive = Pattern(100);
    CompileFixtureSystem(load, options);
    load.model.systemName = std::string(400, 'N');
    const VerifiedCapture capture = CaptureOf(load.model, "v3.10");
    EXPECT_TRUE(capture.faults.empty()) << capture.faults.front();
    EXPECT_EQ(capture.Kinds().back(), 99);
    EXPECT_EQ(capture.Find(7), nullptr);
    EXPECT_EQ(capture.Find(1)->content.size(), 2u + 2 + 16 + 402 + 32 + 33 + 11);
  }
  {
    // An archive the remaining blocks cannot hold: section 99 follows 9.
    Load load;
    FixtureSystemOptions options;
    options.archive = Pattern(1536 * 504);
    CompileFixtureSystem(load, options);
    const VerifiedCapture capture = CaptureOf(load.model, "v3.10");
    EXPECT_TRUE(capture.faults.empty()) << capture.faults.front();
    const std::vector<int> kinds = capture.Kinds();
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[kinds.size() - 2], 9);
    EXPECT_EQ(kinds.back(), 99);
    EXPECT_EQ(capture.sections.back().firstBlock, capture.blocks - 1);
    // One that just fits stays: its section ends in block 1534.
    const int archiveBlock = capture.blocks - 1;
    const std::size_t room = static_cast<std::size_t>(1535 - archiveBlock) * 504 - 2;
    // "Riverside.TVZ": a head of 40 + 16 bytes.
    const std::size_t system = (load.model.BuildSystemBlock().size() + 1) & ~std::size_t{1};
    load.model.archive.Assign("Riverside.TVZ", Pattern(room - 56 - system - 32));
    const VerifiedCapture full = CaptureOf(load.model, "v3.10");
    EXPECT_TRUE(full.faults.empty()) << full.faults.front();
    EXPECT_EQ(full.Kinds()[full.Kinds().size() - 2], 7);
    EXPECT_EQ(full.blocks, 1536);
  }
  devicelink::LogStop();
  const std::string log = testsupport::ReadFileText(logFolder.File("corvane_debug.txt"));
  EXPECT_NE(log.find("archive Riverside_20240101_120000.TVZ left out, its head and system block take"), std::string::npos);
  EXPECT_NE(log.find("left out, the capture has no blocks left"), std::string::npos);
  devicelink::DebugResetForTests();
}

TEST(Capture, TooLargeForAHostIsRefusedWithAReason) {
  // Imported names are not limited: one that fills every block on its own.
  Load load;
  CompileFixtureSystem(load);
  load.model.systemName = std::string(1536 * 504, 'N');
  int rc = 0;
  const VerifiedCapture capture = CaptureOf(load.model, "v3.10", false, &rc);
  EXPECT_EQ(rc, sysdef::kCaptureTooLarge);
  EXPECT_TRUE(load.model.capturePackets.empty()) << "programming never starts on part of a system";
  EXPECT_NE(load.model.captureProblem.find("more than 1536 blocks"), std::string::npos);
  // A later build that fits clears the reason.
  load.model.systemName = "Riverside";
  CaptureOf(load.model, "v3.10", false, &rc);
  EXPECT_GT(rc, 0);
  EXPECT_TRUE(load.model.captureProblem.empty());
}

TEST(ArchiveDigest, RoundsAgreeAndTellChangesApart) {
  const std::vector<uint8_t> data = Pattern(70000);
  uint8_t withParameters[14 * 4] = {};
  uint8_t wordsOnly[14 * 2] = {};
  EXPECT_EQ(sysdef::ComputeDigest(withParameters, data, 14, true), 56u);
  EXPECT_EQ(sysdef::ComputeDigest(wordsOnly, data, 14, false), 28u);
  EXPECT_EQ(sysdef::CheckDigest(data, withParameters, 14, sysdef::kDigestStoredParameters), 0);
  EXPECT_EQ(sysdef::CheckDigest(data, wordsOnly, 14, 0), 0);
  // Rounds differ from each other, and from a plain CRC of the data.
  std::set<int> words;
  for (int i = 0; i < 14; ++i) words.insert(wordsOnly[2 * i] | wordsOnly[2 * i + 1] << 8);
  words.insert(ModbusCrc(data.data(), data.size()));
  EXPECT_EQ(words.size(), 15u);

  // Swapping two bytes changes what a position-blind sum would not.
  std::vector<uint8_t> swapped = data;
  std::swap(swapped[10], swapped[11]);
  EXPECT_EQ(sysdef::CheckDigest(swapped, wordsOnly, 14, 0), 0x3FFF);
  // A stored parameter byte is used as stored.
  withParameters[4 * 3] ^= 1;
  EXPECT_EQ(sysdef::CheckDigest(data, withParameters, 14, sysdef::kDigestStoredParameters), 1 << 3);
  // Entries beyond the stored bytes differ.
  EXPECT_EQ(sysdef::CheckDigest(data, {wordsOnly, 4}, 3, 0), 1 << 2);
  // Flag 0x100: only the low 16 bits of the length count.
  uint8_t low[8];
  sysdef::ComputeDigest(low, {data.data(), 70000 & 0xFFFF}, 4, false);
  EXPECT_EQ(sysdef::CheckDigest(data, low, 4, sysdef::kDigestLow16Length), 0);
  EXPECT_EQ(sysdef::CheckDigest(data, low, 4, 0), 0xF);

  uint8_t untouched[4] = {7, 7, 7, 7};
  for (int rounds : {0, 15}) {
    EXPECT_EQ(sysdef::ComputeDigest(untouched, data, rounds, false), 0u);
    EXPECT_EQ(sysdef::CheckDigest(data, wordsOnly, rounds, 0), 0xFFFF);
  }
  EXPECT_EQ(sysdef::ComputeDigest(untouched, {}, 8, false), 0u);
  EXPECT_EQ(Hex({untouched, untouched + 4}), "07 07 07 07");
  EXPECT_EQ(sysdef::CheckDigest({data.data(), 65536}, wordsOnly, 8, sysdef::kDigestLow16Length), 0xFFFF);
}

}  // namespace
}  // namespace sysdeftest
