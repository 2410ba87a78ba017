// The load of a system's version folder made from the parser fixtures: what
// a sound load leaves, how file errors, missing files and foreign files are
// reported, the export stamps, and which questions are asked when.
#include "tests/sysdef/sysdef_fixture.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/state/automation.h"
#include "sysdef/loader/export_stamp.h"
#include "sysdef/state/files_version_state.h"
#include "sysdef/loader/host_system_lookup.h"
#include "sysdef/writer/file_head.h"
#include "tests/support/scripted_message_boxes.h"

namespace sysdeftest {
namespace {

using sysdef::SystemCompiler;

// Version name of the folder the fixture builds; Load() uses it by default, and it reappears
// inside kRegenerateQuestion and in the lookup record checked at the end of the regenerate test.
constexpr const char* kVersion = "20240101_120000";
// Full text of the question stored in loadQuestion and shown in the message box when a load hits
// errors; the system name and version are built into it.
constexpr const char* kRegenerateQuestion =
    "System files missing or errors encountered while loading system:\n\n Riverside (20240101_120000)\n\n"
    "Regenerate system files now?";

// Stands in for the database lookup: it records each system and version it is asked about and
// returns whatever answer the test has set.
class LookupStub final : public sysdef::HostSystemLookup {
public:
  uint32_t FindHostSystemInDatabase(const std::string& name, const std::string& version, const std::string&,
                                    const std::string&) override {
    // Records name and version joined by one space, so tests can check that a lookup happened (as
    // in "Riverside 20240101_120000") or that none did (an empty list).
    asked.push_back(name + " " + version);
    return answer;
  }
  uint32_t answer = 0;
  std::vector<std::string> asked;
};

// Each test gets a new temporary program folder holding one version folder, with the stub
// installed as the host system lookup.
class LoaderTest : public ::testing::Test {
protected:
  // Members are built in declaration order, so program_ exists before home_ and folder_ read its
  // path; the lookup, the automation sequence and the quiet flag are process-wide, so they are
  // reset before each test.
  LoaderTest() : home_(program_.Path()), folder_(MakeVersionFolder(program_.Path(), "Riverside", kVersion)) {
    sysdef::SetHostSystemLookup(&lookup_);
    sysdef::EndAutomationSequence();
    sysdef::QuietModelLoad() = false;
  }
  // Restores the same process-wide state so a test that fails halfway cannot leave a lookup
  // pointer, a running sequence or the quiet flag to the next test.
  ~LoaderTest() override {
    sysdef::SetHostSystemLookup(nullptr);
    sysdef::EndAutomationSequence();
    sysdef::QuietModelLoad() = false;
  }

  // Writes into the version folder; a failed write is reported with the file's name but does not
  // stop the test.
  void Write(const std::string& name, const std::string& text) {
    EXPECT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder_, name), text)) << name;
  }
  // Host, template, base and both pumps as the generator writes them.
  void WriteSystem() {
    // Also used to rewrite every file after an earlier step deleted or changed one.
    for (const char* name : {"Host.tavix", "nonDCP.tavix", "Base.tavix", "Pump North.tavix", "Pump West.tavix"})
      Write(name, Fixture(name));
  }
  // LoadSystem reads the system name and version from the model, so both are set just before the
  // call; a version with no folder makes the load find no files.
  int Load(const std::string& version = kVersion, const sysdef::CaptureLink& link = {}) {
    model_.systemName = "Riverside";
    model_.systemVersion = version;
    return model_.LoadSystem(link);
  }
  // The loader writes this report only when errors occur, so an empty read means no report was
  // written.
  std::string Report() { return testsupport::ReadFileText(platform::JoinPath(folder_, "TavixSystemReport.txt")); }
  // Returns nullptr when no unit has the name, which lets tests check that a broken unit was left
  // out.
  const sysdef::UnitRecord* Unit(const std::string& name) const {
    for (const auto& u : model_.units)
      if (u.name == name) return &u;
    return nullptr;
  }

  testsupport::TempFolder program_;
  ProgramFolderScope home_;
  std::string folder_;
  LookupStub lookup_;
  SystemCompiler model_;
};

