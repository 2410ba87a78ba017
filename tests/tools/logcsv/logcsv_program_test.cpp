// The converter run as a program on generated host logs.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/support/hostlog/log_generator.h"
#include "tests/support/temp_folder.h"
#include "tools/logcsv/csv_text.h"

namespace {

using testsupport::ReadFileText;
using testsupport::TempFolder;
using testsupport::hostlog::LogGenerator;
using testsupport::hostlog::PageFault;
using testsupport::hostlog::GeneratedSerialItem;
using testsupport::hostlog::Stamp;

const std::string kHost = "0769000000000042";
const std::string kUnitA = "0769000000001001";
const std::string kUnitB = "0769000000001002";
const std::string kLogArg = "download\\TavixHostLog-" + kHost + ".txt";

// Every executable lands in one folder, so the test binary's own folder is
// the fallback when the environment does not name it.
std::string Program() {
  const char* bin = std::getenv("CORVANE_BIN_DIR");
  return (bin && *bin ? std::string(bin) : platform::ExecutableFolder()) + "/logcsv";
}

platform::RunResult RunLogCsv(const TempFolder& folder, std::vector<std::string> args) {
  args.insert(args.begin(), Program());
  platform::SpawnOptions options;
  options.workingFolder = folder.Path();
  options.pipeStdout = true;
  options.mergeStderr = true;
  auto result = platform::RunProcess(args, "", 60000, options);
  if (result.startError || result.timedOut)
    ADD_FAILURE() << args[0] << " not run: error " << result.startError << (result.timedOut ? ", timed out" : "");
  return result;
}

void WriteLog(const TempFolder& folder, LogGenerator& gen) {
  ASSERT_TRUE(platform::CreateFolder(folder.File("download")));
  ASSERT_TRUE(gen.WriteLog(folder.File("download/TavixHostLog-" + kHost + ".txt")));
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
  const std::string text = ReadFileText(path);
  logcsv::CsvReader reader(text);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> fields;
  while (reader.Next(fields)) rows.push_back(fields);
  return rows;
}

std::string Column(const std::vector<std::vector<std::string>>& rows, std::size_t row, const std::string& name) {
  for (std::size_t i = 0; i < rows[0].size(); ++i)
    if (rows[0][i] == name) return i < rows[row].size() ? rows[row][i] : "<short>";
  return "<no column>";
}

// Every file below the folder with its content, for comparing runs.
std::map<std::string, std::string> Snapshot(const std::string& folder, const std::string& prefix = "") {
  std::map<std::string, std::string> files;
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(folder, "*", entries);
  for (const auto& e : entries) {
    if (e.isFolder) {
      if (e.name != "download") files.merge(Snapshot(folder + "/" + e.name, prefix + e.name + "/"));
    } else {
      files[prefix + e.name] = ReadFileText(folder + "/" + e.name);
    }
  }
  return files;
}

bool CheckWithPython(const TempFolder& folder, LogGenerator& gen, std::string& output) {
  if (!gen.WriteExpected(folder.File("expected.json"))) return false;
  const auto result =
      platform::RunProcess({"python3", LOGCSV_CHECK_SCRIPT, folder.Path(), folder.File("expected.json"), kHost}, "",
                           60000, [] {
                             platform::SpawnOptions o;
                             o.pipeStdout = true;
                             o.mergeStderr = true;
                             return o;
                           }());
  output = result.out;
  return result.exitCode == 0;
}

TEST(LogCsvProgram, WithoutArgumentsPrintsUsage) {
  TempFolder folder;
  const auto result = RunLogCsv(folder, {});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find(" - Tavix CSV Converter v1.22\r\n\n Useage:  logcsv filename\r\n\n  where: \r\n"),
            std::string::npos)
      << result.out;
}

TEST(LogCsvProgram, MissingLogFileExitsWithNine) {
  TempFolder folder;
  const auto result = RunLogCsv(folder, {kLogArg});
  EXPECT_EQ(result.exitCode, 9);
  EXPECT_NE(result.out.find(">Error: Cannot open file"), std::string::npos);
}

