// The data-collection unit's card check, examination and configuration
// download over a real pseudo-terminal, against the fixture system
// compiled with a logger unit (a 776 platform in slot 1) and a simulated
// data-collection radio on the other end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "sysdef/capture/archive_digest.h"
#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/image/unit_frames.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_dcp_unit.h"
#include "tests/sysdef/capture_fixture.h"
#include "unitsetup/capture/dcp_unit_cards.h"
#include "unitsetup/capture/dcp_unit_config.h"
#include "unitsetup/capture/dcp_unit_dump.h"

namespace capture {
namespace {

using devicelink::LinkSession;
using testsupport::SimDcpUnit;

// The ESN the fixture's logger unit is compiled with. It is placed in slot 0 of the simulated
// radio, and FindConnectedUnit finds the unit's record by it.
constexpr const char* kLoggerEsn = "7420000000000050";

// What the face was told, in order.
class RecordingView : public DcpUnitView {
public:
  // Caption, text and step count are joined with '/', so a single string comparison checks all
  // three.
  void ProgressStart(const std::string& caption, const std::string& text, int steps) override {
    progress.push_back(caption + "/" + text + "/" + std::to_string(steps));
  }
  void ProgressText(const std::string& text) override { progress.push_back(text); }
  // The caption is prefixed only when it is non-empty. Only the icon bits of the style are kept,
  // so a test compares against kMbIconWarning whatever buttons were asked for.
  void Notice(const std::string& text, const std::string& caption, unsigned style) override {
    notices.push_back(caption.empty() ? text : caption + ": " + text);
    styles.push_back(style & platform::kMbIconMask);
  }
  // Stored as 0 or 1 over a start value of -1, so a test can tell a button that was never touched
  // from one that was disabled.
  void UpdateCfgEnabled(bool enabled) override { updateEnabled = enabled ? 1 : 0; }
  void AppendProgLog(const std::string& comment) override { progLog.push_back(comment); }
  // All traces are joined into one string, which tests search with find and print when an
  // expectation fails.
  void Trace(const std::string& text) override { traces += text; }
  void LinkLost() override { ++lost; }

  std::vector<std::string> progress, notices, progLog;
  std::vector<unsigned> styles;
  std::string traces;
  int updateEnabled = -1;
  int lost = 0;
};

// Every test gets the fixture system compiled with a logger unit, that unit's record and structure
// image, and a simulated card holder. The unit and the link only exist once Start is called.
class DcpUnitTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    sysdeftest::FixtureSystemOptions options;
    // The logger unit declares card 742 with kLoggerEsn, then a 776 and an 826. The card rows
    // later expect them in slots 0, 1 and 2, in that order.
    options.moreUnits = {{"Logger.tavix", sysdeftest::JoinLines({"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )",
                                                                  std::string("CRDESN( ") + kLoggerEsn + " )",
                                                                  "CARDEC( CARD_776, v0 )", "CARDEC( CARD_826, v0 )"})}};
    ASSERT_EQ(sysdeftest::CompileFixtureSystem(load_, options), sysdef::kLoaded);
    record_ = FindConnectedUnit(&load_.model, kLoggerEsn);
    ASSERT_NE(record_, nullptr);
    ASSERT_EQ(record_->name, "Logger");
    // The structure image the unit should hold. Examinations and downloads are checked against it,
    // so it must not be empty.
    image_ = DcpStructureImage(load_.model, *record_);
    ASSERT_FALSE(image_.empty());
    // These three cards match the system's slots, so by default every slot checks as Correct.
    // Tests overwrite single slots to make mismatches.
    dcp_->SetCard(0, kLoggerEsn);
    dcp_->SetCard(1, "7760000000000051");
    dcp_->SetCard(2, "8260000000000052");
  }

