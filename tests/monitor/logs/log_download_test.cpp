// The download against the simulated log host on a pseudo-terminal: what is
// new, which pages are fetched, the files of a run and the rotation, and
// every way a run can end without damaging the master.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "monitor/logs/log_download.h"
#include "monitor/logs/master_scan.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/simunit/host_log_rules.h"
#include "tests/support/temp_folder.h"

namespace hostlogs {
namespace {

using testsupport::ReadFileText;

// Each Progress call appends its first argument, the count of pages still to fetch, and ignores
// the second. end stays 0 while the run is going, becomes 3 on Finished and 1 on Failed. It is
// atomic because the worker thread sets it.
class RecordingSink final : public DownloadSink {
public:
  void Progress(int newPages, int) override {
    progress.push_back(newPages);
    // onProgress gets the 1-based number of reports made so far, so a test can act, for example by
    // setting Abort, right after the nth report.
    if (onProgress) onProgress(static_cast<int>(progress.size()));
  }
  void Finished() override { end = 3; }
  void Failed() override { end = 1; }
  std::vector<int> progress;
  std::function<void(int)> onProgress;
  std::atomic<int> end{0};
};

// A fixed local time, so the per-run file name is known in advance. tm_year counts from 1900 and
// tm_mon from zero.
std::tm Local() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 13;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  return t;
}

// The usual order in a test is SetRing on host_, a SimUnit built from host_.Rules(), Connect,
// Refresh, then Run. state_ is filled by Refresh, read and changed by PrepareDownload, and its
// page range is copied into args_ for the worker.
class HostLogDownloadTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    // The download subfolder has to exist before PrepareDownload puts the run's files there.
    LinkTest::SetUp();
    ::mkdir(Download().c_str(), 0777);
  }
  std::string Download() const { return folder_.Path() + "/download"; }
  LogPaths Paths() const { return LogPaths{folder_.Path(), kEsn}; }
  // Writes the optional before text, one header line, then the simulated host's lines for pages
  // from to to, both ends included. Every line ends in CRLF, and binary mode keeps those bytes as
  // written.
  void WriteMaster(unsigned from, unsigned to, const std::string& before = "") {
    std::string text = before + "Logs extracted from Host 0769000000000042 v3.12 starting at 10:00:00 on 2026-12-01\r\n";
    for (unsigned p = from; p <= to; ++p) text += host_.PageLine(p) + "\r\n";
    std::FILE* f = std::fopen(Paths().Master().c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  void Connect(testsupport::SimUnit& unit) { Open(unit, devicelink::DeviceType::HostV3); }
  // A fresh LinkSession is used for each refresh. It returns 0 and fills state_ with the ESN and
  // the page counts, kHostBusy when the host is busy, or -1 when the ESN reply is refused.
  int Refresh() {
    devicelink::LinkSession link;
    return WorkOutNewPages(link, state_, folder_.Path(), timings_);
  }
  // Prepares and runs the worker to its end as the dialog does.
  int Run(RecordingSink& sink) {
    // A nonzero code from the preparation is returned and no worker starts. The other tests show
    // 13 and 18 for names that cannot be opened.
    int r = PrepareDownload(state_, folder_.Path(), "Logs extracted from Host X v3\r\n", Local(), files_);
    if (r != 0) return r;
    args_.FirstPage = state_.FirstPage;
    args_.LastPage = state_.LastPage;
    // join makes the run synchronous, so the sink can be read as soon as Run returns. Run returns
    // 0 even when the worker fails; the outcome is only in sink.end.
    std::thread worker([&] { LogDownloadThread(args_, state_, files_, sink, timings_); });
    worker.join();
    return 0;
  }
  // The page numbers of the lines of a file.
  static std::vector<int> Pages(const std::string& text) {
    std::vector<int> pages;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find("\r\n", at);
      std::string line = text.substr(at, end - at);
      if (line.size() == 1061 && line[4] == '=') pages.push_back(std::atoi(line.c_str()));
      at = end + 2;
    }
    return pages;
  }
  // Both ends are included: Range(18, 20) is {18, 19, 20}.
  static std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int p = from; p <= to; ++p) v.push_back(p);
    return v;
  }

  static constexpr const char* kEsn = "0769000000000042";
  testsupport::TempFolder folder_;
  testsupport::SimLogHost host_;
  HostLogState state_;
  PreparedDownload files_;
  LogDownloadArgs args_;
  // The same timings go to Refresh and to the worker. One test raises busyWaitMs between runs.
  LogLinkTimings timings_{400, 500, 100, 5, 3};
};

