// What each chunk of the relay's output becomes in the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unitsetup/firmware/relay_chunks.h"

namespace {

using firmware::ChunkOutcome;
using firmware::LogText;
using firmware::ReadRelayChunk;

// A run of n zero bytes, which the reader treats as padding.
std::string Nul(std::size_t n) { return std::string(n, '\0'); }

// Leading NULs are skipped and text stops at the next NUL. A "***CNRMSG:" line becomes a result: a
// nonzero first number means the start failed, a nonzero second means programming failed, and no
// numbers count as a failed start. Information blocks are hidden, and "|B~" marks a rewrite.
TEST(RelayChunks, ChunksAsTheLogShowsThem) {
  struct Case {
    const char* name;
    std::string chunk;
    bool stop;
    bool show;
    bool rewrite;
    std::string text;
    bool end;
  };
  const std::vector<Case> cases = {
      {"500 NULs dropped", Nul(500), false, false, false, "", false},
      {"NULs then text", Nul(20) + "Erasing\r\n", false, true, false, "Erasing\r\n", false},
      {"text up to its NUL", "abc" + Nul(3) + "def", false, true, false, "abc", false},
      {"success", "***CNRMSG: 0 0\r\n" + Nul(14), false, true, false, "Programming succeeded!\r\n\r\n", false},
      {"start failure", "***CNRMSG: -2 0\r\n" + Nul(13), false, true, false, "Cannot start programming.\r\n\r\n", false},
      {"programmer failed", "***CNRMSG: 0 -1\r\n" + Nul(13), false, true, false, "Programming failed.\r\n\r\n", false},
      {"text before the marker kept", "Stop Process\r\n***CNRMSG: 0 -1\r\n" + Nul(13), false, true, false,
       "Stop Process\r\nProgramming failed.\r\n\r\n", false},
      {"a rewrite and the result in one read", "|B~50%\r\n***CNRMSG: 0 0\r\n", false, true, true,
       "50%\r\nProgramming succeeded!\r\n\r\n", false},
      {"result without numbers", "***CNRMSG:", false, true, false, "Cannot start programming.\r\n\r\n", false},
      {"information block", "{CNRinfo: w=80 P=77}\r\n" + Nul(478), false, false, false, "", false},
      {"rewrite marker", "|B~50%\r\n", false, true, true, "50%\r\n", false},
      {"after a close request", "|B~60%\r\n", true, true, true, "60%\r\n\r\nProgramming aborted by user.\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string search;
    // An empty search string with search mode off, so only the log outcome is read.
    const ChunkOutcome out = ReadRelayChunk(c.chunk, c.stop, false, search);
    EXPECT_EQ(out.show, c.show);
    // Rewrite and text are checked only for chunks that are shown.
    if (c.show) {
      EXPECT_EQ(out.rewrite, c.rewrite);
      EXPECT_EQ(out.text, c.text);
    }
    EXPECT_EQ(out.end, c.end);
  }
}

// Each rewrite replaces the log's last text line: "Start programming" becomes A, then B. "Done" is
// appended and then replaced by C, leaving the two seed blank lines, B and C.
TEST(RelayChunks, RewritesReplaceTheLastTwoLines) {
  LogText log;
  log.Set(" \r\n \r\n");
  log.Append("Start programming \r\n");
  std::string search;
  for (const char* chunk : {"|B~A\r\n", "|B~B\r\n", "Done\r\n", "|B~C\r\n"})
    log.Apply(ReadRelayChunk(chunk, false, false, search));
  EXPECT_EQ(log.Text(), " \r\n \r\nB\r\nC\r\n");
  LogText single;
  single.Set("only");
  // A log with no line break is replaced whole.
  single.ReplaceLastTwoLines("new\r\n");
  EXPECT_EQ(single.Text(), "new\r\n");
}

TEST(RelayChunks, SearchModeCapturesABannerLineWithItsLineFeed) {
  std::string search = "CSV Converter v";
  // A banner not yet followed by CRLF is not found, nothing is shown, and the search string is
  // left as it was.
  ChunkOutcome out = ReadRelayChunk("|B~noise CSV Converter v2.1", false, true, search);
  EXPECT_FALSE(out.found);
  EXPECT_FALSE(out.end);
  EXPECT_FALSE(out.show);
  EXPECT_EQ(search, "CSV Converter v");
  // Once the banner line ends in CRLF, the read is found and ends, and search holds the text from
  // the banner to the chunk's end.
  out = ReadRelayChunk("|B~noise\r\nCSV Converter v2.1 (c)\r\nmore", false, true, search);
  EXPECT_TRUE(out.found);
  EXPECT_TRUE(out.end);
  EXPECT_EQ(search, "CSV Converter v2.1 (c)\r\nmore");
  // A banner that came in one read with the result line is still found.
  search = "CSV Converter v";
  out = ReadRelayChunk("CSV Converter v2.1\r\n***CNRMSG: 0 0\r\n", false, true, search);
  EXPECT_TRUE(out.found);
  EXPECT_EQ(search.substr(0, 20), "CSV Converter v2.1\r\n");
}

}  // namespace