  // Start can be called again after CommsClosePort, as the firmware test does. Each call builds a
  // new simulated unit, from the rules of whatever dcp_ holds at that moment, and opens it as a
  // DcpRadio.
  void Start(const std::string& firmware = "3.21") {
    dcp_->SetFirmware(firmware);
    unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::Radio().With(dcp_->Rules()));
    dcp_->Attach(*unit_);
    Open(*unit_, devicelink::DeviceType::DcpRadio);
  }
  // A unit holding the system's configuration.
  void Configured() {
    // Giving the unit the compiled image and the record's value CRC makes an examination find
    // nothing that differs.
    dcp_->SetStructure(image_);
    dcp_->SetValueCrc(DcpValueCrcText(*record_));
  }
  // A new DcpUnitConfig is made for each examination or download, built from the model, the unit
  // record and the firmware text.
  DcpUnitConfig Config(const std::string& firmware = "3.21") { return DcpUnitConfig({&load_.model, record_, firmware}, view_); }

  testsupport::FakeClock clock_;
  // scoped_ is declared after clock_, and members are built in declaration order, so the clock
  // exists before it is installed.
  testsupport::ScopedClock scoped_{clock_};
  sysdeftest::Load load_;
  sysdef::UnitRecord* record_ = nullptr;
  std::vector<uint8_t> image_;
  std::shared_ptr<SimDcpUnit> dcp_ = std::make_shared<SimDcpUnit>();
  // Stays null until Start. WhatDiffersDecidesTheResult relies on this to start the unit only
  // once.
  std::unique_ptr<testsupport::SimUnit> unit_;
  RecordingView view_;
};

// ---- the card check and the face ------------------------------------------

TEST_F(DcpUnitTest, CardsOfTheSystemsUnitAreCorrectAndEmptySlotsAreAskedEveryRound) {
  dcp_->SetCard(4, "9990000000000077");  // a model the table does not know
  Start();
  CardCheck check;
  {
    LinkSession link;
    // Passing true asks for the check with display, the case whose empty slots are asked again in
    // every round.
    ASSERT_TRUE(ReadCardEsns(link, true, check));
  }
  // Set because slot 1 holds a 776.
  EXPECT_TRUE(check.platformInSlot1);
  // Slots 3 to 5 never give a known card: asked in each of the four rounds.
  for (const char* command : {"esn 3", "esn 4", "esn 5"}) EXPECT_EQ(unit_->CountCommand(command), 4) << command;
  // Slot 0 answers a known card in the first round, so it is asked only once, while slots 3 to 5
  // are asked four times.
  EXPECT_EQ(unit_->CountCommand("esn 0"), 1);

  // The third argument says whether the unit is outside the system. The fourth decides whether
  // that warning is shown in the caption, as TheCaptionSaysWhatTheUnitIs shows.
  const DcpFaceOpening face = DescribeDcpFace(check, record_, false, true);
  EXPECT_EQ(face.caption, "Check Plug-in cards and Config for:  Logger");
  EXPECT_FALSE(face.tavixRadioGroup);
  EXPECT_TRUE(face.examine);
  EXPECT_TRUE(face.updateShown);
  // Before any examination the update button is shown but not enabled.
  EXPECT_FALSE(face.updateEnabled);
  const auto& rows = face.cards.rows;
  EXPECT_EQ(rows[0].type, "742   Tavix Radio Platform");
  EXPECT_EQ(rows[1].type, "776   Data Collection Platform");
  EXPECT_EQ(rows[1].esn, "7760000000000051");
  EXPECT_EQ(rows[2].type, "826   Dual Relay Output");
  // An empty slot reads "Not present" and has a blank type.
  EXPECT_EQ(rows[3].esn, "Not present");
  EXPECT_EQ(rows[3].type, "");
  EXPECT_EQ(rows[4].type, "") << "an unknown model leaves the type as it was";
  EXPECT_EQ(rows[4].esn, "9990000000000077");
  // Empty slots and the unknown model in slot 4 both count as Correct, so no mismatch is counted.
  for (const auto& row : rows) EXPECT_EQ(row.status, "Correct") << row.esn;
  EXPECT_EQ(face.cards.mismatches, 0);
}

TEST_F(DcpUnitTest, CardStatusAgainstTheSystem) {
  // The system's slot 2 expects an 826 and slot 3 expects nothing, so these two cards give the two
  // mismatches counted below.
  dcp_->SetCard(2, "7580000000000052");  // the system has a 826 there
  dcp_->SetCard(3, "7820000000000053");  // and nothing here
  Start();
  CardCheck check;
  {
    LinkSession link;
    ASSERT_TRUE(ReadCardEsns(link, true, check));
  }
  const CardRows rows = DescribeCardRows(check, record_, false);
  EXPECT_EQ(rows.rows[0].status, "Correct");
  EXPECT_EQ(rows.rows[2].status, "Should be 826");
  EXPECT_EQ(rows.rows[3].status, "Should be blank");
  EXPECT_EQ(rows.mismatches, 2);
  // A unit flagged as outside the system expects no card anywhere.
  const CardRows outside = DescribeCardRows(check, record_, true);
  for (int slot : {0, 1, 2, 3}) EXPECT_EQ(outside.rows[static_cast<std::size_t>(slot)].status, "Should be blank");
  EXPECT_EQ(outside.rows[4].status, "Correct");
  EXPECT_EQ(outside.mismatches, 4);
}

