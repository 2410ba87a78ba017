// The archives a v3 host keeps, against a simulated host on a real
// pseudo-terminal that serves the capture of the fixture system: the
// listing, the choice, the capture reader with its time-outs, error
// replies and refused blocks, the fetch into a file and the checks.
#include "tests/sysdef/capture_fixture.h"
#include "tests/sysdef/sim_link_fixture.h"

#include "devicelink/link/link_session.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "sysdef/state/automation.h"
#include "sysdef/host/capture_reader.h"
#include "sysdef/host/host_capture_info.h"
#include "sysdef/loader/host_system_lookup.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_host_v3.h"

namespace sysdeftest {
namespace {

using Bytes = std::vector<uint8_t>;
using devicelink::DeviceType;

// A line "TVZ n[first-last] build= name, version" gives entry n, and anything else gives -1. Entry
// 4 is still returned with every field empty, and each entry is reset first, so the "left over"
// name never survives. A name longer than 100 characters is cut to its first 100.
TEST(ArchiveListing, LinesAsTheHostWritesThem) {
  struct Case {
    const char* line;
    int n;
    int first, last;
    const char* build;
    const char* name;
    const char* version;
  };
  const std::string longName(150, 'N');
  const std::string longLine = "TVZ 2[7-9] 20240105_080000= " + longName + ", 20240101_140000";
  const Case cases[] = {
      {"TVZ 0[12-40] 20240102_080000= Riverside, 20240101_120000", 0, 12, 40, "20240102_080000", "Riverside",
       "20240101_120000"},
      // The name is everything up to the last comma.
      {"  TVZ 1[41-60] 20240103_080000= North, South, East, 20240101_130000", 1, 41, 60, "20240103_080000",
       "North, South, East", "20240101_130000"},
      {longLine.c_str(), 2, 7, 9, "20240105_080000", nullptr, "20240101_140000"},
      // Lines cut short keep what they hold.
      {"TVZ 3[5", 3, 5, 0, "", "", ""},
      {"TVZ 3[5-6] 2024", 3, 5, 6, "2024", "", ""},
      {"TVZ 3[5-6] 20240105_080000= no comma", 3, 5, 6, "20240105_080000", "", ""},
      {"TVZ 4[1-2] 20240105_080000= Four, 20240101_140000", 4, 0, 0, "", "", ""},
      {"Total=2", -1, 0, 0, "", "", ""},
      {"TVZ x", -1, 0, 0, "", "", ""},
  };
  for (const Case& c : cases) {
    sysdef::HostArchiveEntry e;
    // The entry is given a stale name so that a reset before parsing shows.
    e.systemName = "left over";
    EXPECT_EQ(sysdef::ParseArchiveListingLine(c.line, e), c.n) << c.line;
    if (c.n < 0) continue;
    EXPECT_EQ(e.firstBlock, c.first) << c.line;
    EXPECT_EQ(e.lastBlock, c.last) << c.line;
    EXPECT_EQ(e.buildStamp, c.build) << c.line;
    EXPECT_EQ(e.systemName, c.name ? std::string(c.name) : longName.substr(0, 100)) << c.line;
    EXPECT_EQ(e.versionStamp, c.version) << c.line;
  }

  // The newest sound archive: "Corrupt" (in any case) never counts, nor a
  // build stamp that is not after "0".
  sysdef::HostArchiveEntry entries[4];
  // The fields are first block, last block, name, version stamp, build stamp and host ESN. Entry 0
  // has the newest build stamp but is corrupt, so entry 1, which is newer than entry 2, is chosen.
  // Counting entry 0 alone, or the empty-stamp entry 3 alone, chooses nothing.
  entries[0] = {1, 2, "CORRUPT", "20240101_120000", "20250101_000000", ""};
  entries[1] = {3, 4, "Riverside", "20240101_120000", "20240102_000000", ""};
  entries[2] = {5, 6, "Riverside", "20240101_120000", "20240101_000000", ""};
  entries[3] = {7, 8, "Riverside", "20240101_120000", "", ""};
  EXPECT_EQ(sysdef::ChooseHostArchive(entries, 4), 1);
  EXPECT_EQ(sysdef::ChooseHostArchive(entries, 1), -1);
  EXPECT_EQ(sysdef::ChooseHostArchive(&entries[3], 1), -1);
}

class HostArchiveTest : public SimLinkTest {
protected:
  // The global capture state is reset so no earlier test's system name or missing-capture flag
  // leaks in.
  HostArchiveTest() : scoped_(clock_) {
    clock_.SetRealPollSlice(5);
    sysdef::SetHostCaptureMissing(false);
    sysdef::SetHostCaptureSystem("", "");
  }
  ~HostArchiveTest() override {
    // The global database lookup and automation sequence are cleared so later tests start without
    // them.
    sysdef::SetHostSystemLookup(nullptr);
    sysdef::EndAutomationSequence();
  }