TEST(LogCsvProgram, ConvertsEveryRecordKindAndListsTheBadPage) {
  TempFolder folder;
  LogGenerator gen(kHost, 1);
  gen.FillEveryKind(true);
  WriteLog(folder, gen);
  const auto result = RunLogCsv(folder, {kLogArg});
  ASSERT_EQ(result.exitCode, 1) << result.out;
  EXPECT_NE(result.out.find("Errors encountered"), std::string::npos);

  // The error file names the page with the wrong CRC, and only that one.
  const std::string errors = ReadFileText(folder.File("RefTavixHostLog-" + kHost + "_errors.txt"));
  EXPECT_EQ(errors.rfind("Errors detected in Log file RefTavixHostLog-" + kHost +
                             ".csv (2024-05-17 at 14:30:00) by logcsv v1.22\r\n",
                         0),
            0u)
      << errors;
  ASSERT_EQ(gen.ExpectedErrors().size(), 3u);
  const std::string badPage = std::to_string(gen.ExpectedErrors()[0].page);
  EXPECT_NE(errors.find("\r\nError 4 in record " + badPage + ": " + std::string(4 - badPage.size(), ' ') + badPage + "="),
            std::string::npos);

  for (const char* name : {"RefTavixHostLog-", "EventTavixHostLog-", "RefTavixHostDataLog-", "TavixHostDataLog-",
                           "DiffTavixHostLog-"})
    EXPECT_TRUE(platform::FileExists(folder.File(name + kHost + ".csv"))) << name;
  EXPECT_FALSE(platform::FileExists(folder.File("RefTavixHostLog-" + kHost + ".tmp")));

  std::string report;
  EXPECT_TRUE(CheckWithPython(folder, gen, report)) << report;

  // Values the generator's list cannot carry: the leap day, the calendar of
  // 2100 and the alarm texts as a spreadsheet would show them.
  const auto main = ReadCsv(folder.File("RefTavixHostLog-" + kHost + ".csv"));
  EXPECT_EQ(Column(main, 3, "Date (ymd)"), "2024-02-29");
  EXPECT_EQ(Column(main, 3, "Max Flow"), "495");
  EXPECT_EQ(Column(main, 6, "Date (ymd)"), "2023-02-28");
  EXPECT_EQ(Column(main, 7, "DOW"), "1");  // 1 March 2100 is a Monday
  const auto events = ReadCsv(folder.File("EventTavixHostLog-" + kHost + ".csv"));
  EXPECT_EQ(Column(events, 2, "AData 4"), "a,\"b\"");
  EXPECT_EQ(Column(events, 2, "AData 5"), "'=2+3");
  EXPECT_EQ(Column(events, 3, "AName"), "Alarm60");
  EXPECT_EQ(Column(events, 3, "AData"), "x\ny");
  EXPECT_EQ(Column(events, 4, "Temp C"), "-0.5");
}

TEST(LogCsvProgram, SecondConversionIsByteIdentical) {
  TempFolder folder;
  LogGenerator gen(kHost, 9990);  // the page numbers wrap
  gen.FillEveryKind(true);
  WriteLog(folder, gen);
  ASSERT_EQ(RunLogCsv(folder, {kLogArg}).exitCode, 1);
  const auto first = Snapshot(folder.Path());
  ASSERT_EQ(RunLogCsv(folder, {kLogArg}).exitCode, 1);
  auto second = Snapshot(folder.Path());
  const std::string main = "RefTavixHostLog-" + kHost + ".csv";
  const std::string backup = "RefTavixHostLog-" + kHost + ".bak";
  ASSERT_EQ(second.count(backup), 1u);
  EXPECT_TRUE(second[backup] == first.at(main)) << "the backup is the first run's main CSV";
  second.erase(backup);
  EXPECT_GT(first.size(), 8u);
  EXPECT_TRUE(first == second);
}