// Besides the five system files, the folder holds an archive, a text file and a folder whose name
// ends in .tavix; the load must ignore the last two and pick up the archive.
TEST_F(LoaderTest, ASoundSystemLoadsWithItsTreeCaptureAndArchive) {
  WriteSystem();
  const std::vector<uint8_t> archive = {'T', 'V', 'Z', 0, 1, 2, 3, 0xFF};
  Write("Riverside_20240101_120000.TVZ", std::string(archive.begin(), archive.end()));
  Write("notes.txt", "not a system file");
  EXPECT_TRUE(platform::CreateFolder(platform::JoinPath(folder_, "Old.tavix")));
  // This answer would allow a question, but matching stamps mean none is asked, so the stub is
  // never called.
  lookup_.answer = sysdef::kSameSystemAndVersion;
  testsupport::ScriptedMessageBoxes boxes;  // the stamps are ours: nothing to ask

  sysdef::CaptureLink link;
  link.hostVersion = "v3.10";
  ASSERT_EQ(Load(kVersion, link), sysdef::kLoaded) << model_.loadErrors;
  EXPECT_EQ(model_.loadErrors, "");
  EXPECT_EQ(model_.fileStateBits, 0);
  EXPECT_EQ(model_.reloadFlag, 0);
  EXPECT_TRUE(lookup_.asked.empty()) << "no question, so no lookup";

  // Records: the host, the template and three units, each with its key.
  EXPECT_EQ(model_.hostRecordCount, 1);
  // The base's key is 49664 + 1, so each unit key appears to be 49664 plus a per-unit number.
  EXPECT_EQ(model_.host.unitKey, 50898) << "49664 + 1234";
  EXPECT_EQ(model_.templateLoaded, 1);
  EXPECT_EQ(model_.templateRecord.esnText, "non-DCP template");
  ASSERT_EQ(model_.units.size(), 3u);
  EXPECT_EQ(model_.units[0].name, "Base");
  EXPECT_EQ(model_.units[0].unitKey, 49665);
  EXPECT_EQ(Unit("Pump North")->unitKey, 52009) << "49664 + 2345";
  EXPECT_EQ(model_.otherUnitCount, 2);
  // The base declared network 2; the pumps joined it.
  EXPECT_EQ(model_.units[0].networkId, 1);
  EXPECT_EQ(model_.networks[2].frequency, 433920000u);
  EXPECT_EQ(Unit("Pump North")->networkId, 2);
  EXPECT_EQ(Unit("Pump West")->networkId, 2);
  EXPECT_EQ(model_.networks[2].unitCount, 2);
  EXPECT_EQ(model_.host.networkId, 2);
  // The host's aliases are the range bases.
  EXPECT_EQ(model_.mapping.ranges[0].base, 1);
  EXPECT_EQ(model_.mapping.ranges[1].base, 10001);
  EXPECT_EQ(model_.mapping.ranges[4].base, 40001);
  // Range 6 keeps base 0 because the host gives no alias for it.
  EXPECT_EQ(model_.mapping.ranges[6].base, 0);
  EXPECT_EQ(model_.loadExportStamp, "Corvane Version v3.26.52");
  EXPECT_EQ(sysdef::FilesVersionState(), sysdef::kFilesThisVersion);

  // One network: the tree is made but holds nothing.
  ASSERT_NE(model_.systemTree, nullptr);
  EXPECT_EQ(model_.systemTree->NetworkCount(), 0);
  // The capture for the host the load was told of, with the archive.
  EXPECT_FALSE(model_.capturePackets.empty());
  EXPECT_EQ(model_.captureHostVersion, "v3.10");
  EXPECT_EQ(model_.archive.fileName, "Riverside_20240101_120000.TVZ");
  // The archive is compared byte for byte, so the NUL and 0xFF bytes must survive the load
  // unchanged.
  EXPECT_EQ(std::vector<uint8_t>(model_.archive.Bytes().begin(), model_.archive.Bytes().end()), archive);
  EXPECT_EQ(Report(), "") << "no report without errors";
}

TEST_F(LoaderTest, WithoutANetworkTheDefaultOneTakesEveryUnit) {
  WriteSystem();
  Write("Base.tavix", WithoutLines(Fixture("Base.tavix"), 7, 7));  // no NETDEF
  ASSERT_EQ(Load(), sysdef::kLoaded) << model_.loadErrors;
  EXPECT_EQ(model_.networks[2].frequency, 500000000u);
  EXPECT_EQ(model_.networks[2].baseEsn, model_.units[0].esn) << "the base's ESN";
  EXPECT_EQ(model_.networks[2].unitCount, 2);
  // Only the pumps join the default network; the base stays on network 1, which is why unitCount
  // is 2 and not 3.
  for (const auto& u : model_.units) EXPECT_EQ(u.networkId, u.name == "Base" ? 1 : 2) << u.name;
}