  // The fixture system with an archive of `size` bytes, its capture for a
  // v3.10 host, and that capture's blocks as the host keeps them.
  void LoadSystemWithArchive(std::size_t size = 3000) {
    FixtureSystemOptions options;
    // Byte i is (i * 13 + i / 97) cut to a byte, so byte 100 is 1301 & 0xFF = 21. Any block put in
    // the wrong place changes the fetched file.
    for (std::size_t i = 0; i < size; ++i) options.archive.push_back(static_cast<uint8_t>(i * 13 + i / 97));
    CompileFixtureSystem(load_, options);
    archivePath_ = platform::JoinPath(load_.model.loadFolder, options.archiveName);
    ASSERT_GT(load_.model.RebuildCapture({"v3.10", true}), 0);
    for (const auto& packet : load_.model.capturePackets) {
      blocks_.push_back(sysdef::KeptCaptureBlock(packet));
      // Frame byte 5 is read as the section kind, and archive blocks set the first and last
      // archive block indexes.
      const int kind = packet.frame[5];
      if (kind == sysdef::kSectionArchive) {
        if (archiveFirst_ < 0) archiveFirst_ = static_cast<int>(blocks_.size()) - 1;
        archiveLast_ = static_cast<int>(blocks_.size()) - 1;
      }
    }
    // At least four archive blocks, so the tests can damage blocks after the first.
    ASSERT_GT(archiveLast_, archiveFirst_ + 2) << "an archive of several blocks";
  }

  // One listing entry, 0, covers exactly the archive's blocks, so a fetch asks for those.
  std::string Listing() const {
    return "TVZ 0[" + std::to_string(archiveFirst_) + "-" + std::to_string(archiveLast_) +
           "] 20240102_080000= Riverside, 20240101_120000\r\n";
  }

  // Attaches a host keeping `blocks` to a unit and opens the link to it.
  void StartHost(std::vector<Bytes> blocks, DeviceType device = DeviceType::HostV3) {
    host_ = std::make_unique<testsupport::SimHostV3>(std::move(blocks));
    host_->Attach(unit_);
    ASSERT_TRUE(unit_.Ok());
    Open(unit_, device, DeviceType::HostV1);
  }

  // The listing is read over a fresh link session for a fixed host ESN, and the result is the
  // chosen entry or a negative code.
  int List(const std::string& version = "v3.10") {
    devicelink::LinkSession link;
    return load_.model.ListHostArchives(link, version, "7690000000001234");
  }