TEST_F(HostLogDownloadTest, IncrementalFetchesOnlyNewPagesAndRotates) {
  host_.SetRing(20);
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  WriteMaster(0, 17);
  const std::string oldMaster = ReadFileText(Paths().Master());
  // A ring whose next log is 20 holds pages 0 to 20, so 21 pages in total. The master ends at 17,
  // so 18, 19 and 20 are new: three pages.
  ASSERT_EQ(Refresh(), 0);
  EXPECT_EQ(state_.HostEsn, kEsn);
  EXPECT_EQ(state_.NewPages, 3);
  EXPECT_EQ(state_.FirstPage, 18);
  EXPECT_EQ(state_.TotalPages, 21);
  RecordingSink sink;
  ASSERT_EQ(Run(sink), 0);
  EXPECT_EQ(sink.end.load(), 3);
  // One report before the first page, then one after each page, counting down: 3, 2, 1, 0.
  EXPECT_EQ(sink.progress, (std::vector<int>{3, 2, 1, 0}));
  // The stamp in the name comes from the fields set in Local().
  EXPECT_EQ(files_.perRunPath, Download() + "/TavixHostLog_20261213_140509.txt");
  const std::string perRun = ReadFileText(files_.perRunPath);
  // rfind with position 0 equal to 0 means the file starts with the header passed to
  // PrepareDownload.
  EXPECT_EQ(perRun.rfind("Logs extracted from Host X v3\r\n", 0), 0u);
  EXPECT_EQ(Pages(perRun), Range(18, 20));
  std::string error;
  ASSERT_EQ(RotateLogs(Paths(), error), 0);
  EXPECT_EQ(ReadFileText(Paths().Backup()), oldMaster);
  const std::string master = ReadFileText(Paths().Master());
  // Rotation appends the whole per-run file, header included, to the old master. Pages still reads
  // 0 to 20 because the header is not 1061 characters long.
  EXPECT_EQ(master, oldMaster + perRun);
  EXPECT_EQ(Pages(master), Range(0, 20));
  // 1063 is a 1061-character page line plus CRLF, so the master ends with page 20.
  EXPECT_EQ(master.substr(master.size() - 1063), host_.PageLine(20) + "\r\n");
}

