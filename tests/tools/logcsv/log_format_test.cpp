// Decoding rules of log pages and records, the CSV field rule, and the unit
// exports on hand-made CSV files.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/hostlog/log_generator.h"
#include "tests/support/temp_folder.h"
#include "tools/logcsv/converter.h"
#include "tools/logcsv/csv_text.h"
#include "tools/logcsv/event_fields.h"
#include "tools/logcsv/log_format.h"
#include "tools/logcsv/output_file.h"
#include "tools/logcsv/output_names.h"
#include "tools/logcsv/unit_exports.h"

namespace {

using namespace logcsv;

// Builds a countdown-style stamp record. Everything is zeroed except the time word in bytes 2–3
// and the date word in bytes 4–5, both stored low byte first. The packed test below instead starts
// its record with 250 and stores the words high byte first.
uint8_t* CountdownRecord(uint8_t* rec, unsigned dateWord, unsigned timeWord) {
  std::fill(rec, rec + kRecordBytes, 0);
  rec[0] = 0;
  rec[2] = static_cast<uint8_t>(timeWord);
  rec[3] = static_cast<uint8_t>(timeWord >> 8);
  rec[4] = static_cast<uint8_t>(dateWord);
  rec[5] = static_cast<uint8_t>(dateWord >> 8);
  return rec;
}

// The time word counts down in two-second steps from 43200 at midnight. For example, 43200 −
// 1800·13 − 30·7 − 21 = 19569 leaves 23631 steps, which is 47262 seconds, or 13:07:42. A day field
// past the month's end is cut to the last day.
TEST(LogFormat, CountdownDatesAndTimes) {
  uint8_t rec[kRecordBytes];
  // Stored month 5 is February; day field 31 is its last day.
  RecordStamp s = DecodeStamp(CountdownRecord(rec, 24u << 9 | 5u << 5 | 31u, 43200));
  EXPECT_EQ(s.year, 2024);
  EXPECT_EQ(s.month, 2);
  EXPECT_EQ(s.day, 29);
  EXPECT_EQ(s.hour * 10000 + s.minute * 100 + s.second, 0);
  EXPECT_FALSE(s.outOfRange);
  // 2023 is not a leap year, so day 31 of February becomes 28.
  s = DecodeStamp(CountdownRecord(rec, 23u << 9 | 5u << 5 | 31u, 43200 - 1800 * 13 - 30 * 7 - 21));
  EXPECT_EQ(s.day, 28);
  EXPECT_EQ(s.hour * 10000 + s.minute * 100 + s.second, 130742);
  // 2100 is not a leap year.
  s = DecodeStamp(CountdownRecord(rec, 100u << 9 | 5u << 5 | 31u, 43200));
  EXPECT_EQ(s.day, 28);
  // Time word 0 is hour 24 and a time word above 43200 runs backwards.
  for (unsigned timeWord : {0u, 43201u}) {
    s = DecodeStamp(CountdownRecord(rec, 24u << 9 | 8u << 5 | 31u, timeWord));
    EXPECT_TRUE(s.outOfRange) << timeWord;
    EXPECT_EQ(s.hour, 99);
  }
  // Stored month 2 would be month -1.
  s = DecodeStamp(CountdownRecord(rec, 24u << 9 | 2u << 5 | 31u, 43200));
  EXPECT_TRUE(s.outOfRange);
  // An impossible month is reported as 0, beside the out-of-range flag.
  EXPECT_EQ(s.month, 0);
}

// Packed words are year<<9 | month<<5 | day and hour<<11 | minute<<5 | seconds/2. So second field
// 29 reads as 58, and year field 127, the largest seven-bit value, is 2127.
TEST(LogFormat, PackedStampsAndRange) {
  uint8_t rec[kRecordBytes] = {250, 1};
  const auto set = [&](unsigned date, unsigned time) {
    rec[2] = static_cast<uint8_t>(time >> 8);
    rec[3] = static_cast<uint8_t>(time);
    rec[4] = static_cast<uint8_t>(date >> 8);
    rec[5] = static_cast<uint8_t>(date);
    return DecodeStamp(rec);
  };
  RecordStamp s = set(127u << 9 | 12u << 5 | 31u, 23u << 11 | 59u << 5 | 29u);
  EXPECT_EQ(s.year, 2127);
  EXPECT_EQ(s.second, 58);
  EXPECT_FALSE(s.outOfRange);
  // Month 13 and hour 24 fall outside their fields' ranges and mark the stamp out of range.
  EXPECT_TRUE(set(24u << 9 | 13u << 5 | 1u, 0).outOfRange);
  EXPECT_TRUE(set(24u << 9 | 1u << 5 | 1u, 24u << 11).outOfRange);
  // Minute 60 is a bad time but still a row.
  s = set(24u << 9 | 1u << 5 | 1u, 1u << 11 | 60u << 5);
  EXPECT_FALSE(s.outOfRange);
  EXPECT_FALSE(IsValidLogTime(s.hour, s.minute, s.second));
}

// Checks every day the seven-bit year can hold, 2000 to 2127, against the log generator's own
// weekday rule.
TEST(LogFormat, CalendarForEveryYearTheFormatHolds) {
  for (int year = 2000; year <= 2127; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(month, year); ++day)
        ASSERT_EQ(DayOfWeek(day, month, year), testsupport::hostlog::LogGenerator::DayOfWeek(year, month, day))
            << year << "-" << month << "-" << day;
    }
  }
  // A day that does not exist gives −1, and a year before 2000 gives −2.
  EXPECT_EQ(DayOfWeek(29, 2, 2100), -1);
  EXPECT_EQ(DayOfWeek(1, 1, 1999), -2);
  EXPECT_EQ(DayOfWeek(0, 1, 2024), -1);
  EXPECT_FALSE(IsValidLogDate(29, 2, 2100));
  EXPECT_TRUE(IsValidLogDate(29, 2, 2000));
  EXPECT_FALSE(IsValidLogDate(1, 1, 2128));
}