  testsupport::FakeClock clock_{testsupport::FakeClock::Mode::Auto};
  testsupport::ScopedClock scoped_;
  Load load_;
  std::vector<Bytes> blocks_;
  int archiveFirst_ = -1;
  int archiveLast_ = -1;
  std::string archivePath_;
  // The host outlives the unit whose thread calls it.
  std::unique_ptr<testsupport::SimHostV3> host_;
  testsupport::SimUnit unit_{testsupport::SimDialect::Host()};
};

class RecordedProgress final : public sysdef::CaptureReadProgress {
public:
  void Start(const std::string& c, const std::string& t, int s) override {
    caption = c;
    text = t;
    steps = s;
  }
  void Step() override { ++stepped; }
  void Finish() override { finished = true; }
  std::string caption, text;
  int steps = 0, stepped = 0;
  bool finished = false;
};

// Entry 0 has the newest build stamp but is named Corrupt, so entry 1 wins. Its name keeps its
// inner comma, and the ESN passed to the listing is stored with it.
TEST_F(HostArchiveTest, ListingChoosesTheNewestSoundArchive) {
  StartHost({});
  host_->SetListing(
      "TVZ 0[10-20] 20250101_000000= Corrupt, 20240101_120000\r\n"
      "TVZ 1[21-30] 20240102_080000= Riverside, Pumps, 20240101_120000\r\n"
      "TVZ 2[31-40] 20240101_080000= Riverside, 20231201_120000\r\n");
  EXPECT_EQ(List(), 1);
  EXPECT_EQ(load_.model.hostArchiveCount, 3);
  const sysdef::HostArchiveEntry& chosen = load_.model.hostArchives[1];
  EXPECT_EQ(chosen.systemName, "Riverside, Pumps");
  EXPECT_EQ(chosen.firstBlock, 21);
  EXPECT_EQ(chosen.hostEsnText, "7690000000001234");
  // The listing command is sent once.
  EXPECT_EQ(unit_.CountCommand("show tvz"), 1);
}

// The entry-4 line ends the listing, so only entry 0 is counted and the later entry-1 line is
// never read.
TEST_F(HostArchiveTest, EntryFourEndsTheListingAndATimeOutKeepsWhatWasRead) {
  StartHost({});
  host_->SetListing(
      "TVZ 0[10-20] 20240101_000000= Riverside, 20240101_120000\r\n"
      "TVZ 4[21-30] 20240102_080000= Beyond, 20240101_120000\r\n"
      "TVZ 1[31-40] 20240103_080000= Later, 20240101_120000\r\n");
  EXPECT_EQ(List(), 0);
  EXPECT_EQ(load_.model.hostArchiveCount, 1);
  EXPECT_EQ(load_.model.hostArchives[1].systemName, "") << "not read";

  // A host that never says "Total=": the entries read before the silence.
  host_->SetListing("TVZ 2[10-20] 20240101_000000= Riverside, 20240101_120000\r\n", false);
  EXPECT_EQ(List(), sysdef::kNoSoundArchive) << "entry 2 is not among entries 0..count-1; entry 0 is no longer listed";
  EXPECT_EQ(load_.model.hostArchiveCount, 1);
  EXPECT_EQ(load_.model.hostArchives[2].systemName, "Riverside");
  EXPECT_EQ(load_.model.hostArchives[0].systemName, "");
}

TEST_F(HostArchiveTest, OlderHostsAndOtherDevicesAreSentNothing) {
  StartHost({});
  host_->SetListing("TVZ 0[10-20] 20240101_000000= Riverside, 20240101_120000\r\n");
  // A count left over from before must drop to 0 when the listing is refused.
  load_.model.hostArchiveCount = 3;
  // Versions below 3.08 are refused with or without a leading v, as is a v1 host. None of these
  // calls sends the listing command.
  EXPECT_EQ(List("v3.07"), sysdef::kArchiveListNotRead);
  EXPECT_EQ(load_.model.hostArchiveCount, 0);
  EXPECT_EQ(List("3.07"), sysdef::kArchiveListNotRead);
  devicelink::Link().deviceType = DeviceType::HostV1;
  EXPECT_EQ(List("v3.10"), sysdef::kArchiveListNotRead) << "a v1 host keeps no archives";
  devicelink::Link().deviceType = DeviceType::HostV3;
  EXPECT_EQ(unit_.CountCommand("show tvz"), 0);
  EXPECT_EQ(List("3.08"), 0) << "no leading v";
}

// A good fetch returns 1, and cmp proves the written file byte for byte equal to the archive.
TEST_F(HostArchiveTest, FetchWritesExactlyTheArchive) {
  LoadSystemWithArchive();
  StartHost(blocks_);
  host_->SetListing(Listing());
  ASSERT_EQ(List(), 0);
  const std::string fetched = load_.folder.File("fetched.TVZ");
  RecordedProgress progress;
  devicelink::LinkSession link;
  EXPECT_EQ(load_.model.FetchHostArchive(link, fetched, &progress), 1);
  const platform::RunResult cmp = platform::RunProcess({"cmp", archivePath_, fetched}, "", 10000);
  EXPECT_EQ(cmp.exitCode, 0) << cmp.out << cmp.err;
  // The archive's blocks, and the block after them, which ends the read.
  std::vector<int> asked;
  for (int b = archiveFirst_; b <= archiveLast_ + 1; ++b) asked.push_back(b);
  EXPECT_EQ(host_->Requests(), asked);
  EXPECT_EQ(progress.caption, "Reading Tavix Host Capture");
  EXPECT_EQ(progress.text, "Reading\nPlease wait...");
  // Ten steps are announced, but Step is called once per request, whatever their number.
  EXPECT_EQ(progress.steps, 10);
  EXPECT_EQ(progress.stepped, static_cast<int>(asked.size()));
  EXPECT_TRUE(progress.finished);
}

TEST_F(HostArchiveTest, ABlockFailingItsCheckIsAskedForAgain) {
  LoadSystemWithArchive();
  StartHost(blocks_);
  host_->SetListing(Listing());
  ASSERT_EQ(List(), 0);
  // Damaged for its first two replies, the block is asked for three times, and the file still
  // matches.
  const int damaged = archiveFirst_ + 1;
  host_->CorruptBlock(damaged, 2);
  const std::string fetched = load_.folder.File("fetched.TVZ");
  devicelink::LinkSession link;
  EXPECT_EQ(load_.model.FetchHostArchive(link, fetched), 1);
  const auto requests = host_->Requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), damaged), 3);
  EXPECT_EQ(platform::RunProcess({"cmp", archivePath_, fetched}, "", 10000).exitCode, 0);

  // Damaged for good: ten tries end the read, and what came is no archive.
  host_->CorruptBlock(damaged, -1);
  // A failed fetch returns -3 and writes no file. The damaged block is asked for ten more times,
  // and it is the last request.
  EXPECT_EQ(load_.model.FetchHostArchive(link, load_.folder.File("second.TVZ")), -3);
  EXPECT_FALSE(platform::FileExists(load_.folder.File("second.TVZ"))) << "nothing written";
  const auto more = host_->Requests();
  EXPECT_EQ(std::count(more.begin() + static_cast<long>(requests.size()), more.end(), damaged), 10);
  EXPECT_EQ(more.back(), damaged);
}