// A unit file's UNIDEF line gives the unit's hibernation options by the
// catalogue's "UnitOption" keywords; DOUBLE_UP is not one of them, and a
// unit without the line has none.
TEST_F(LoaderTest, UnidefGivesTheUnitsHibernationOptions) {
  WriteSystem();
  // After the SYSDEF line (line 6).
  Write("Pump North.tavix", WithLinesAfter(Fixture("Pump North.tavix"), 6, {"UNIDEF( HIBERNATE | NO_LONG_HAIL )"}));
  Write("Pump West.tavix", WithLinesAfter(Fixture("Pump West.tavix"), 6, {"UNIDEF( DOUBLE_UP | NO_LONG_HAIL )"}));
  ASSERT_EQ(Load(), sysdef::kLoaded) << model_.loadErrors;
  EXPECT_EQ(model_.loadErrors, "");
  // HIBERNATE | NO_LONG_HAIL gives 3, and NO_LONG_HAIL alone gives 2, so HIBERNATE adds 1 and
  // DOUBLE_UP adds nothing.
  EXPECT_EQ(Unit("Pump North")->hibernationOptions, 3);
  EXPECT_EQ(Unit("Pump West")->hibernationOptions, 2);
  EXPECT_EQ(Unit("Base")->hibernationOptions, 0);
  EXPECT_EQ(Unit("Pump West")->networkId, 2) << "the rest of the file still read";
}

TEST_F(LoaderTest, ABrokenUnitIsReportedWhileTheOthersLoad) {
  WriteSystem();
  Write("Pump West.tavix", WithLine(Fixture("Pump West.tavix"), 7, "CARDEF( CARD_999 )"));
  // A unit, whatever its name begins with.
  Write("Hostel pump.tavix", JoinLines({"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )", "CRDESN( 7420000000000077 )",
                                        "CARDEC( CARD_753, v2 )"}));
  // The explicit length keeps the bytes after the leading NUL, where construction from a plain C
  // string would stop.
  Write("Junk.tavix", std::string("\x00\xFF\x01garbage\r\nCARDEC(\r\n", 20));
  // A quiet load shows no message box but still completes the model, and the load clears the flag
  // again.
  sysdef::QuietModelLoad() = true;
  testsupport::ScriptedMessageBoxes boxes;

  EXPECT_EQ(Load(), sysdef::kLoadingOrFailed);
  EXPECT_FALSE(sysdef::QuietModelLoad());
  EXPECT_EQ(model_.loadErrors, "Errors found !\n\nError 10 line 2 of Junk.tavix\nError 33 line 7 of Pump West.tavix\n");
  EXPECT_EQ(Report(), "\r\n" + model_.loadErrors + "\r\n");
  // With errors the test expects state bits 4, and the regenerate question is recorded even though
  // nothing is shown.
  EXPECT_EQ(model_.fileStateBits, 4);
  EXPECT_EQ(model_.loadQuestion, kRegenerateQuestion);
  ASSERT_NE(Unit("Pump North"), nullptr);
  // The file name begins with "Host" yet the file is read as a unit, so the host file must be
  // recognised by more than that prefix.
  ASSERT_NE(Unit("Hostel pump"), nullptr);
  EXPECT_EQ(Unit("Pump West"), nullptr);
  EXPECT_EQ(model_.units.size(), 3u);
  // Loading quietly, the model is completed all the same.
  EXPECT_FALSE(model_.capturePackets.empty());
}