TEST(LogCsvProgram, LastImportDecidesTheDiffFile) {
  TempFolder folder;
  LogGenerator gen(kHost, 1);
  gen.StartRun({2024, 5, 17, 14, 30, 0});
  gen.AddData(0, 0, kUnitA, {2024, 5, 17, 8, 0, 0}, 1, {1});
  gen.StartRun({2024, 5, 18, 6, 15, 0});
  gen.AddData(0, 0, kUnitA, {2024, 5, 18, 5, 0, 0}, 3, {2, 3});
  WriteLog(folder, gen);
  const std::string diff = folder.File("DiffTavixHostLog-" + kHost + ".csv");

  // No last import: the diff file holds every row from the first header on.
  ASSERT_EQ(RunLogCsv(folder, {kLogArg}).exitCode, 0);
  EXPECT_EQ(ReadCsv(diff).size(), 4u);

  // The last import is the second run: only its rows.
  ASSERT_TRUE(platform::WriteFileAtomic(folder.File("logscan.last"),
                                        "logscan state\r\n" + kHost + " 2024-05-18 06:15:00\r\n"));
  ASSERT_EQ(RunLogCsv(folder, {kLogArg}).exitCode, 0);
  const auto rows = ReadCsv(diff);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Column(rows, 1, "ExDate (ymd)"), "2024-05-18");

  // A last import that no header matches: exit 30 after every file is written.
  platform::DeleteFileQuiet(diff);
  ASSERT_TRUE(platform::WriteFileAtomic(folder.File("logscan.last"),
                                        "logscan state\r\n" + kHost + " 2024-05-16 06:15:00\r\n"));
  const auto result = RunLogCsv(folder, {kLogArg});
  EXPECT_EQ(result.exitCode, 30);
  EXPECT_NE(result.out.find(">Warning: Could not find record to match last data in database\r\n"
                            "          No data has been updated\r\n"),
            std::string::npos);
  EXPECT_FALSE(platform::FileExists(diff));
  EXPECT_EQ(ReadCsv(folder.File("RefTavixHostLog-" + kHost + ".csv")).size(), 4u);
}

TEST(LogCsvProgram, RawModeKeepsEveryRecordInOneRow) {
  TempFolder folder;
  LogGenerator gen(kHost, 1);
  gen.StartRun({2024, 5, 17, 25, 0, 0});
  gen.AddData(3, 0, kUnitA, {2024, 5, 17, 8, 0, 0}, 0x0202, {0x00020003, 9});
  gen.AddDataAtMidnightOverflow(kUnitA, {2024, 5, 17, 0, 0, 0});
  gen.AddEmptySlot();
  gen.ClosePage();
  gen.SetPageFault(PageFault::kBadClosingWord);
  gen.AddData(0, 0, kUnitA, {2024, 5, 17, 9, 0, 0}, 1, {1});
  WriteLog(folder, gen);
  ASSERT_EQ(RunLogCsv(folder, {"-raw", kLogArg}).exitCode, 1);
  const auto rows = ReadCsv(folder.File("RefTavixHostLog-" + kHost + ".csv"));
  ASSERT_GE(rows.size(), 5u);
  for (const auto& row : rows) EXPECT_EQ(row.size(), 47u);
  EXPECT_EQ(rows[0][46], "Total Lo 10");
  EXPECT_EQ(Column(rows, 1, "ExTime (hms)"), "Invalid");  // the run "started" at 25:00:00
  EXPECT_EQ(Column(rows, 1, "ExDate (ymd)"), "2024-05-17");
  // Channels 1 and 9: the high and low words and the duration per channel.
  EXPECT_EQ(Column(rows, 1, "Max Flow 2"), "2");
  EXPECT_EQ(Column(rows, 1, "Total Hi 2"), "3");
  EXPECT_EQ(Column(rows, 1, "Max Flow 10"), "0");
  EXPECT_EQ(Column(rows, 1, "Total Hi 10"), "9");
  // Hour 24 is kept with hour 99 and its date error.
  EXPECT_EQ(Column(rows, 2, "Time (hms)"), "99:00:00");
  EXPECT_EQ(Column(rows, 2, "Error"), "7");
  EXPECT_EQ(Column(rows, 3, "Type"), "65535");  // an empty slot, type and subtype 0xFF
  // The faulty page: its number, the error and the line itself.
  const std::size_t last = rows.size() - 1;
  EXPECT_EQ(Column(rows, last, "Error"), "3");
  EXPECT_EQ(Column(rows, last, "Dump").size(), 1061u);
  EXPECT_FALSE(platform::FileExists(folder.File("DiffTavixHostLog-" + kHost + ".csv")));
}