TEST_F(HostArchiveTest, AnArchiveChangedBehindSoundBlocksFailsItsDigest) {
  LoadSystemWithArchive();
  // The changed byte lies inside a block whose own checks still pass, so only the archive-wide
  // check can reject it.
  sysdef::HostPacket changed = load_.model.capturePackets[static_cast<std::size_t>(archiveFirst_ + 2)];
  changed.frame[100] ^= 0x01;  // the block's own checks are made anew
  blocks_[static_cast<std::size_t>(archiveFirst_ + 2)] = sysdef::KeptCaptureBlock(changed);
  StartHost(blocks_);
  host_->SetListing(Listing());
  ASSERT_EQ(List(), 0);
  devicelink::LinkSession link;
  EXPECT_EQ(load_.model.FetchHostArchive(link, load_.folder.File("fetched.TVZ")), -3);
  EXPECT_FALSE(platform::FileExists(load_.folder.File("fetched.TVZ")));
}

TEST_F(HostArchiveTest, NoBlocksNoDataAndNoChoice) {
  // A section of the archive kind without data, then the end of the capture.
  const Bytes empty = sysdef::KeptCaptureBlock(sysdef::BuildHostPacket(0xC0, Bytes{0, 0, 7, 0}));
  const Bytes end = sysdef::KeptCaptureBlock(sysdef::BuildHostPacket(0xC0, Bytes{1, 0, 99, 0, 0, 0}));
  StartHost({empty, end});
  host_->SetListing("TVZ 0[0-0] 20240102_080000= Riverside, 20240101_120000\r\n");
  devicelink::LinkSession link;
  // Before any listing no archive is chosen, so the fetch returns 0.
  EXPECT_EQ(load_.model.FetchHostArchive(link, load_.folder.File("a.TVZ")), 0) << "nothing listed, nothing chosen";
  ASSERT_EQ(load_.model.ListHostArchives(link, "v3.10", ""), 0);
  // The listed range holds a data-less archive section, so the fetch returns -1. A host with no
  // capture gives -4 and sets captureMissing. No file is written in any of the three cases.
  EXPECT_EQ(load_.model.FetchHostArchive(link, load_.folder.File("a.TVZ")), -1);
  host_->SetNoCapture(true);
  EXPECT_EQ(load_.model.FetchHostArchive(link, load_.folder.File("a.TVZ")), -4);
  EXPECT_TRUE(sysdef::HostCapture().captureMissing);
  EXPECT_FALSE(platform::FileExists(load_.folder.File("a.TVZ")));
}