TEST_F(LoaderTest, ErrorsAskToRegenerateWhenTheDatabaseHoldsTheSystem) {
  WriteSystem();
  Write("Pump West.tavix", WithLine(Fixture("Pump West.tavix"), 7, "CARDEF( CARD_999 )"));
  struct Case {
    uint32_t answer;
    bool asked;
    int reply;
  };
  // The stub's answer decides the question: 0x60 asks nothing, while 0x70 asks and takes either
  // reply.
  for (const Case c : {Case{0x60, false, 0}, Case{0x70, true, platform::kIdNo}, Case{0x70, true, platform::kIdYes}}) {
    // A new model per case, so capture packets and the tree from one case cannot carry into the
    // next.
    SystemCompiler model;
    lookup_.answer = c.answer;
    testsupport::ScriptedMessageBoxes boxes;
    if (c.asked) boxes.Expect("Regenerate system files now?", c.reply);
    model.systemName = "Riverside";
    model.systemVersion = kVersion;
    EXPECT_EQ(model.LoadSystem({}), sysdef::kLoadingOrFailed);
    // A faulty load is not completed unless it loads quietly.
    EXPECT_TRUE(model.capturePackets.empty());
    EXPECT_EQ(model.systemTree, nullptr);
    const bool regenerate = c.reply == platform::kIdYes;
    // Only a Yes starts an automation sequence, which is ended at the bottom of the loop so the
    // next case starts with none.
    EXPECT_EQ(sysdef::Automation().mode, regenerate ? sysdef::kAutoUpdateFiles : sysdef::kAutoNone);
    if (c.asked) {
      ASSERT_EQ(boxes.Shown().size(), 1u);
      EXPECT_EQ(boxes.Shown()[0].text, kRegenerateQuestion);
      EXPECT_EQ(boxes.Shown()[0].style, platform::kMbYesNo | platform::kMbIconQuestion);
    }
    sysdef::EndAutomationSequence();
  }
  // The stub's list is kept across all three cases, so only its last entry is checked.
  EXPECT_EQ(lookup_.asked.back(), "Riverside 20240101_120000");
}

TEST_F(LoaderTest, AMissingHostOrBaseEndsTheLoad) {
  // WriteSystem runs on each pass because the previous pass deleted one file.
  for (const char* missing : {"Base.tavix", "Host.tavix"}) {
    WriteSystem();
    EXPECT_TRUE(platform::DeleteFileQuiet(platform::JoinPath(folder_, missing)));
    SystemCompiler model;
    model.systemName = "Riverside";
    model.systemVersion = kVersion;
    // Set again on each pass because the load clears it.
    sysdef::QuietModelLoad() = true;
    EXPECT_EQ(model.LoadSystem({}), sysdef::kLoadingOrFailed) << missing;
    EXPECT_EQ(model.loadErrors, std::string("Errors found !\n\nCannot find ") + missing +
                                    " file!\n\nCould not load all files required for the system!   ");
    // The load stops at the first missing required file, before any unit file is read.
    EXPECT_TRUE(model.units.empty()) << "no unit file is read after a missing kind";
  }
}

TEST_F(LoaderTest, ExportStampsDecideTheUpgradeQuestion) {
  // Stamps removed from every file: nothing says which program wrote them.
  auto unstamped = [](const std::string& name) { return WithoutLines(Fixture(name), 5, 5); };
  for (const char* name : {"Host.tavix", "nonDCP.tavix", "Base.tavix", "Pump North.tavix", "Pump West.tavix"})
    Write(name, unstamped(name));
  struct Case {
    uint32_t answer;
    int reply;  // 0: not asked
  };
  // 0x30 asks nothing; with 0x70 the upgrade question is shown. Yes hands the files to
  // regeneration, so the model gets no capture packets.
  for (const Case c : {Case{0x30, 0}, Case{0x70, platform::kIdNo}, Case{0x70, platform::kIdYes}}) {
    SystemCompiler model;
    lookup_.answer = c.answer;
    testsupport::ScriptedMessageBoxes boxes;
    if (c.reply) boxes.Expect("Tavix system files should be upgraded.\n\nUpgrade files now?", c.reply);
    model.systemName = "Riverside";
    model.systemVersion = kVersion;
    EXPECT_EQ(model.LoadSystem({}), sysdef::kLoaded);
    // Files with no stamp give state bits 2, not the error bit 4, and the load still counts as
    // loaded.
    EXPECT_EQ(model.fileStateBits, 2);
    EXPECT_EQ(sysdef::ExportStampStateNow(), sysdef::kNoStampSeen);
    EXPECT_EQ(model.loadExportStamp, "");
    EXPECT_EQ(sysdef::FilesVersionState(), sysdef::kFilesVersionNone);
    // Yes hands the files to regeneration and leaves the model as it is.
    const bool regenerate = c.reply == platform::kIdYes;
    EXPECT_EQ(model.capturePackets.empty(), regenerate);
    EXPECT_EQ(sysdef::Automation().mode, regenerate ? sysdef::kAutoUpdateFiles : sysdef::kAutoNone);
    sysdef::EndAutomationSequence();
  }

  // Two different stamps: state 4, even though one is ours.
  WriteSystem();
  Write("Pump West.tavix", WithLine(Fixture("Pump West.tavix"), 5, "// Exported: Corvane Version v3.20.1"));
  // Answer 0 shows no box, yet the upgrade question is still stored in loadQuestion.
  lookup_.answer = 0;
  testsupport::ScriptedMessageBoxes boxes;
  EXPECT_EQ(Load(), sysdef::kLoaded);
  EXPECT_EQ(sysdef::ExportStampStateNow(), sysdef::kStampsDisagree);
  EXPECT_EQ(sysdef::FilesVersionState(), sysdef::kFilesMixedVersions);
  EXPECT_EQ(model_.fileStateBits, 2);
  EXPECT_EQ(model_.loadQuestion, "Tavix system files should be upgraded.\n\nUpgrade files now?");
  // When the stamps differ, the model keeps the first stamp it read.
  EXPECT_EQ(model_.loadExportStamp, "Corvane Version v3.26.52") << "the first stamp";
}