TEST(LogFormat, HexDurationsNamesAndTexts) {
  uint8_t out[2];
  // Only upper-case hex digits decode. The rejected inputs test the characters on either side of
  // the digit ranges: lower case, ':' right after '9', '@' right before 'A' and 'G' right after
  // 'F'.
  EXPECT_TRUE(HexDecode("0AF9", 4, out));
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0xF9);
  for (const char* bad : {"0a00", "0:00", "0G00", "@000"}) EXPECT_FALSE(HexDecode(bad, 4, out)) << bad;

  // The first argument changes the scale of the same byte: 495 with 1 against 3900 with 0. With
  // 0x1F the result is 31·120>>4 = 232, and 0xFF gives the largest, (63<<6)·120>>4 = 30240.
  EXPECT_EQ(ChannelDuration(1, 0x41), 495u);
  EXPECT_EQ(ChannelDuration(0, 0x41), 3900u);
  EXPECT_EQ(ChannelDuration(1, 0x1F), 232u);
  EXPECT_EQ(ChannelDuration(1, 0xFF), ((63u << 6) * 120u) >> 4);

  EXPECT_EQ(AlarmName(48), "PoolFull");
  // An alarm number with no name falls back to "Alarm" and the number.
  EXPECT_EQ(AlarmName(49), "Alarm49");
  EXPECT_STREQ(ReasonName(9), "Unsupported");
  EXPECT_STREQ(IoVarietyName(39), "SER_ARRAY");
  EXPECT_STREQ(IoVarietyName(31), "AI");
  EXPECT_STREQ(IoVarietyName(32), "SER_IO");

  // Temperatures are half degrees offset by 100, so 99 is −0.5 and 255 is (255−100)/2 = 77.5.
  EXPECT_EQ(TemperatureText(99), "-0.5");
  EXPECT_EQ(TemperatureText(97), "-1.5");
  EXPECT_EQ(TemperatureText(100), "0.0");
  EXPECT_EQ(TemperatureText(255), "77.5");

  uint8_t rec[kRecordBytes] = {250, 1};
  // Bytes 18–21 hold the major number, the minor number and a letter. Minor 97 joins the letter
  // directly, while minor 98 puts a dot before it.
  rec[18] = 1, rec[19] = 97, rec[20] = 'a', rec[21] = 0;
  EXPECT_EQ(VersionText(rec), "1.97a");
  rec[19] = 98;
  EXPECT_EQ(VersionText(rec), "1.98.a");
}