TEST(LogCsvProgram, ExportsEachUnitIntoItsOwnFiles) {
  TempFolder folder;
  LogGenerator gen(kHost, 1);
  gen.FillEveryKind(false);
  WriteLog(folder, gen);
  ASSERT_EQ(RunLogCsv(folder, {kLogArg}).exitCode, 1);

  const auto eventsA = ReadCsv(folder.File("UnitEventSets/UnitEvents_0769000000001001.csv"));
  const auto eventsB = ReadCsv(folder.File("UnitEventSets/UnitEvents_0769000000001002.csv"));
  ASSERT_GE(eventsA.size(), 4u);
  ASSERT_GE(eventsB.size(), 4u);
  EXPECT_EQ(eventsA[0].size(), 16u);
  EXPECT_EQ(eventsA[1][0], "Power Up");
  EXPECT_EQ(eventsA[1][1], "2024-05-17 09:01:02");
  EXPECT_EQ(Column(eventsA, 1, "Drops"), "12");  // the boots of the power-up
  EXPECT_EQ(Column(eventsA, 3, "Temp C"), "-0.5");
  EXPECT_EQ(Column(eventsA, 3, "TxL2"), "7");
  EXPECT_EQ(Column(eventsB, 2, "Event"), "Drop");
  EXPECT_EQ(Column(eventsB, 2, "Vbatt"), "");  // no battery reading
  EXPECT_EQ(Column(eventsB, 2, "RSSI"), "");
  EXPECT_EQ(Column(eventsB, 2, "Drops"), "1");

  // The probe line of card 2, I/O 3: two soil and two temperature values.
  const auto probe = ReadCsv(folder.File("LogDataSets/SMData_0769000000001001_2_3.csv"));
  ASSERT_EQ(probe.size(), 2u) << "the probe line of 6 bytes is left out";
  const std::vector<std::string> want = {"2024-05-17 10:00:00", "18", "7", "25.00", "-2.00", "", "", "", "", "", "",
                                         "25.0000", "20.5000", "", "", "", "", "", "", "21.0000", "3", "12.3", ""};
  EXPECT_EQ(probe[1], want);

  // Kind 3 items: control 4 goes to the unit's serial data file, control 2
  // items as well; none of them is probe data.
  const auto serial = ReadCsv(folder.File("LogDataSets/SerialData_0769000000001002.csv"));
  ASSERT_EQ(serial.size(), 7u);
  EXPECT_EQ(serial[1][0], "2024-05-17 10:01:00");
  EXPECT_EQ(serial[1][1], "40");
  EXPECT_EQ(serial[2][2], "1");  // card of cardIo 0x21
  EXPECT_EQ(serial[2][3], "1");
  EXPECT_EQ(serial[2][4], "2");
  EXPECT_EQ(serial[2][8], "1");  // first data byte 0 * 7 + 1
  EXPECT_EQ(serial[2][47], std::to_string(39 * 7 + 1 - 256));
  // The kind 1 item of unit B (card and I/O 64 as written for kind 1) is
  // probe data of two bytes, fewer than 8, so it is in no file.
  std::vector<platform::FolderEntry> files;
  ASSERT_TRUE(platform::ListFolder(folder.File("LogDataSets"), "*", files));
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"SMData_0769000000001001_2_3.csv", "SerialData_0769000000001002.csv"}));
}

// A unit file row holds up to 50 data bytes; a longer item is left out of
// the unit files with a message, and the conversion still finishes.
TEST(LogCsvProgram, SerialItemLongerThanFiftyBytesIsLeftOutOfTheUnitFiles) {
  TempFolder folder;
  LogGenerator gen(kHost, 1);
  gen.StartRun({2024, 5, 17, 14, 30, 0});
  GeneratedSerialItem longItem, shortItem;
  longItem.control = shortItem.control = 4;
  longItem.data.assign(60, 0x11);
  shortItem.data.assign(10, 0x22);
  gen.AddSerialBlock(kUnitA, {2024, 5, 17, 10, 0, 0}, 3, {longItem, shortItem});
  gen.AddData(0, 0, kUnitA, {2024, 5, 17, 11, 0, 0}, 1, {5});
  WriteLog(folder, gen);
  const auto result = RunLogCsv(folder, {kLogArg});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find(">Warning: Serial data item of 60 bytes for unit 0769000000001001 at 2024-05-17 "
                            "10:00:00 left out\r\n"),
            std::string::npos)
      << result.out;
  const auto unitRows = ReadCsv(folder.File("LogDataSets/SerialData_0769000000001001.csv"));
  ASSERT_EQ(unitRows.size(), 2u);
  EXPECT_EQ(unitRows[1][1], "10");
  // The log's own CSV files keep the item; the main CSV is in place.
  EXPECT_EQ(ReadCsv(folder.File("RefTavixHostDataLog-" + kHost + ".csv")).size(), 3u);
  EXPECT_EQ(ReadCsv(folder.File("RefTavixHostLog-" + kHost + ".csv")).size(), 2u);
  EXPECT_FALSE(platform::FileExists(folder.File("RefTavixHostLog-" + kHost + ".tmp")));
}

