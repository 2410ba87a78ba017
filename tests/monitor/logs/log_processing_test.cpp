// The processing after a download with the real converter and a stand-in
// parser, the import date, and the checks and copies of the tool programs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "monitor/logs/log_processing.h"
#include "monitor/logs/tool_checks.h"
#include "tests/support/hostlog/log_generator.h"
#include "tests/support/temp_folder.h"

namespace hostlogs {
namespace {

using testsupport::ReadFileText;

// Built programs are found under the folder named by CORVANE_BIN_DIR, which must be set.
std::string Bin(const std::string& name) { return std::string(std::getenv("CORVANE_BIN_DIR")) + "/" + name; }

// An ASSERT inside a void helper ends only the helper, not the test that called it.
void Put(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// Copies the program's bytes and makes the copy executable.
void CopyProgram(const std::string& from, const std::string& to) {
  Put(to, ReadFileText(from));
  ::chmod(to.c_str(), 0755);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Splits on '\n'. A trailing newline adds no empty entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The import date is one year earlier, in YYYY-MM-DD form. 29 February falls back to 28 February,
// since the year before has no leap day.
TEST(ImportDate, OneYearBackAndLeapDay) {
  auto date = [](int y, int m, int d) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    return ImportDate(t);
  };
  EXPECT_EQ(date(2026, 12, 13), "2025-12-13");
  EXPECT_EQ(date(2024, 2, 29), "2023-02-28");
  EXPECT_EQ(date(2024, 3, 1), "2023-03-01");
}

// log_tool_stub stands in for logscan and for stubcsv. As the expected lines show, it writes each
// run's arguments, separated by tabs, and "@" plus its working folder to the file named in
// LOG_STUB_RECORD. LOG_STUB_EXITS, a comma list, sets exit codes run by run and is cleared before
// each test. The master is generated text for the ESN.
class ProcessingTest : public ::testing::Test {
protected:
  void SetUp() override {
    ::mkdir(install_.File("OSRFW").c_str(), 0777);
    ::mkdir(logs_.File("download").c_str(), 0777);
    CopyProgram(Bin("log_tool_stub"), Scan());
    CopyProgram(Bin("log_tool_stub"), install_.File("OSRFW/stubcsv"));
    setenv("LOG_STUB_RECORD", record_.c_str(), 1);
    unsetenv("LOG_STUB_EXITS");
    testsupport::hostlog::LogGenerator generator(kEsn, 0);
    generator.FillMixed(6, 3);
    Put(paths_.Master(), generator.Text());
  }
  void TearDown() override { unsetenv("LOG_STUB_RECORD"); }
  std::string Scan() const { return install_.File("OSRFW/logscan"); }

  static constexpr const char* kEsn = "0769000000000042";
  testsupport::TempFolder install_, logs_;
  LogPaths paths_{logs_.Path(), kEsn};
  std::string record_ = logs_.File("runs.txt");
};

// With no database, the converter runs on the master in download, then the parser builds the
// reference CSV. The record shows only logscan because logcsv here is the real program.
TEST_F(ProcessingTest, FirstRunConvertsTheWholeLogWithTheRealConverter) {
  ProcessingResult r = RunLogProcessing({Scan(), Bin("logcsv")}, paths_, "2025-12-13");
  EXPECT_TRUE(r.completed) << r.texts;
  ASSERT_EQ(r.steps.size(), 2u);
  EXPECT_EQ(r.steps[0].argv, (std::vector<std::string>{Bin("logcsv"), "download/TavixHostLog-0769000000000042.txt"}));
  EXPECT_EQ(r.steps[1].argv,
            (std::vector<std::string>{Scan(), "-d", "TavixHostLog.db", "RefTavixHostLog-0769000000000042.csv"}));
  EXPECT_TRUE(Exists(logs_.File("EventTavixHostLog-0769000000000042.csv")));
  EXPECT_EQ(r.steps[0].exitCode, 0) << r.texts;
  EXPECT_NE(r.texts.find("Log Processing Completed"), std::string::npos);
  // The parser ran in the log folder; its output went to the CSV name.
  EXPECT_EQ(Lines(ReadFileText(record_)),
            (std::vector<std::string>{"logscan\t-d\tTavixHostLog.db\tRefTavixHostLog-0769000000000042.csv\t@" +
                                      logs_.Path()}));
  // The stub's output goes to the CSV named after the ESN.
  EXPECT_EQ(ReadFileText(logs_.File("TavixHostLog-0769000000000042.csv")), "stub logscan run 1\n");
}

// With a database present there are three steps: an import with the date from one year back, the
// converter, then a parse into the Diff CSV.
TEST_F(ProcessingTest, WithADatabaseImportsThenDiffs) {
  Put(logs_.File(kLogDatabase), "db");
  ProcessingResult r = RunLogProcessing({Scan(), install_.File("OSRFW/stubcsv")}, paths_, "2025-12-13");
  EXPECT_TRUE(r.completed) << r.texts;
  EXPECT_EQ(Lines(ReadFileText(record_)),
            (std::vector<std::string>{
                "logscan\t-a\t2025-12-13\t-d\tTavixHostLog.db\t-r\timport\t@" + logs_.Path(),
                "stubcsv\tdownload/TavixHostLog-0769000000000042.txt\t@" + logs_.Path(),
                "logscan\t-d\tTavixHostLog.db\tDiffTavixHostLog-0769000000000042.csv\t@" + logs_.Path()}));
  EXPECT_EQ(ReadFileText(logs_.File(kScanLast)), "stub logscan run 1\n");
}

TEST_F(ProcessingTest, ConverterAtThirtyProcessesTheWholeLog) {
  Put(logs_.File(kLogDatabase), "db");
  Put(logs_.File(kScanMiss), "old miss");
  // The exit codes go to the stub runs in order: the import gets 0 and the converter gets 30. That
  // leads to a whole-log pass of four steps ending at the reference CSV, which removes kScanLast
  // and rewrites kScanMiss.
  setenv("LOG_STUB_EXITS", "0,30,0,0", 1);
  ProcessingResult r = RunLogProcessing({Scan(), install_.File("OSRFW/stubcsv")}, paths_, "2025-12-13");
  EXPECT_TRUE(r.completed);
  EXPECT_NE(r.texts.find("Processing whole log....\n"), std::string::npos);
  EXPECT_FALSE(Exists(logs_.File(kScanLast)));
  EXPECT_EQ(ReadFileText(logs_.File(kScanMiss)), "stub logscan run 1\n");
  ASSERT_EQ(r.steps.size(), 4u);
  EXPECT_EQ(r.steps[3].argv.back(), "RefTavixHostLog-0769000000000042.csv");
}

TEST_F(ProcessingTest, ParserFailuresStopWithTheirText) {
  Put(logs_.File(kLogDatabase), "db");
  // The import fails with 1, so processing stops after one step with the parser's error text.
  setenv("LOG_STUB_EXITS", "1", 1);
  ProcessingResult r = RunLogProcessing({Scan(), install_.File("OSRFW/stubcsv")}, paths_, "2025-12-13");
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.steps.size(), 1u);
  EXPECT_NE(r.texts.find("Error in logscan"), std::string::npos);
  // The diff step failing ends the same way.
  std::remove(record_.c_str());
  // The third run, the diff, fails with 2 after three steps.
  setenv("LOG_STUB_EXITS", "0,0,2", 1);
  r = RunLogProcessing({Scan(), install_.File("OSRFW/stubcsv")}, paths_, "2025-12-13");
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.steps.size(), 3u);
  // A parser that cannot be started counts as failed.
  r = RunLogProcessing({install_.File("OSRFW/none"), install_.File("OSRFW/stubcsv")}, paths_, "2025-12-13");
  EXPECT_FALSE(r.completed);
  EXPECT_NE(r.steps[0].exitCode, 0);
}

// Versions are major times 1000000 plus minor times 1000 plus patch: "2.1.0" gives 2001000 and "3"
// gives 3000000. A leading space or a trailing ".exe" is ignored, and no digits give 0. Folders
// are refused when their own name is download or OSRFW in any case, with or without a trailing
// slash.
TEST(ToolChecks, ViewerVersionsAndFolderNames) {
  EXPECT_EQ(ViewerVersion(" 2.1.0.exe"), 2001000);
  EXPECT_EQ(ViewerVersion("1.9.9"), 1009009);
  EXPECT_EQ(ViewerVersion(" 3"), 3000000);
  EXPECT_EQ(ViewerVersion(".EXE"), 0);
  EXPECT_EQ(ViewerVersion(""), 0);
  for (const char* bad : {"/home/a/download", "/home/a/Download/", "/x/osrfw", "/x/OSRFW"})
    EXPECT_TRUE(FolderNotAllowed(bad)) << bad;
  EXPECT_FALSE(FolderNotAllowed("/home/a/downloads"));
  EXPECT_FALSE(FolderNotAllowed("/home/a/mydownload"));  // the folder's own name only
  EXPECT_EQ(ChosenFolderRefusal("/home/a/download"), "Not allowed to specify a folder named 'download'");
  EXPECT_EQ(ChosenFolderRefusal("/home/a/osrfw"), "Not allowed to specify a folder named 'OSRFW'");
  EXPECT_EQ(ChosenFolderRefusal("/home/a/logs"), "");
}

// Each test gets an OSRFW folder inside the install folder and an empty log folder.
class ToolFolders : public ::testing::Test {
protected:
  void SetUp() override { ::mkdir(osrfw_.c_str(), 0777); }
  testsupport::TempFolder install_, logs_;
  std::string osrfw_ = install_.File("OSRFW");
};

TEST_F(ToolFolders, BothToolsMissingEverywhere) {
  std::string status;
  ToolFolderState installed = CheckInstalledTools(osrfw_);
  ToolFolderState log = CheckLogFolderTools(logs_.Path(), installed, status);
  // Status lists each missing tool. The warning joins the two missing essentials with "  &  ".
  // Once logscan is in place, only logcsv is named.
  EXPECT_EQ(status, "logscan is missing\nlogcsv is missing\nViewer is missing\nNo logs in folder yet\n");
  EXPECT_EQ(MissingToolsText(installed, log),
            "Your Folder is missing essential applications:   \n  logcsv  &  logscan\n\nPlace the missing files "
            "in the OSRFW folder\n  " + osrfw_);
  CopyProgram(Bin("log_tool_stub"), osrfw_ + "/logscan");
  installed = CheckInstalledTools(osrfw_);
  EXPECT_NE(MissingToolsText(installed, log).find(":   \n  logcsv\n"), std::string::npos);
}

TEST_F(ToolFolders, NewerViewerAndChangedConverterAreCopied) {
  CopyProgram(Bin("logcsv"), osrfw_ + "/logcsv");
  CopyProgram(Bin("log_tool_stub"), osrfw_ + "/logscan");
  CopyProgram(Bin("log_tool_stub"), osrfw_ + "/Probe Trend Viewer 2.1.0");
  // Other bytes from the installed converter are enough to mark it as older.
  CopyProgram(Bin("log_tool_stub"), logs_.File("logcsv"));  // an old converter: other bytes
  Put(logs_.File("Probe Trend Viewer 1.9.9"), "old viewer");
  std::string status;
  ToolFolderState installed = CheckInstalledTools(osrfw_);
  // 0: the converter, the parser and a versioned viewer are all installed.
  EXPECT_EQ(installed.flags, 0);
  EXPECT_EQ(installed.converterVersion.rfind("CSV Converter v", 0), 0u);
  ToolFolderState log = CheckLogFolderTools(logs_.Path(), installed, status);
  // Viewer 1.9.9 is older than 2.1.0. logscan is absent from the log folder, and no event CSV
  // exists yet.
  EXPECT_EQ(log.flags, kNoLogscan | kOlderConverter | kOlderViewer | kNoEventCsv);
  EXPECT_EQ(status, "No logs in folder yet\n");
  EXPECT_EQ(MissingToolsText(installed, log), "");
  // Copying clears every flag except kNoEventCsv and points viewerPath at the copied viewer.
  CopyTools(installed, log);
  EXPECT_EQ(log.flags, kNoEventCsv);
  EXPECT_EQ(ReadFileText(logs_.File("logcsv")), ReadFileText(Bin("logcsv")));
  EXPECT_EQ(ReadFileText(logs_.File("logscan")), ReadFileText(Bin("log_tool_stub")));
  EXPECT_EQ(log.viewerPath, logs_.File("Probe Trend Viewer 2.1.0"));
  // The viewer to run is still the one in OSRFW.
  EXPECT_EQ(ViewerToRun(installed, log), osrfw_ + "/Probe Trend Viewer 2.1.0");
  // A refresh finds nothing older any more.
  log = CheckLogFolderTools(logs_.Path(), installed, status);
  EXPECT_EQ(log.flags, kNoEventCsv);
}

TEST_F(ToolFolders, UnversionedViewerAloneCountsAsNone) {
  Put(osrfw_ + "/Probe Trend Viewer.exe", "v");
  ToolFolderState installed = CheckInstalledTools(osrfw_);
  // A viewer name without a version counts as unversioned and as no viewer, so there is nothing to
  // run.
  EXPECT_EQ(installed.flags & (kNoViewer | kUnversionedViewer), kNoViewer | kUnversionedViewer);
  EXPECT_EQ(ViewerToRun(installed, installed), "");
}

}  // namespace
}  // namespace hostlogs