// Commas, quotes and line breaks force quoting, with inner quotes doubled. A leading '=', '@', '+'
// or '-' gets an apostrophe unless the field is a plain number like "-12.5" or "+7". That is why
// "+" alone and "-1+2" are prefixed.
TEST(LogFormat, CsvFieldsCannotShiftColumnsOrBecomeFormulas) {
  struct Case {
    const char* field;
    const char* written;
  } cases[] = {
      {"plain", "plain"},         {"-12.5", "-12.5"},        {"+7", "+7"},
      {"a,b", "\"a,b\""},         {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {"=SUM(A1)", "\"'=SUM(A1)\""}, {"-1+2", "\"'-1+2\""},
      {"@cmd", "\"'@cmd\""},      {"+", "\"'+\""},           {"=\"x\"", "\"'=\"\"x\"\"\""},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendCsvField(out, c.field);
    EXPECT_EQ(out, c.written) << c.field;
    // Reading the written field gives the text back, with the quote mark.
    std::vector<std::string> fields;
    // Adding a second field proves the quoting kept the comma inside the first field and did not
    // make a third column.
    const std::string line = out + ",x\n";
    CsvReader reader(line);
    ASSERT_TRUE(reader.Next(fields));
    ASSERT_EQ(fields.size(), 2u) << c.field;
    const std::string text = c.field;
    EXPECT_TRUE(fields[0] == text || fields[0] == "'" + text) << c.field;
  }
  CsvRow row;
  // Finish pads the row with empty fields up to the count given: three fields plus two empty ones
  // make five.
  EXPECT_EQ(row.Add("a").AddEmpty().AddNumber(5).Finish(5), "a,,5,,\n");
}

TEST(LogFormat, CsvReaderGivesRowsAsTextAndAsViews) {
  // The input covers a CRLF row end, and quotes opening and closing in the middle of an unquoted
  // field. It also has a bare CR inside a field, a row of two empty fields, and a quote left open
  // at end of input, which still yields its text.
  const std::string text = "a,\"b,c\",d\r\nab\"c,d\"ef,\"x\"\"y\"\n\"two\nlines\",e\rf,\n,\n\"open";
  const std::vector<std::vector<std::string>> expected = {
      {"a", "b,c", "d"}, {"abc,def", "x\"y"}, {"two\nlines", "e\rf", ""}, {"", ""}, {"open"}};
  CsvReader asText(text), asViews(text);
  std::vector<std::string> fields;
  std::vector<std::string_view> views;
  for (const auto& row : expected) {
    ASSERT_TRUE(asText.Next(fields));
    ASSERT_TRUE(asViews.Next(views));
    EXPECT_EQ(fields, row);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), row);
  }
  EXPECT_FALSE(asText.Next(fields));
  EXPECT_FALSE(asViews.Next(views));
}

// A write that fails shows when the file is closed.
TEST(LogFormat, OutputFilesReportWritesThatFail) {
  // Writing to /dev/full can be accepted at first, so the failure has to come back from Close. A
  // file that was never opened closes without error.
  OutputFile full;
  ASSERT_TRUE(full.Open("/dev/full"));
  full.Write(std::string(100, 'x'));
  EXPECT_FALSE(full.Close());
  OutputFile never;
  EXPECT_TRUE(never.Close());
}

TEST(LogFormat, OutputNames) {
  // The folder part before the backslash and the extension are dropped. "tavixhostlog" takes the
  // mixed-case spelling in every name except the diff file, which keeps the input's case. A name
  // without that word just gets "Ref" in front.
  const OutputNames n = BuildOutputNames("download\\tavixhostlog-0769000000000042.txt");
  EXPECT_EQ(n.mainCsv, "RefTavixHostLog-0769000000000042.csv");
  EXPECT_EQ(n.tempCsv, "RefTavixHostLog-0769000000000042.tmp");
  EXPECT_EQ(n.backupCsv, "RefTavixHostLog-0769000000000042.bak");
  EXPECT_EQ(n.eventCsv, "EventTavixHostLog-0769000000000042.csv");
  EXPECT_EQ(n.importCsv, "TavixHostDataLog-0769000000000042.csv");
  EXPECT_EQ(n.serialCsv, "RefTavixHostDataLog-0769000000000042.csv");
  EXPECT_EQ(n.diffCsv, "Difftavixhostlog-0769000000000042.csv");
  EXPECT_EQ(n.errorFile, "RefTavixHostLog-0769000000000042_errors.txt");
  EXPECT_EQ(BuildOutputNames("log").mainCsv, "Reflog.csv");
}

// The exports on CSV files written by hand, in a folder of their own.
class UnitExports : public ::testing::Test {
protected:
  // The exports write their folders relative to the current folder, so each test switches into its
  // temporary folder. TearDown switches back so later tests are not affected.
  void SetUp() override {
    saved_ = platform::CurrentFolder();
    platform::SetCurrentFolder(folder_.Path());
  }
  void TearDown() override { platform::SetCurrentFolder(saved_); }
  // Returns the full path, ready to pass to an export.
  std::string Write(const std::string& name, const std::string& text) {
    EXPECT_TRUE(platform::WriteFileAtomic(folder_.File(name), text));
    return folder_.File(name);
  }
  testsupport::TempFolder folder_;
  std::string saved_;
};