// Memory follows the log's page lines, however many other lines there are:
// 2 MB of CR bytes once cost a page's room each, over a gigabyte.
TEST(LogCsvProgram, BlankLinesCostNoMemory) {
  TempFolder folder;
  LogGenerator gen(kHost, 1);
  gen.StartRun({2024, 5, 17, 14, 30, 0});
  gen.FillMixed(3, 1);
  ASSERT_TRUE(platform::CreateFolder(folder.File("download")));
  ASSERT_TRUE(platform::WriteFileAtomic(folder.File("download/TavixHostLog-" + kHost + ".txt"),
                                        gen.Text() + std::string(2000000, '\r')));
  EXPECT_EQ(RunLogCsv(folder, {kLogArg}).exitCode, 0);
  struct rusage children {};
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
  EXPECT_LT(children.ru_maxrss, 200 * 1024) << "kilobytes at most, of the largest program this test ran";
}

TEST(LogCsvProgram, CheckModeReportsConflictingTotalsOnce) {
  TempFolder folder;
  LogGenerator gen(kHost, 1);
  gen.StartRun({2024, 5, 17, 14, 30, 0});
  gen.AddData(0, 0, kUnitA, {2024, 5, 17, 8, 0, 0}, 0x0004, {0x00010005});
  gen.AddData(0, 0, kUnitB, {2024, 5, 17, 8, 0, 0}, 0x0004, {0x00010005});
  gen.AddData(0, 0, kUnitA, {2024, 5, 17, 8, 2, 0}, 0x0004, {0x00010009});
  WriteLog(folder, gen);
  ASSERT_EQ(RunLogCsv(folder, {kLogArg}).exitCode, 0);
  std::string csv = ReadFileText(folder.File("RefTavixHostLog-" + kHost + ".csv"));
  // Plant a row for unit A, Din 2, the same moment as record 1.1 but with the
  // total 1:6, as record 3.4.
  const std::size_t lineEnd = csv.find('\n', csv.find('\n') + 1);
  std::string planted = csv.substr(csv.find('\n') + 1, lineEnd - csv.find('\n'));
  planted.replace(planted.find(",1.1,"), 5, ",3.4,");
  planted.replace(planted.rfind(",1,5,,"), 6, ",1,6,,");
  csv += planted;
  ASSERT_TRUE(platform::WriteFileAtomic(folder.File("planted.csv"), csv));

  const auto result = RunLogCsv(folder, {"-check", "planted.csv"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("Found 2 units in log file\r\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\rDevice 0769 ESN 000000001001 has 3 lines\r\n"), std::string::npos);
  const std::string report = "\rDin 2 totals different between records 11 (1:5) and 34 (1:6)\r\n";
  const std::size_t at = result.out.find(report);
  EXPECT_NE(at, std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("totals different", at + report.size()), std::string::npos);

  EXPECT_EQ(RunLogCsv(folder, {"-check", "missing.csv"}).exitCode, 5);
}

// A file that cannot be made ends the run at its line: every row before it
// written, none after.
TEST(LogCsvProgram, ErrorFileThatCannotBeMadeEndsTheRunAtItsLine) {
  TempFolder folder;
  LogGenerator gen(kHost, 1);
  gen.StartRun({2024, 5, 17, 14, 30, 0});
  gen.FillMixed(300, 3);
  gen.SetPageFault(PageFault::kBadCrc);
  gen.AddData(0, 0, kUnitA, {2024, 5, 17, 11, 0, 0}, 1, {5});
  gen.ClosePage();
  gen.FillMixed(300, 4);
  WriteLog(folder, gen);
  ASSERT_TRUE(platform::CreateFolder(folder.File("RefTavixHostLog-" + kHost + "_errors.txt")));
  const auto result = RunLogCsv(folder, {kLogArg});
  EXPECT_EQ(result.exitCode, 19);
  EXPECT_NE(result.out.find(">Error: Cannot open error file\r\n"), std::string::npos) << result.out;

  ASSERT_EQ(gen.ExpectedErrors().size(), 1u);
  const unsigned badPage = gen.ExpectedErrors()[0].page;
  std::map<std::string, std::size_t> before;
  std::string lastRecord;
  for (const auto& row : gen.Expected()) {
    const auto record = row.columns.find("Record");
    if (record == row.columns.end() || std::stoul(record->second) >= badPage) continue;
    ++before[row.file];
    if (row.file == "main") lastRecord = record->second;
  }
  const auto main = ReadCsv(folder.File("RefTavixHostLog-" + kHost + ".tmp"));
  const auto events = ReadCsv(folder.File("EventTavixHostLog-" + kHost + ".csv"));
  EXPECT_GT(before["main"], 1000u);
  EXPECT_EQ(main.size() - 1, before["main"]);
  EXPECT_EQ(events.size() - 1, before["event"]);
  EXPECT_EQ(Column(main, main.size() - 1, "Record"), lastRecord);
}

// The diff file's rows are the main file's own bytes from the matching run on.
TEST(LogCsvProgram, DiffFromARunDeepInTheLogRepeatsTheMainRowsFromThere) {
  TempFolder folder;
  LogGenerator gen(kHost, 1);
  gen.StartRun({2024, 5, 17, 14, 30, 0});
  gen.FillMixed(250, 5);
  gen.StartRun({2024, 5, 18, 6, 15, 0});
  gen.FillMixed(250, 6);
  WriteLog(folder, gen);
  ASSERT_TRUE(platform::WriteFileAtomic(folder.File("logscan.last"),
                                        "logscan state\r\n" + kHost + " 2024-05-18 06:15:00\r\n"));
  ASSERT_EQ(RunLogCsv(folder, {kLogArg}).exitCode, 0);
  const std::string main = ReadFileText(folder.File("RefTavixHostLog-" + kHost + ".csv"));
  const std::string diff = ReadFileText(folder.File("DiffTavixHostLog-" + kHost + ".csv"));
  const std::size_t header = main.find('\n') + 1;
  const std::size_t from = main.find("\n0769,000000000042,2024-05-18,06:15:00,") + 1;
  ASSERT_GT(from, header);
  ASSERT_GT(main.size() - from, 500000u);
  EXPECT_TRUE(diff == main.substr(0, header) + main.substr(from));
}

// A second conversion replaces its files; what the user made of them stays:
// a file's mode, a link to elsewhere, a second name of the same file.
TEST(LogCsvProgram, ConvertingAgainKeepsWhatTheOutputFilesAre) {
  TempFolder folder;
  LogGenerator gen(kHost, 1);
  gen.FillEveryKind(false);
  WriteLog(folder, gen);
  ASSERT_EQ(RunLogCsv(folder, {kLogArg}).exitCode, 1);
  const std::string event = folder.File("EventTavixHostLog-" + kHost + ".csv");
  const std::string import = folder.File("TavixHostDataLog-" + kHost + ".csv");
  const std::string serial = folder.File("RefTavixHostDataLog-" + kHost + ".csv");
  const std::string importText = ReadFileText(import), serialText = ReadFileText(serial);
  ASSERT_FALSE(importText.empty());
  ASSERT_EQ(::chmod(event.c_str(), 0600), 0);
  ASSERT_TRUE(platform::WriteFileAtomic(folder.File("kept.csv"), ""));
  ASSERT_EQ(::unlink(import.c_str()), 0);
  ASSERT_EQ(::symlink("kept.csv", import.c_str()), 0);
  ASSERT_EQ(::link(serial.c_str(), folder.File("second-name.csv").c_str()), 0);
  ASSERT_TRUE(platform::AppendToFile(serial, "old\n", false));

  ASSERT_EQ(RunLogCsv(folder, {kLogArg}).exitCode, 1);
  struct stat st{};
  ASSERT_EQ(::stat(event.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::lstat(import.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFileText(folder.File("kept.csv")), importText);
  EXPECT_EQ(ReadFileText(folder.File("second-name.csv")), serialText);
}

}  // namespace