TEST_F(HostArchiveTest, TheReaderEndsSeventyBlocksAfterTheLastCaptureBlock) {
  StartHost({});
  host_->SetNoCapture(true);
  devicelink::LinkSession link;
  sysdef::CaptureBlockList blocks;
  // The read returns the index of the last block kept, or -1 for none. It asks up to 71 blocks
  // past that index, counting from -1 when nothing came: -1 + 71 = 70 here, 2 + 71 = 73 below.
  EXPECT_EQ(sysdef::ReadHostCapture(link, 0, sysdef::kReadCollect, -5, 0, blocks), -1);
  const auto requests = host_->Requests();
  ASSERT_EQ(requests.size(), 71u);
  EXPECT_EQ(requests.front(), 0) << "a first block below 0 is 0";
  EXPECT_EQ(requests.back(), 70);
  EXPECT_TRUE(blocks.empty());
  EXPECT_TRUE(sysdef::HostCapture().captureMissing) << "Err042";

  // A capture of three blocks whose end is lost: 70 more are asked for.
  LoadSystemWithArchive();
  std::vector<Bytes> three(blocks_.begin(), blocks_.begin() + 3);
  testsupport::SimHostV3 host(three);
  testsupport::SimUnit other(testsupport::SimDialect::Host());
  host.Attach(other);
  // The first unit's port is closed so the second simulated host gets the link.
  devicelink::CommsClosePort();
  Open(other, DeviceType::HostV3, DeviceType::HostV1);
  devicelink::LinkSession again;
  EXPECT_EQ(sysdef::ReadHostCapture(again, 0, sysdef::kReadCollect, 0, 0, blocks), 2);
  EXPECT_EQ(blocks.size(), 3u);
  EXPECT_EQ(host.Requests().back(), 2 + 71);
  EXPECT_FALSE(sysdef::HostCapture().captureMissing) << "block 0 came";
}

TEST_F(HostArchiveTest, SilenceAndStrayRepliesAreBounded) {
  LoadSystemWithArchive();
  StartHost(blocks_);
  devicelink::LinkSession link;
  sysdef::CaptureBlockList blocks;
  // Mode 1 with kind 1 keeps the first system block and stops; stray
  // frames before it are asked past.
  host_->StrayReplies(0, 3);
  EXPECT_EQ(sysdef::ReadHostCapture(link, sysdef::kSectionSystem, sysdef::kReadFirst, 0, 10, blocks), 0);
  EXPECT_EQ(blocks.size(), 1u);
  EXPECT_EQ(host_->Requests(), (std::vector<int>{0, 0, 0, 0}));
  std::vector<uint8_t> joined;
  EXPECT_GT(sysdef::JoinCaptureBlocks(blocks, &joined), 0u);
  // The joined data of the kept system block starts with 0x01.
  EXPECT_EQ(joined[0], 0x01);

  // A host that stops answering: ten requests of the same block, each
  // waited for 3.5 s.
  host_->SilentFrom(2);
  const uint32_t before = clock_.TickCount();
  EXPECT_EQ(sysdef::ReadHostCapture(link, 0, sysdef::kReadCollect, 0, 0, blocks), 1);
  EXPECT_EQ(blocks.size(), 2u);
  const auto requests = host_->Requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), 2), 10);
  EXPECT_GE(clock_.TickCount() - before, 10u * 3500u);

  // Endless stray frames end the read too.
  host_->SilentFrom(-1);
  // Block 0 is kept, and endless stray replies to block 1 still end the read, which returns 0.
  host_->StrayReplies(1, 1000);
  EXPECT_EQ(sysdef::ReadHostCapture(link, 0, sysdef::kReadCollect, 0, 0, blocks), 0);
  EXPECT_EQ(blocks.size(), 1u);
}