// A build with a tag writes its files' stamps with the tag, and must take
// them for its own on the next load: no upgrade question, the stamp state
// "ours", and the host capture's program text its own as well.
TEST_F(LoaderTest, ATaggedBuildTakesTheFilesItWroteForItsOwn) {
  // Restores the empty tag on scope exit, because the tag is process-wide and would change the
  // stamps of every later test.
  struct TagScope {
    explicit TagScope(const char* tag) { sysdef::SetExportBuildTag(tag); }
    ~TagScope() { sysdef::SetExportBuildTag(""); }
  } tag("beta 2");
  // The stamp is made by the same code that writes files, so the test and the exporter cannot
  // drift apart.
  const std::string written = sysdef::ExportStampLine().str();
  ASSERT_EQ(written, "// Exported: Corvane Version v3.26.52(beta 2)");
  for (const char* name : {"Host.tavix", "nonDCP.tavix", "Base.tavix", "Pump North.tavix", "Pump West.tavix"})
    Write(name, WithLine(Fixture(name), 5, written));
  lookup_.answer = 0x70;  // the question would be asked
  testsupport::ScriptedMessageBoxes boxes;
  EXPECT_EQ(Load(), sysdef::kLoaded);
  EXPECT_EQ(sysdef::ExportStampStateNow(), sysdef::kStampIsOurs);
  EXPECT_EQ(sysdef::FilesVersionState(), sysdef::kFilesThisVersion);
  EXPECT_EQ(model_.fileStateBits, 0);
  EXPECT_EQ(model_.loadQuestion, "");
  EXPECT_EQ(model_.loadExportStamp, "Corvane Version v3.26.52(beta 2)");
  const std::vector<uint8_t> block = model_.BuildSystemBlock();
  const std::string blockText(block.begin(), block.end());
  // The program text in the system block ends in a NUL, so the search includes it to match the
  // whole field.
  EXPECT_NE(blockText.find(std::string("Program:Corvane Version v3.26.52(beta 2)") + '\0'), std::string::npos);
  // The untagged release's files are another program's to this build.
  EXPECT_EQ(sysdef::CheckExportStamp("Corvane Version v3.26.52", false), sysdef::kStampDiffers);
}

// A plain test with no folder, since the stamp check only uses its process-wide state.
TEST(ExportStamps, CheckComparesWithTheProgramAndTheFirstStamp) {
  // A null stamp returns 0 and clears the remembered state; the last two checks show the same
  // reset.
  EXPECT_EQ(sysdef::CheckExportStamp(nullptr, false), 0);
  // A stamp made only of a line break counts as empty when the check is asked to remember it.
  EXPECT_EQ(sysdef::CheckExportStamp("\r\n", true), sysdef::kEmptyStamp);
  EXPECT_EQ(sysdef::ExportStampStateNow(), sysdef::kNoStampSeen);
  // Trailing CR LF is ignored when comparing with the program's own stamp.
  EXPECT_EQ(sysdef::CheckExportStamp("Corvane Version v3.26.52\r\n", false), sysdef::kStampIsOurs);
  EXPECT_EQ(sysdef::CheckExportStamp("Corvane Version v3.20.1", false), sysdef::kStampDiffers);
  EXPECT_EQ(sysdef::RememberedExportStamp(), "") << "only remembered stamps count";
  EXPECT_EQ(sysdef::CheckExportStamp("Corvane Version v3.20.1", true), sysdef::kStampDiffers);
  EXPECT_EQ(sysdef::CheckExportStamp("Corvane Version v3.20.1", true), sysdef::kStampDiffers);
  // This stamp matches the program, but it differs from the remembered v3.20.1, so the result is
  // disagreement rather than ours.
  EXPECT_EQ(sysdef::CheckExportStamp("Corvane Version v3.26.52", true), sysdef::kStampsDisagree);
  EXPECT_EQ(sysdef::RememberedExportStamp(), "Corvane Version v3.20.1");
  EXPECT_EQ(sysdef::CheckExportStamp(nullptr, false), 0);
  EXPECT_EQ(sysdef::ExportStampStateNow(), sysdef::kNoStampSeen);
}