// The master has no header and ends at the unchanged page 17, while the host's page 17 was
// changed. Because the last master page no longer matches the host, all 21 pages are fetched
// again, starting at 0.
TEST_F(HostLogDownloadTest, ChangedLastPageFetchesTheWholeLog) {
  host_.SetRing(20);
  host_.ChangePage(17);
  // A host without the change, used only to write the old lines.
  testsupport::SimLogHost old;
  {
    // The master holds the old page 17.
    std::string text;
    for (unsigned p = 0; p <= 17; ++p) text += old.PageLine(p) + "\r\n";
    std::FILE* f = std::fopen(Paths().Master().c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  ASSERT_EQ(Refresh(), 0);
  EXPECT_EQ(state_.NewPages, 21);
  EXPECT_EQ(state_.FirstPage, 0);
  RecordingSink sink;
  ASSERT_EQ(Run(sink), 0);
  EXPECT_EQ(sink.end.load(), 3);
  EXPECT_EQ(Pages(ReadFileText(files_.perRunPath)), Range(0, 20));
}

// Where the ring's end and its wrap put the pages after the master's last.
struct RingCase {
  const char* name;
  int nextLog;
  unsigned pageCount;
  int wrapped;
  bool dotZero;
  unsigned masterFrom, masterTo;
  int newPages;
  std::optional<int> totalPages, lastPage;
  std::optional<std::vector<int>> fetched;  // none: the download is not run
};

// A failing case is named rather than dumped as bytes.
void PrintTo(const RingCase& c, std::ostream* os) { *os << c.name; }

// Reuses the download fixture and adds a RingCase parameter for each instance.
class HostLogRingTest : public HostLogDownloadTest, public testing::WithParamInterface<RingCase> {};

TEST_P(HostLogRingTest, NewPagesFollowTheRing) {
  const RingCase& c = GetParam();
  host_.SetRing(c.nextLog, c.pageCount, c.wrapped, c.dotZero);
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  WriteMaster(c.masterFrom, c.masterTo);
  ASSERT_EQ(Refresh(), 0);
  EXPECT_EQ(state_.NewPages, c.newPages);
  if (c.totalPages) {
    EXPECT_EQ(state_.TotalPages, *c.totalPages);
  }
  if (c.lastPage) {
    EXPECT_EQ(state_.LastPage, *c.lastPage);
  }
  // Cases without fetched pages check only what the refresh worked out.
  if (!c.fetched) return;
  RecordingSink sink;
  ASSERT_EQ(Run(sink), 0);
  EXPECT_EQ(Pages(ReadFileText(files_.perRunPath)), *c.fetched);
}

// Case two: a wrapped ring of 100 with next log 3 and a master ending at 98 gives page 99, then
// pages 0 to 3 after the wrap, so five pages. Case three: the ".0" makes the last page 20 rather
// than 21, so pages 18 to 20 are new. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Rings, HostLogRingTest,
    testing::Values(
        // A full ring whose master ends at 4094: the next page is 0.
        RingCase{"WrappedRingsContinueAtTheirStart", 2, 4095, 1, false, 4093, 4094, 3, 4095, std::nullopt,
                 std::vector<int>{0, 1, 2}},
        RingCase{"SmallerRingWrapsAtItsOwnSize", 3, 100, 1, false, 97, 98, 5, 100, std::nullopt,
                 std::vector<int>{99, 0, 1, 2, 3}},
        RingCase{"DotZeroMakesTheLastPageOneLess", 21, 4095, 0, true, 0, 17, 3, std::nullopt, 20, std::nullopt}),
    [](const testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

// No master is written, so every page from 0 is new.
TEST_F(HostLogDownloadTest, AbortKeepsThePagesFetched) {
  host_.SetRing(20);
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  ASSERT_EQ(Refresh(), 0);
  RecordingSink sink;
  sink.onProgress = [&](int n) {
    // Setting Abort after the third report leaves pages 0 to 2 in the per-run file.
    if (n == 3) args_.Abort = 1;
  };
  ASSERT_EQ(Run(sink), 0);
  EXPECT_EQ(sink.end.load(), 3);  // an aborted run counts as finished
  EXPECT_EQ(Pages(ReadFileText(files_.perRunPath)), Range(0, 2));
  std::string error;
  ASSERT_EQ(RotateLogs(Paths(), error), 0);
  // There was no earlier master, so after rotation the master holds only the pages fetched.
  EXPECT_EQ(Pages(ReadFileText(Paths().Master())), Range(0, 2));
}

TEST_F(HostLogDownloadTest, SilentHostFailsAndTheMasterStaysAsItWas) {
  host_.SetRing(20);
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  WriteMaster(0, 17);
  const std::string oldMaster = ReadFileText(Paths().Master());
  ASSERT_EQ(Refresh(), 0);
  // The host answers one more page request, which is page 18, and then goes silent.
  host_.SilentAfter(host_.PageRequests() + 1);
  RecordingSink sink;
  ASSERT_EQ(Run(sink), 0);
  EXPECT_EQ(sink.end.load(), 1);
  EXPECT_EQ(ReadFileText(Paths().Master()), oldMaster);
  // The failed run's files are closed: the temporary file holds the page that came.
  EXPECT_FALSE(files_.temporary);
  EXPECT_FALSE(files_.perRun);
  // The temporary file starts as a copy of the master followed by the header, as the
  // first-download test shows. So it holds pages 0 to 17 and the page 18 that arrived.
  EXPECT_EQ(Pages(ReadFileText(Paths().Temporary())), Range(0, 18));
}

TEST_F(HostLogDownloadTest, BusyHostIsWaitedForBoundedAndAbortEndsTheWait) {
  // Next log 2 and no master: pages 0 to 2 are fetched.
  host_.SetRing(2);
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  ASSERT_EQ(Refresh(), 0);
  // Busy twice, then pages: the download waits and goes on.
  host_.SetBusy(2);
  RecordingSink sink;
  ASSERT_EQ(Run(sink), 0);
  EXPECT_EQ(sink.end.load(), 3);
  EXPECT_EQ(Pages(ReadFileText(files_.perRunPath)), Range(0, 2));
  // Busy for ever: the bounded waits fail the page.
  host_.SetBusy(1000);
  RecordingSink sink2;
  ASSERT_EQ(Run(sink2), 0);
  EXPECT_EQ(sink2.end.load(), 1);
  // Abort during a long wait ends it at once.
  timings_.busyWaitMs = 60000;
  // Abort is already set when this run starts. Finishing in under 5 s, against a 60 s busy wait,
  // shows that the wait checks Abort rather than sleeping out its full length.
  args_.Abort = 1;
  RecordingSink sink3;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run(sink3), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(sink3.end.load(), 1);
}

TEST_F(HostLogDownloadTest, BusyOutsideADownloadAnswersBusy) {
  host_.SetRing(20);
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  WriteMaster(0, 17);
  host_.SetBusy(1);
  // Outside a download the refresh does not wait; it returns kHostBusy at once.
  EXPECT_EQ(Refresh(), kHostBusy);
}

TEST_F(HostLogDownloadTest, GarbledPageIsAskedAgain) {
  // Next log 1: pages 0 and 1.
  host_.SetRing(1);
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  ASSERT_EQ(Refresh(), 0);
  host_.GarbleNext(1);
  RecordingSink sink;
  ASSERT_EQ(Run(sink), 0);
  EXPECT_EQ(sink.end.load(), 3);
  // The one garbled reply makes the worker send the request for page 0 a second time.
  EXPECT_EQ(unit.CountCommand("show log 0"), 2);
  EXPECT_EQ(ReadFileText(files_.perRunPath).find(host_.PageLine(0)) != std::string::npos, true);
  // A host that garbles every time fails after its retries, not never.
  host_.GarbleNext(1000);
  RecordingSink sink2;
  ASSERT_EQ(Run(sink2), 0);
  EXPECT_EQ(sink2.end.load(), 1);
}

TEST_F(HostLogDownloadTest, NothingNewIsSeenByThePreparation) {
  // Next log 17 and a master ending at 17 leave nothing new.
  host_.SetRing(17);
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  WriteMaster(0, 17);
  ASSERT_EQ(Refresh(), 0);
  EXPECT_EQ(state_.NewPages, 0);
  // The preparation still succeeds when there are no new pages.
  ASSERT_EQ(PrepareDownload(state_, folder_.Path(), "h\r\n", Local(), files_), 0);
  // The dialog compares this with "show log info" and goes straight to the rotation.
  EXPECT_EQ(state_.LastMasterPage, 17);
  EXPECT_EQ(state_.LastPage, 17);
  // No worker ran to close the files, so the test closes them itself.
  files_.Close();
}

TEST_F(HostLogDownloadTest, HostEsnMustBeSixteenDigits) {
  host_.SetRing(20);
  // A reply that looks like a path, not sixteen digits, is refused. HostEsn stays empty, so the
  // text never reaches state.
  host_.SetEsnText("../../x/00000000");
  testsupport::SimUnit unit(host_.Rules());
  Connect(unit);
  EXPECT_EQ(Refresh(), -1);
  EXPECT_TRUE(state_.HostEsn.empty());
}

// No host is needed: the preparation works from a state that holds only HostEsn. files is reused
// for the second call after the first one fails.
TEST(HostLogFiles, PreparationFailuresCloseEverything) {
  testsupport::TempFolder folder;
  HostLogState state;
  state.HostEsn = "0769000000000042";
  PreparedDownload files;
  ::mkdir((folder.Path() + "/download").c_str(), 0777);
  // The temporary name taken by a folder: it cannot be opened.
  const std::string blocker = folder.Path() + "/download/TavixHostLog-0769000000000042.tmp";
  ::mkdir(blocker.c_str(), 0777);
  // The file inside keeps the blocking folder from being empty.
  std::fclose(std::fopen((blocker + "/keep").c_str(), "wb"));
  EXPECT_EQ(PrepareDownload(state, folder.Path(), "h\r\n", Local(), files), 18);
  EXPECT_EQ(files.errorText, ">Error: Cannot open file for output\r\n");
  EXPECT_FALSE(files.temporary);
  std::remove((blocker + "/keep").c_str());
  ::rmdir(blocker.c_str());
  // The per-run name taken by a folder.
  ::mkdir((folder.Path() + "/download/TavixHostLog_20261213_140509.txt").c_str(), 0777);
  // Once the temporary name is free again, the per-run name, which uses the Local() stamp, is
  // blocked instead and gives 13.
  EXPECT_EQ(PrepareDownload(state, folder.Path(), "h\r\n", Local(), files), 13);
  EXPECT_FALSE(files.temporary);
  EXPECT_FALSE(files.perRun);
}

// The top-level master and backup for this ESN end up in download, the master is no longer at the
// top level, and unrelated files stay where they are.
TEST(HostLogFiles, FirstDownloadFolderTakesOldLogs) {
  testsupport::TempFolder folder;
  for (const char* name : {"TavixHostLog-0769000000000042.txt", "TavixHostLog-0769000000000042.bak", "other.txt"}) {
    std::FILE* f = std::fopen(folder.File(name).c_str(), "wb");
    std::fputs("x", f);
    std::fclose(f);
  }
  HostLogState state;
  state.HostEsn = "0769000000000042";
  PreparedDownload files;
  ASSERT_EQ(PrepareDownload(state, folder.Path(), "h\r\n", Local(), files), 0);
  files.Close();
  struct stat st;
  EXPECT_EQ(::stat(folder.File("download/TavixHostLog-0769000000000042.bak").c_str(), &st), 0);
  EXPECT_NE(::stat(folder.File("TavixHostLog-0769000000000042.txt").c_str(), &st), 0);
  EXPECT_EQ(::stat(folder.File("other.txt").c_str(), &st), 0);
  // The junk master scans as holding no page and is copied, never changed.
  EXPECT_EQ(ReadFileText(folder.File("download/TavixHostLog-0769000000000042.txt")), "x");
  // The temporary file is the master's bytes, here "x", followed by the header "h\r\n".
  EXPECT_EQ(ReadFileText(folder.File("download/TavixHostLog-0769000000000042.tmp")), "xh\r\n");
}

}  // namespace
}  // namespace hostlogs