TEST_F(HostArchiveTest, OnlyALinkToAHostIsRead) {
  // A link of radio type is not read: -1 is returned, no block is asked for, and the list is
  // emptied of what it held.
  StartHost({}, DeviceType::HostV3);
  devicelink::Link().linkType = DeviceType::Radio;
  devicelink::LinkSession link;
  sysdef::CaptureBlockList blocks = {{1, 2, 3}};
  EXPECT_EQ(sysdef::ReadHostCapture(link, 0, sysdef::kReadCollect, 0, 0, blocks), -1);
  EXPECT_TRUE(blocks.empty());
  EXPECT_TRUE(host_->Requests().empty());
  EXPECT_EQ(sysdef::JoinCaptureBlocks({}, nullptr), 0u);
  // A block whose head claims more data than it holds gives what it holds.
  EXPECT_EQ(sysdef::JoinCaptureBlocks({{'C', 7, 0x03, 0xFF, 0, 0, 0, 0, 9, 9}, {'E', 'r', 'r'}}, nullptr), 2u);
  // Blocks kept in the read-everything mode may be empty or shorter than a
  // head: they give nothing, and the join stays inside each of them.
  std::vector<uint8_t> joined;
  // Each kept block starts with an eight-byte head whose bytes 2 and 3 give the data length, so
  // only 5 and 6 of the third block are joined.
  EXPECT_EQ(sysdef::JoinCaptureBlocks({{}, {'C', 1}, {'C', 7, 0x00, 0x02, 0, 0, 0, 0, 5, 6}}, &joined), 2u);
  EXPECT_EQ(joined, (std::vector<uint8_t>{5, 6}));
}

class LookupStub final : public sysdef::HostSystemLookup {
public:
  // The stub records the ESN it is asked about and returns a fixed answer.
  uint32_t FindHostSystemInDatabase(const std::string&, const std::string&, const std::string&,
                                    const std::string& esn) override {
    lastEsn = esn;
    return answer;
  }
  uint32_t answer = 0;
  std::string lastEsn;
};

TEST(HostArchiveCheck, ComparesWithTheDatabaseAndTheHostsCapture) {
  sysdef::SystemCompiler model;
  LookupStub lookup;
  sysdef::SetHostSystemLookup(&lookup);
  // With no chosen archive the check returns 0.
  EXPECT_EQ(model.CheckHostArchive(), 0) << "none chosen";
  model.hostArchives[2] = {5, 9, "Riverside", "20240101_120000", "20240102_080000", "7690000000001234"};
  model.hostArchiveIndex = 2;
  struct Case {
    const char* name;
    const char* version;
    uint32_t answer;
    int result;
  };
  // The first case's name and version match the chosen entry, so the database answer is returned
  // as it is. A differing version or name negates the answer. A differing name with a zero answer
  // gives the fixed value 0x87654321, and a full match with a zero answer gives 0. Each result is
  // also stored in hostArchiveComparison.
  const Case cases[] = {{"Riverside", "20240101_120000", 0x70, 0x70},
                        {"Riverside", "20240101_110000", 0x50, -0x50},
                        {"Elsewhere", "20240101_120000", 0x40, -0x40},
                        {"Elsewhere", "20240101_120000", 0, static_cast<int>(0x87654321u)},
                        {"Riverside", "20240101_120000", 0, 0}};
  for (const Case& c : cases) {
    sysdef::SetHostCaptureSystem(c.name, c.version);
    lookup.answer = c.answer;
    EXPECT_EQ(model.CheckHostArchive(), c.result) << c.name << " " << c.version;
    EXPECT_EQ(model.hostArchiveComparison, c.result);
  }
  // The lookup gets the chosen entry's host ESN.
  EXPECT_EQ(lookup.lastEsn, "7690000000001234");
  sysdef::SetHostSystemLookup(nullptr);
  sysdef::SetHostCaptureSystem("", "");

  // The import of the fetched file is handed to the main dialog's timer.
  sysdef::Automation().step = 5;
  // The record takes the path, the flags and a copy of the chosen entry, with both tick counters
  // at 2 and the sub-state at 0.
  EXPECT_EQ(model.QueueArchiveImport("/tmp/fetched.TVZ", 0x30), 1);
  const sysdef::AutomationRecord& a = sysdef::Automation();
  EXPECT_EQ(a.mode, sysdef::kAutoImportHostArchive);
  EXPECT_EQ(a.text, "/tmp/fetched.TVZ");
  EXPECT_EQ(a.flags, 0x30u);
  EXPECT_EQ(a.archive.systemName, "Riverside");
  EXPECT_EQ(a.archive.buildStamp, "20240102_080000");
  EXPECT_EQ(a.ticks, (std::array<int, 2>{2, 2}));
  EXPECT_EQ(a.subState, 0);
  sysdef::EndAutomationSequence();
}

}  // namespace
}  // namespace sysdeftest