TEST_F(DcpUnitTest, TheCaptionSaysWhatTheUnitIs) {
  // The check is filled in by hand, so this test needs no link.
  CardCheck check;
  check.slots[0] = {"7420000000009999", 0};
  check.slots[1] = {"7760000000000051", DcpCardTypeIndex(776)};
  check.platformInSlot1 = true;
  // Outside the loaded system: the slot-0 ESN, the warning, nothing to do.
  DcpFaceOpening face = DescribeDcpFace(check, nullptr, true, true);
  EXPECT_EQ(face.caption, "Check Plug-in cards and Config for:  7420000000009999  -  NOT PART OF CURRENT SYSTEM!");
  EXPECT_FALSE(face.updateEnabled);
  EXPECT_FALSE(face.examine);
  EXPECT_EQ(DescribeDcpFace(check, nullptr, true, false).caption, "Check Plug-in cards and Config for:  7420000000009999");
  // A radio without the platform card: no configuration to look at.
  check.slots[1] = {"7530000000000051", DcpCardTypeIndex(753)};
  check.platformInSlot1 = false;
  face = DescribeDcpFace(check, record_, false, true);
  EXPECT_EQ(face.caption, "Check Plug-in cards for:  Logger");
  EXPECT_TRUE(face.tavixRadioGroup);
  EXPECT_FALSE(face.updateShown);
  EXPECT_FALSE(face.examine);
  EXPECT_EQ(face.cards.rows[1].status, "Should be 776");
}

TEST_F(DcpUnitTest, TheCheckWithoutDisplayBlanksEmptySlotsAndGivesUpOnAUnitThatRefuses) {
  // The unit refuses the esn command three times before it answers.
  dcp_->BadArgumentsFor(3);
  Start();
  CardCheck check;
  {
    LinkSession link;
    ASSERT_TRUE(ReadCardEsns(link, false, check)) << "three refusals are asked again";
  }
  EXPECT_EQ(check.slots[0].esnText, kLoggerEsn);
  // Without display, an empty slot's ESN text is sixteen spaces.
  EXPECT_EQ(check.slots[5].esnText, std::string(16, ' '));
  // The first run asks esn 0 three times that are refused, then a fourth that is answered.
  EXPECT_EQ(unit_->CountCommand("esn 0"), 4);

  dcp_->BadArgumentsFor(1000);
  LinkSession link;
  EXPECT_FALSE(ReadCardEsns(link, false, check));
  // With 1000 refusals ReadCardEsns gives up after 21 more asks of esn 0. CountCommand counts over
  // the unit's whole life, which is why the earlier 4 are included.
  EXPECT_EQ(unit_->CountCommand("esn 0"), 4 + 21);
}

// ---- the examination ------------------------------------------------------

TEST_F(DcpUnitTest, WordAndByteDumpsGiveOneImage) {
  Configured();
  Start();
  std::vector<std::vector<uint8_t>> read;
  // The same image is read once through word dumps and once through byte dumps, each with a fresh
  // config.
  for (bool bytes : {false, true}) {
    dcp_->SetByteDumps(bytes);
    DcpUnitConfig config = Config();
    LinkSession link;
    EXPECT_EQ(config.ExamineOnOpening(link, 0), kDcpConfigured) << bytes;
    read.push_back(config.MemoryImage());
  }
  EXPECT_EQ(read[0], read[1]);
  // Only the first image_.size() bytes are compared, because MemoryImage can be longer than the
  // compiled image.
  EXPECT_TRUE(std::equal(image_.begin(), image_.end(), read[0].begin()));
  // Only the image's own lines are asked for.
  EXPECT_EQ(dcp_->DumpRequests(), 2 * static_cast<int>((image_.size() + 7) / 8));
  EXPECT_EQ(view_.notices, (std::vector<std::string>{"Unit is properly configured.", "Unit is properly configured."}));
  // A unit that is configured never touches the update button.
  EXPECT_EQ(view_.updateEnabled, -1);
}