// Version 20240301_000000 has no folder, so every case loads nothing and gets state bits 8.
TEST_F(LoaderTest, MissingFilesAskForThemUnlessASequenceOrAQuietLoadRuns) {
  WriteSystem();
  struct Case {
    int modeBefore;
    bool quiet;
    const char* box;
    int reply;
    int modeAfter;
    unsigned flagsAfter;
    int stepAfter;
  };
  // Cases in order: Yes starts updating with flags 0x80; No does nothing; a capture or
  // archive-import sequence gets no question, a warning instead, and moves to step 222; a quiet
  // load shows nothing.
  const Case cases[] = {
      {sysdef::kAutoNone, false, "Files needed for system could not be found.\n\nGenerate system files now?",
       platform::kIdYes, sysdef::kAutoUpdateFiles, 0x80, 0},
      {sysdef::kAutoNone, false, "Generate system files now?", platform::kIdNo, sysdef::kAutoNone, 0, 0},
      {sysdef::kAutoProgramCapture, false, nullptr, 0, sysdef::kAutoProgramCapture, 0, 222},
      {sysdef::kAutoImportHostArchive, false, nullptr, 0, sysdef::kAutoImportHostArchive, 0, 222},
      {sysdef::kAutoNone, true, nullptr, 0, sysdef::kAutoNone, 0, 0},
  };
  for (const Case& c : cases) {
    sysdef::Automation().mode = c.modeBefore;
    sysdef::QuietModelLoad() = c.quiet;
    testsupport::ScriptedMessageBoxes boxes;
    // A quiet load shows no box even inside a sequence, so the warning is expected only when the
    // load is not quiet.
    const bool sequence = c.modeBefore != sysdef::kAutoNone && !c.quiet;
    if (c.box) boxes.Expect(c.box, c.reply);
    if (sequence) boxes.Expect("Auto Update failed!");
    SystemCompiler model;
    model.systemName = "Riverside";
    model.systemVersion = "20240301_000000";
    EXPECT_EQ(model.LoadSystem({}), sysdef::kNothingLoaded);
    EXPECT_EQ(model.fileStateBits, 8);
    EXPECT_FALSE(sysdef::QuietModelLoad());
    EXPECT_EQ(sysdef::Automation().mode, c.modeAfter) << c.modeBefore;
    EXPECT_EQ(sysdef::Automation().flags, c.flagsAfter) << c.modeBefore;
    EXPECT_EQ(sysdef::Automation().step, c.stepAfter) << c.modeBefore;
    if (sequence) {
      ASSERT_EQ(boxes.Shown().size(), 1u);
      EXPECT_EQ(boxes.Shown()[0].text,
                "Auto Update failed!\n\nFiles for system could not be found.\n\nFor the update to succeed, please:\n"
                " 1 - ensure system exists in database\n 2 - Activate the system\n 3 - try again");
      EXPECT_EQ(boxes.Shown()[0].style, platform::kMbOk | platform::kMbIconWarning);
    }
    sysdef::EndAutomationSequence();
  }

  // Regenerating in the middle of capture programming keeps the flag that
  // programs the host afterwards.
  sysdef::Automation().mode = sysdef::kAutoProgramCapture;
  lookup_.answer = sysdef::kSameSystemAndVersion;
  // One differing stamp among our own is enough to trigger the upgrade question.
  Write("Base.tavix", WithLine(Fixture("Base.tavix"), 5, "// Exported: Corvane Version v3.20.1"));  // the upgrade question
  testsupport::ScriptedMessageBoxes boxes;
  boxes.Expect("Upgrade files now?", platform::kIdYes);
  EXPECT_EQ(Load(), sysdef::kLoaded);
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoUpdateFiles);
  // 0xC0 holds the 0x80 that a plain Yes sets, along with one more bit kept from the capture
  // sequence; the fixture's destructor ends the sequence.
  EXPECT_EQ(sysdef::Automation().flags, 0xC0u);
}

}  // namespace
}  // namespace sysdeftest
