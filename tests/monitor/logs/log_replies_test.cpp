// The readers of the host's log replies and of master-file lines.
#include <gtest/gtest.h>

#include <cstdio>

#include "monitor/logs/log_replies.h"
#include "monitor/logs/master_scan.h"
#include "tests/support/hostlog/log_generator.h"
#include "tests/support/temp_folder.h"

namespace hostlogs {
namespace {

// The record bytes depend on the page, so each page gets a different line.
std::string ValidLine(unsigned page) {
  uint8_t records[522];
  for (unsigned i = 0; i < sizeof records; ++i) records[i] = static_cast<uint8_t>(i * 31 + page);
  return testsupport::hostlog::PageLine(page, records);
}

// "Next Log = N of C :W". Unwrapped, total is N+1; wrapped (W nonzero, stored as 1), total is C.
// ".0" lowers N by one. N beyond the ring becomes C-1, so 250 of 100 gives 99. A missing "of", N
// or ":W", a count of 0 or 5000, a missing "Next" and a non-numeric count are all refused.
TEST(LogInfoReply, LastPageRingAndTotal) {
  struct Case {
    const char* line;
    int last;
    unsigned count;
    int wrapped;
    int total;
  } cases[] = {
      {"Log Status: Next Log = 20 of 4095 :0", 20, 4095, 0, 21},
      {"Next Log = 21.0 of 4095 :0", 20, 4095, 0, 21},    // ".0 ": the page being filled is empty
      {"Next Log = 4094 of 4095 :1", 4094, 4095, 1, 4095},
      {"Next Log = 7 of 100 :3", 7, 100, 1, 100},         // a smaller ring counts its own pages
      {"Next Log = 250 of 100 :0", 99, 100, 0, 100},      // beyond the ring: its last page
  };
  for (const Case& c : cases) {
    // Names the reply being checked in any failure inside this iteration.
    SCOPED_TRACE(c.line);
    std::optional<LogInfo> info = ParseLogInfo(c.line);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->lastPage, c.last);
    EXPECT_EQ(info->pageCount, c.count);
    EXPECT_EQ(info->wrapped, c.wrapped);
    EXPECT_EQ(info->totalPages, c.total);
  }
  for (const char* bad : {"Next Log = 20 4095 :0", "Next Log = of 4095 :0", "Next Log = 20 of 4095", "Next Log = 20 of 0 :0",
                          "Next Log = 20 of 5000 :0", "Log = 20 of 4095 :0", "Next Log = 20 of x :1"})
    EXPECT_FALSE(ParseLogInfo(bad)) << bad;
}

// Exactly sixteen decimal digits after "ESN =", optionally followed by a space and more text. 15
// or 17 digits, a colon, an inner space, path text and an empty value are refused.
TEST(HostEsnReply, OnlySixteenDecimalDigits) {
  EXPECT_EQ(ParseHostEsn("ESN = 0769000000000042"), "0769000000000042");
  EXPECT_EQ(ParseHostEsn("Host ESN = 0769000000000042 ok"), "0769000000000042");
  for (const char* bad : {"ESN = 076900000000004", "ESN = 07690000000000:2", "ESN = ../../etc/passw",
                          "ESN = 07690000000000421", "ESN = 0769 000000000042", "ESN ="})
    EXPECT_FALSE(ParseHostEsn(bad)) << bad;
}

TEST(PageReplies, PageNumberAndDataLines) {
  EXPECT_EQ(ParseLogPageNumber("Log Page 17"), 17);
  // A page number that is not a number gives -1.
  EXPECT_EQ(ParseLogPageNumber("Log Page x"), -1);
  std::string digits;
  // A data line is exactly 32 uppercase hex digits; trailing spaces and a CR are allowed. Each
  // accepted line appends its digits, giving 64 after two lines.
  EXPECT_TRUE(TakeDataLine("0123456789ABCDEF0123456789ABCDEF", digits));
  EXPECT_TRUE(TakeDataLine("0123456789ABCDEF0123456789ABCDEF \r", digits));
  EXPECT_EQ(digits.size(), 64u);
  // ':' comes just after '9' and '@' just before 'A', so both sit at the edges of the hex ranges.
  for (const char* bad : {"0123456789ABCDEF0123456789ABCDE", "0123456789abcdef0123456789ABCDEF",
                          "0123456789:BCDEF0123456789ABCDEF", "0123456789@BCDEF0123456789ABCDEF",
                          "0123456789ABCDEF0123456789ABCDEF00"})
    EXPECT_FALSE(TakeDataLine(bad, digits)) << bad;
  // Refused lines leave the collected digits unchanged.
  EXPECT_EQ(digits.size(), 64u);
}

TEST(MasterLine, EveryCheckCanFail) {
  const std::string good = ValidLine(17);
  ASSERT_EQ(good.size(), kPageLineLength);
  EXPECT_TRUE(IsValidMasterLine(good));
  std::string lower = good;
  // Makes character 100 lowercase, or 'a' when it is a digit.
  lower[100] = lower[100] >= 'A' ? static_cast<char>(lower[100] - 'A' + 'a') : 'a';
  std::string colon = good;
  colon[200] = ':';  // between '9' and 'A': not a digit
  std::string crc = good;
  // Changes one data digit after the '=' at index 4, which the line's check must catch.
  crc[5 + 2 * 300] = crc[5 + 2 * 300] == '0' ? '1' : '0';
  // A line built with PageLine's last two arguments set to 0 and 1 must be refused.
  std::string closing = testsupport::hostlog::PageLine(17, reinterpret_cast<const uint8_t*>(good.data()), 0, 1);
  std::string noEquals = good;
  noEquals[4] = ' ';
  // The last two entries are one character short and one character too long.
  for (const std::string& bad : {lower, colon, crc, closing, noEquals, good.substr(0, 1060), good + "0"})
    EXPECT_FALSE(IsValidMasterLine(bad));
}

TEST(MasterScan, ReadsOnlyTheTail) {
  // 5000 gives 1000, so a large file is read only in its last 4000 bytes. 100 and 4095 give 0 and
  // are read from the start.
  EXPECT_EQ(MasterScanStart(100), 0);
  EXPECT_EQ(MasterScanStart(4095), 0);
  EXPECT_EQ(MasterScanStart(5000), 1000);
  testsupport::TempFolder folder;
  const std::string path = folder.File("master.txt");
  auto write = [&](const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  };
  // A missing file, an empty one and junk all give page -1.
  EXPECT_EQ(FindLastMasterPage(path).page, -1);  // missing
  write("");
  EXPECT_EQ(FindLastMasterPage(path).page, -1);
  write(std::string(100, 'x'));  // junk
  EXPECT_EQ(FindLastMasterPage(path).page, -1);
  // A valid line wholly before the last 4000 bytes of a 5000-byte file is not seen.
  write(ValidLine(3) + "\r\n" + std::string(5000 - 1063 - 2, 'x') + "\r\n");
  EXPECT_EQ(FindLastMasterPage(path).page, -1);
  // Header, pages 16 and 17, then a broken page 18: 17 is the last valid.
  std::string broken = ValidLine(18);
  // 'g' is not a hex digit, so page 18 is refused and the scan returns page 17 with its text.
  broken[40] = 'g';
  write("Logs extracted from Host x\r\n" + ValidLine(16) + "\r\n" + ValidLine(17) + "\r\n" + broken + "\r\n");
  MasterScan scan = FindLastMasterPage(path);
  EXPECT_EQ(scan.page, 17);
  EXPECT_EQ(scan.lastValidLine, ValidLine(17));
  // A 100-byte file is read from its start.
  write(std::string(" 5=") + "\r\n" + std::string(94, 'y'));
  EXPECT_EQ(FindLastMasterPage(path).page, -1);
}

}  // namespace
}  // namespace hostlogs