TEST_F(UnitExports, DataColumnsAndSizes) {
  const std::string header = "Host high,ESN high,ESN low,Date (ymd),Time (hms),Type,Subtype,Addr,CardIO,Size,Data";
  // The header checks each have their own exit code, and so does a missing file: a header plus an
  // extra Control column, a header of only two columns, a missing file, and rows with no Control
  // column at all.
  EXPECT_EQ(ExportUnitData(Write("a.csv", header + ",Control\n")), kExitPartialControlColumns);
  EXPECT_EQ(ExportUnitData(Write("b.csv", "Host high,ESN high\n")), kExitSerialColumns);
  EXPECT_EQ(ExportUnitData(folder_.File("none.csv")), kExitSerialCsvOpen);
  EXPECT_EQ(ExportUnitData(Write("c.csv", header + "\nx,0769,000000000001,2024-01-01,00:00:00,4,3,2,64,1,00\n")),
            kExitNoControlColumn);
  // Card 255 names the channel by address; a line whose digits do not decode
  // is left out, and so is an item longer than the 50 bytes a row can hold.
  const std::string good = header + "\n" +
                           "x,0769,000000000001,2024-01-01,00:00:00,4,2,8,255,51,000A" + std::string(98, '0') + "\n"
                           "x,0769,000000000001,2024-01-01,00:00:02,4,2,8,255,8,000A0001000200FF\n"
                           "x,0769,000000000001,2024-01-01,00:00:04,4,2,8,255,8,000A00010002zz00\n";
  // Only the middle row should appear. The first carries 51 bytes, and the third has "zz" in its
  // hex digits.
  EXPECT_EQ(ExportUnitData(Write("e.csv", good)), kExitOk);
  const std::string text = testsupport::ReadFileText(folder_.File("LogDataSets/SMData_0769000000000001_8.csv"));
  // Skips the output's header line and compares the single data row.
  EXPECT_EQ(text.substr(text.find('\n') + 1), "2024-01-01 00:00:02,10,1,,,,,,,,,,,,,,,,,0.0078,255,,\n");
}

TEST_F(UnitExports, EventsOfTwoUnitsAndMissingColumns) {
  const std::string header =
      "Host high,ESN high,ESN low,Date (ymd),Time (hms),Type,Subtype,Event,Drops,Online,Offline,Asserts,Temp C,"
      "RSSI,Rx RSSI,Vbatt,Batt State";
  const std::string rows =
      "x,0769,000000000002,2024-01-01,00:00:00,250,1,Power Up,,,,,,,,,\n"
      "x,0769,000000000001,2024-01-01,00:00:02,251,3,Update,1,2,3,4,20.5,-70,-71,3600,OK\n"
      "x,0769,000000000002,2024-01-01,00:00:04,250,1,Power Up,,,,,,,,,\n"
      "x,0769,000000000001,2024-01-01,00:00:06,254,1,UserTime,,,,,,,,,\n";
  // Rows are split into one file per unit. The UserTime row of type 254 reaches neither file.
  EXPECT_EQ(ExportUnitEvents(Write("events.csv", header + "\n" + rows)), kExitOk);
  // Without a "Boots" column the counter runs over the whole export.
  EXPECT_EQ(testsupport::ReadFileText(folder_.File("UnitEventSets/UnitEvents_0769000000000002.csv")),
            "Event,DateTime,RSSI,RxRSSI,Vbatt,Drops,Arecs,Temp C,Online,Offline,Batt State,RxL,TxL1,TxL2,Lat,LatF\n"
            "Power Up,2024-01-01 00:00:00,,,,1,,,,,,,,,,\n"
            "Power Up,2024-01-01 00:00:04,,,,2,,,,,,,,,,\n");
  EXPECT_EQ(testsupport::ReadFileText(folder_.File("UnitEventSets/UnitEvents_0769000000000001.csv")),
            "Event,DateTime,RSSI,RxRSSI,Vbatt,Drops,Arecs,Temp C,Online,Offline,Batt State,RxL,TxL1,TxL2,Lat,LatF\n"
            "Update,2024-01-01 00:00:02,-70,-71,3600,1,4,20.5,2,3,OK,,,,,\n");
  // Too few event columns gets its own exit code, and so does a missing file.
  EXPECT_EQ(ExportUnitEvents(Write("short.csv", "Host high,ESN high,ESN low\n")), kExitEventColumns);
  EXPECT_EQ(ExportUnitEvents(folder_.File("none.csv")), kExitEventCsvOpen);
}

}  // namespace