TEST_F(DcpUnitTest, WhatDiffersDecidesTheResult) {
  struct Case {
    const char* name;
    int result;
  };
  // Each case changes one thing in what the unit holds and expects its own result.
  for (const Case c : {Case{"values", kDcpValuesDiffer}, Case{"structure", kDcpStructureDiffers},
                       Case{"length", kDcpLengthDiffers}, Case{"cards", kDcpConfigured}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> held = image_;
    std::string crc = DcpValueCrcText(*record_);
    const std::string name = c.name;
    // Another four-character CRC is used, 4321 when the real one happens to be 1234, so the value
    // CRC always differs.
    if (name == "values") crc = crc == "1234" ? "4321" : "1234";
    if (name == "structure") held.back() ^= 0x40;
    if (name == "length") {
      held.push_back(0);
      // A zero byte is appended and bytes 2 and 3 are rewritten, low byte first, with the new size
      // less 6. A 100-byte image, for example, gives 94 and 0.
      held[2] = static_cast<uint8_t>((held.size() - 6) & 0xFF);
      held[3] = static_cast<uint8_t>((held.size() - 6) >> 8);
    }
    dcp_->SetStructure(held);
    dcp_->SetValueCrc(crc);
    // The unit is started on the first case only. Later cases change what the running simulated
    // unit holds.
    if (!unit_) Start();
    view_ = RecordingView{};
    DcpUnitConfig config = Config();
    LinkSession link;
    // A second argument of 2 keeps the result kDcpConfigured but turns the notice into the cards
    // warning.
    EXPECT_EQ(config.ExamineOnOpening(link, name == "cards" ? 2 : 0), c.result);
    ASSERT_EQ(view_.notices.size(), 1u);
    if (c.result == kDcpConfigured) {
      EXPECT_EQ(view_.notices[0], "Unit is properly configured\n\nBUT plug-in cards are not correct.");
    } else {
      EXPECT_EQ(view_.notices[0], "WARNING !\n\nConfig needs to be updated");
      EXPECT_EQ(view_.styles[0], platform::kMbIconWarning);
      EXPECT_EQ(view_.updateEnabled, 1);
    }
  }
}

TEST_F(DcpUnitTest, GarbledDumpLinesAreAskedAgain) {
  // The queued garbled lines are answered ahead of the real dumps.
  Configured();
  // Five and seven values, a byte above 0xFF, a word above 0xFFFF, three
  // values, another address: none of them is read into the image.
  dcp_->QueueDumpLines({"MEM 2200: 0101 0000 0000 0000 0000", "MEM 2200: 01 01 00 00 00 00 00",
                        "MEM 2200: 01 01 00 00 00 00 100 00", "MEM 2200: 10101 0000 0000 0000",
                        "MEM 2200: 0101 0000 0000", "MEM 2208: 0101 0000 0000 0000"});
  Start();
  DcpUnitConfig config = Config();
  LinkSession link;
  EXPECT_EQ(config.ExamineUnit(link), kDcpConfigured);
  EXPECT_TRUE(std::equal(image_.begin(), image_.end(), config.MemoryImage().begin()));
  // Each of the six garbled lines costs one extra dump request on top of one request per 8-byte
  // line.
  EXPECT_EQ(dcp_->DumpRequests(), static_cast<int>((image_.size() + 7) / 8) + 6);
}

TEST_F(DcpUnitTest, AFirstByteOfZeroIsResetAndAnUnusableOneEndsAfterThreeRounds) {
  Configured();
  // The first byte reads 0 until the unit has been reset twice.
  dcp_->SetFirstByte(0, 2);  // two resets bring the structure back
  Start();
  {
    DcpUnitConfig config = Config();
    LinkSession link;
    EXPECT_EQ(config.ExamineUnit(link), kDcpConfigured);
  }
  // One examination round of two resets brings the byte back, and two more resets come before the
  // CRC is read.
  EXPECT_EQ(dcp_->Resets(), 2 + 2) << "one round of two resets, then the two before the CRC";
  EXPECT_EQ(view_.lost, 0);

  // A first byte that never recovers ends the examination as connection lost after three rounds. A
  // stuck 0 costs two resets per round, and a stuck 0x07 costs one erase per round.
  for (uint8_t stuck : {uint8_t{0}, uint8_t{0x07}}) {
    SCOPED_TRACE(stuck);
    view_ = RecordingView{};
    const int resets = dcp_->Resets(), erases = dcp_->Erases();
    dcp_->SetFirstByte(stuck, -1);
    DcpUnitConfig config = Config();
    LinkSession link;
    EXPECT_EQ(config.ExamineOnOpening(link, 0), kDcpConnectionLost);
    EXPECT_EQ(view_.notices, std::vector<std::string>{"Connection lost"});
    // LinkLost is called exactly once, even after three rounds.
    EXPECT_EQ(view_.lost, 1);
    if (stuck == 0) EXPECT_EQ(dcp_->Resets() - resets, 3 * 2);
    else EXPECT_EQ(dcp_->Erases() - erases, 3);
  }
}

TEST_F(DcpUnitTest, ASilentUnitIsLost) {
  Configured();
  Start();
  unit_->SetSilent(true);
  clock_.SetRealPollSlice(2);  // nothing answers: every poll may count as silent at once
  DcpUnitConfig config = Config();
  LinkSession link;
  EXPECT_EQ(config.ExamineOnOpening(link, 0), kDcpConnectionLost);
  EXPECT_EQ(view_.notices, std::vector<std::string>{"Connection lost"});
}

// ---- the download -----------------------------------------------------------

TEST_F(DcpUnitTest, ChangedValuesAreDownloadedAlone) {
  Configured();
  // Only the value CRC differs, so the download sends values alone: no erase and no structure
  // block.
  dcp_->SetValueCrc("0000");
  Start();
  DcpUnitConfig config = Config();
  LinkSession link;
  ASSERT_EQ(config.ExamineOnOpening(link, 0), kDcpValuesDiffer);
  EXPECT_EQ(config.UpdateCfg(link), DcpDownloadOutcome::Programmed);
  EXPECT_EQ(dcp_->Erases(), 0);
  EXPECT_EQ(dcp_->StructureBlocks(), 0);
  EXPECT_EQ(dcp_->ValueBlocks(), 1);
  EXPECT_EQ(dcp_->ValueCrc(), DcpValueCrcText(*record_));
  EXPECT_TRUE(view_.progLog.empty()) << "only a structure write is logged";
  // The value block: its packed form, padded to the unit's fixed length.
  std::vector<uint8_t> packed;
  ASSERT_GT(sysdef::PackUnitValues({record_->valueMask.data(), record_->valueMaskLength},
                                   {record_->valueImage.data(), record_->valueImageSize}, packed),
            0u);
  const std::vector<uint8_t> block = dcp_->LastValueBlock();
  ASSERT_GE(block.size(), packed.size());
  EXPECT_TRUE(std::equal(packed.begin(), packed.end(), block.begin()));
  // The block is at least valueMaskLength * 8 + 6 bytes long; a mask length of 4 gives 38. A
  // longer packed form sets the length itself.
  EXPECT_EQ(block.size(), std::max<std::size_t>(packed.size(), record_->valueMaskLength * 8u + 6u));
  EXPECT_EQ(view_.notices.back(), "Unit programmed properly.");
  // After the download the update button is disabled.
  EXPECT_EQ(view_.updateEnabled, 0);
}

TEST_F(DcpUnitTest, EachFirmwareWaitsForItsOwnReadyAndFrom321SendsTheCheck) {
  struct Case {
    const char* firmware;
    std::size_t request;
  };
  // Firmware 3.15 and 3.16 send a two-byte build request. "v3.21" sends 23 bytes, which adds the
  // check.
  for (const Case c : {Case{"3.15", 2}, Case{"3.16", 2}, Case{"v3.21", 23}}) {
    SCOPED_TRACE(c.firmware);
    std::vector<uint8_t> old = image_;
    // Flipping bits in the last byte makes the structure differ, so the download erases and
    // rebuilds the whole structure.
    old.back() ^= 0x11;
    dcp_ = std::make_shared<SimDcpUnit>();
    dcp_->SetStructure(old);
    dcp_->SetCard(0, kLoggerEsn);
    // The port is closed so that Start can open it again for the new simulated unit.
    devicelink::CommsClosePort();
    Start(c.firmware);
    view_ = RecordingView{};
    DcpUnitConfig config = Config(c.firmware);
    LinkSession link;
    ASSERT_EQ(config.ExamineUnit(link), kDcpStructureDiffers);
    EXPECT_EQ(config.UpdateCfg(link), DcpDownloadOutcome::Programmed) << view_.traces;
    EXPECT_EQ(dcp_->Erases(), 1);
    EXPECT_EQ(dcp_->Builds(), 1);
    const std::vector<uint8_t> held = dcp_->Structure();
    EXPECT_TRUE(std::equal(image_.begin(), image_.end(), held.begin()));
    // The written structure is the image, followed by 0xFF where the image ends.
    EXPECT_EQ(held[image_.size()], 0xFF);
    const std::vector<uint8_t> block = sysdef::BuildMaskBlock(image_);
    // The unit receives the mask block without its first byte.
    EXPECT_EQ(dcp_->LastStructureBlock(), std::vector<uint8_t>(block.begin() + 1, block.end()));
    const std::vector<uint8_t> request = dcp_->LastBuildRequest();
    ASSERT_EQ(request.size(), c.request);
    EXPECT_EQ(request[0], 0x36);
    EXPECT_EQ(request[1], 0x90);
    if (c.request == 23) {
      uint8_t check[20];
      ASSERT_EQ(sysdef::ComputeDigest(check, image_, 10, false), 20u);
      // The byte after 0x36 0x90 equals the 10 passed to ComputeDigest, and the 20 digest bytes
      // follow it.
      EXPECT_EQ(request[2], 0x0A);
      EXPECT_TRUE(std::equal(std::begin(check), std::end(check), request.begin() + 3));
    }
    // A structure write logs "Write RTU" followed by the unit's ESN.
    EXPECT_EQ(view_.progLog, std::vector<std::string>{std::string("Write RTU ") + record_->esnText});
    EXPECT_EQ(view_.notices.back(), "Unit programmed properly.");
  }
}

TEST_F(DcpUnitTest, ABlankUnitIsDownloadedOnceAlsoWhenItStaysBlank) {
  // The unit is never Configured, so it holds no structure and counts as blank.
  Start();
  {
    DcpUnitConfig config = Config();
    LinkSession link;
    // Opening on a blank unit downloads at once, and the config counts that one download.
    EXPECT_EQ(config.ExamineOnOpening(link, 0), kDcpBlankDownloaded);
    EXPECT_EQ(config.DownloadsRun(), 1);
  }
  EXPECT_EQ(dcp_->Erases(), 0) << "a blank unit is not erased";
  EXPECT_EQ(dcp_->StructureBlocks(), 1);
  EXPECT_EQ(view_.notices, std::vector<std::string>{"Unit programmed properly."});

  // Builds that never take: the check after the download finds the unit
  // blank again and starts no second download.
  dcp_->SetStructure({});
  // Builds now never take effect, so the check after the download still finds the unit blank.
  dcp_->SetBuildsTake(false);
  view_ = RecordingView{};
  DcpUnitConfig config = Config();
  LinkSession link;
  EXPECT_EQ(config.ExamineUnit(link), kDcpBlankDownloaded);
  // Still one download, not a loop: the second structure block and build come from this new
  // config's single download.
  EXPECT_EQ(config.DownloadsRun(), 1);
  EXPECT_EQ(dcp_->StructureBlocks(), 2);
  EXPECT_EQ(dcp_->Builds(), 2);
  EXPECT_EQ(view_.notices, std::vector<std::string>{"WARNING !\n\nUpdate failed.  Please try again."});
  EXPECT_EQ(view_.updateEnabled, 1);
}

TEST_F(DcpUnitTest, AStructureTheUnitDoesNotBuildIsReportedAsFailed) {
  // A build request without the check a 3.21 unit wants is never answered.
  std::vector<uint8_t> old = image_;
  old.back() ^= 0x11;
  dcp_->SetStructure(old);
  Start("3.21");
  // A short real poll slice keeps the wait for the unanswered request quick.
  clock_.SetRealPollSlice(5);
  {
    // The unit runs 3.21 but the config is told 3.20, so the build request goes out without the
    // check.
    DcpUnitConfig config = Config("3.20");
    LinkSession link;
    ASSERT_EQ(config.ExamineUnit(link), kDcpStructureDiffers);
    EXPECT_EQ(config.UpdateCfg(link), DcpDownloadOutcome::Failed);
  }
  EXPECT_EQ(dcp_->Builds(), 0);
  EXPECT_EQ(dcp_->ValueBlocks(), 0);
  EXPECT_EQ(view_.notices, std::vector<std::string>{"Error!  Unit not programmed properly."});
  EXPECT_NE(view_.traces.find("UiReady2 failed "), std::string::npos) << view_.traces;
}

TEST_F(DcpUnitTest, ValuesTheUnitNeverAcknowledgesAreReportedAsFailed) {
  dcp_->SetStructure(image_);
  dcp_->SetValueCrc("0000");
  Start();
  DcpUnitConfig config = Config();
  LinkSession link;
  ASSERT_EQ(config.ExamineUnit(link), kDcpValuesDiffer);
  // Silencing the unit after the examination leaves the value download without any
  // acknowledgement.
  unit_->SetSilent(true);
  clock_.SetRealPollSlice(2);  // nothing answers from here on
  EXPECT_EQ(config.UpdateCfg(link), DcpDownloadOutcome::Failed);
  EXPECT_EQ(view_.notices, std::vector<std::string>{"Error!  Unit not programmed properly."});
}

TEST_F(DcpUnitTest, ADownloadNeedsASystemFolder) {
  const char* const texts[] = {"Error: Can't find any tavix systems to write", "Error: You must specify an tavix system to write",
                               "Error: Can't find specified tavix system to write",
                               "Error: Can't find specified version of tavix system to write"};
  Start();
  // Every located state from 0 to 3 stops the download with NoSystem and shows the matching text
  // from texts.
  for (int state = 0; state < 4; ++state) {
    load_.model.locatedResult = state;
    view_ = RecordingView{};
    DcpUnitConfig config = Config();
    LinkSession link;
    EXPECT_EQ(config.UpdateCfg(link), DcpDownloadOutcome::NoSystem);
    EXPECT_EQ(view_.notices, std::vector<std::string>{texts[state]});
  }
  // The port was opened, but no command ever reached the unit.
  EXPECT_EQ(unit_->Commands().size(), 0u);
}

// ---- the unit's lines -----------------------------------------------------

TEST(DcpUnitLines, DumpAndCrcLines) {
  using Bytes = std::array<uint8_t, kDcpDumpBytes>;
  // 8712 is 0x2208, the address in the line. Each four-digit word gives its high byte first, and
  // the "> " prompt ahead of the line is accepted.
  EXPECT_EQ(ParseDumpLine("> mem 2208: 0102 0A0B ff00 0001", 8712), (Bytes{1, 2, 10, 11, 0xFF, 0, 0, 1}));
  // Eight byte values are accepted with trailing text after them.
  EXPECT_EQ(ParseDumpLine("MEM 2208: 01 02 0A 0B FF 00 00 01 junk", 8712), (Bytes{1, 2, 10, 11, 0xFF, 0, 0, 1}));
  // These lines are rejected: too few bytes, too few words, another address, a word with too many
  // digits, and no values at all.
  for (const char* bad : {"MEM 2208: 01 02 0A 0B FF", "MEM 2208: 0102 0A0B", "MEM 2200: 0102 0A0B ff00 0001",
                          "MEM 2208: 0102 0A0B ff00 123456789", "MEM 2208:"})
    EXPECT_FALSE(ParseDumpLine(bad, 8712)) << bad;
  // The CRC comes back in upper case and padded to four hex digits, so "2B" gives "002B". A line
  // without the bracketed part, or without "Crc=", gives nothing.
  EXPECT_EQ(ParseCrcLine("Crc=1a2b(7)"), "1A2B");
  EXPECT_EQ(ParseCrcLine("Crc=2B(0)"), "002B");
  EXPECT_EQ(ParseCrcLine("> Crc=0C1D(2)"), "0C1D");
  EXPECT_FALSE(ParseCrcLine("Crc=1A2B"));
  EXPECT_FALSE(ParseCrcLine("(Crc"));
}

}  // namespace
}  // namespace capture
