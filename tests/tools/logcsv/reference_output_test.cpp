// The converter's files, standard output and exit codes on a few logs,
// compared with the output stored beside this test. That output was written
// by the multi-threaded converter this one replaced, byte for byte; the one
// place where the two differ by design is a serial data item over 50 bytes,
// which stopped that converter with exit 28 and is now left out of the unit
// files (SerialItemLongerThanFiftyBytesIsLeftOutOfTheUnitFiles), so no log
// here holds one.
//
// The logs come from the generators with fixed seeds. For the small log the
// whole files are stored; for the others each file's size and digest. After
// an intended change of output, run this test with LOGCSV_WRITE_REFERENCE=1
// to store the new output, and review the difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/support/hostlog/hostile_log.h"
#include "tests/support/hostlog/log_generator.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::ReadFileText;
using testsupport::TempFolder;
using testsupport::hostlog::LogGenerator;
using testsupport::hostlog::PageFault;

const std::string kHost = "0769000000000042";
const std::string kLogArg = "download\\TavixHostLog-" + kHost + ".txt";
const std::string kMainCsv = "RefTavixHostLog-" + kHost + ".csv";

std::string Program() {
  const char* bin = std::getenv("CORVANE_BIN_DIR");
  return (bin && *bin ? std::string(bin) : platform::ExecutableFolder()) + "/logcsv";
}

bool Writing() {
  const char* write = std::getenv("LOGCSV_WRITE_REFERENCE");
  return write && *write == '1';
}

// FNV-1a, 64 bits: enough to tell any change of a file's bytes.
std::string Digest(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  char out[40];
  std::snprintf(out, sizeof out, "%zu %016llx", text.size(), static_cast<unsigned long long>(hash));
  return out;
}

// Every file below the folder but the inputs, by path.
void Snapshot(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& files) {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(folder, "*", entries);
  for (const auto& e : entries) {
    const std::string name = prefix + e.name;
    if (name == "download" || name == "logscan.last" || name == "in.csv") continue;
    if (e.isFolder) Snapshot(folder + "/" + e.name, name + "/", files);
    else files[name] = ReadFileText(folder + "/" + e.name);
  }
}

void WriteLog(const TempFolder& folder, const std::string& text, const std::string& name = "TavixHostLog-" + kHost) {
  ASSERT_TRUE(platform::CreateFolder(folder.File("download")));
  ASSERT_TRUE(platform::WriteFileAtomic(folder.File("download/" + name + ".txt"), text));
}

struct ReferenceCase {
  const char* name;
  std::function<void(const TempFolder&)> prepare;
  std::vector<std::vector<std::string>> runs;
  bool wholeFiles = false;
};

std::vector<ReferenceCase> Cases() {
  return {
      {"every_kind",
       [](const TempFolder& folder) {
         LogGenerator gen(kHost, 1);
         gen.FillEveryKind(false);
         gen.StartRun({2024, 5, 18, 6, 15, 0});
         gen.FillMixed(6, 7);
         WriteLog(folder, gen.Text());
         platform::WriteFileAtomic(folder.File("logscan.last"), "state\r\n" + kHost + " 2024-05-18 06:15:00\r\n");
       },
       {{kLogArg}, {"-raw", kLogArg}, {"-check", kMainCsv}},
       true},
      // Several runs, converted twice; old files of ours longer than the new
      // ones, a stale temporary file.
      {"runs",
       [](const TempFolder& folder) {
         LogGenerator gen(kHost, 9950);
         for (int run = 0; run < 3; ++run) {
           gen.StartRun({2024, 5, 17 + run, 6, 15, 0});
           gen.FillMixed(100, 40 + run);
           gen.SetPageFault(run == 1 ? PageFault::kBadCrc : PageFault::kMissingEquals);
           gen.FillMixed(1, 50 + run);
         }
         WriteLog(folder, gen.Text());
         platform::WriteFileAtomic(folder.File("logscan.last"), "state\r\n" + kHost + " 2024-05-18 06:15:00\r\n");
         platform::WriteFileAtomic(folder.File("RefTavixHostLog-" + kHost + ".tmp"), std::string(100000, 't'));
         platform::WriteFileAtomic(folder.File("DiffTavixHostLog-" + kHost + ".csv"), std::string(300000, 'd'));
         platform::CreateFolder(folder.File("UnitEventSets"));
         platform::WriteFileAtomic(folder.File("UnitEventSets/UnitEvents_0769000000001001.csv"),
                                   std::string(300000, 'o'));
       },
       {{kLogArg}, {kLogArg}, {"-check", kMainCsv}}},
      {"hostile",
       [](const TempFolder& folder) {
         WriteLog(folder, testsupport::hostlog::HostileLog(11, {.lines = 500, .lineEnd = ""}));
       },
       {{kLogArg}, {"-raw", kLogArg}}},
      // A log without a header line, named for a host whose ESN starts with
      // 769; an empty log.
      {"no_header",
       [](const TempFolder& folder) {
         LogGenerator gen("7690000000000042", 1);
         gen.FillMixed(30, 77);
         WriteLog(folder, gen.Text(), "TavixHostLog-7690000000000042");
       },
       {{"download\\TavixHostLog-7690000000000042.txt"}}},
      {"empty", [](const TempFolder& folder) { WriteLog(folder, ""); }, {{kLogArg}, {"-raw", kLogArg}}, true},
      // The error file cannot be made: the run ends at the first faulty page.
      {"cut_short",
       [](const TempFolder& folder) {
         LogGenerator gen(kHost, 1);
         gen.StartRun({2024, 5, 17, 14, 30, 0});
         gen.FillMixed(60, 3);
         gen.SetPageFault(PageFault::kBadCrc);
         gen.FillMixed(60, 4);
         WriteLog(folder, gen.Text());
         platform::CreateFolder(folder.File("RefTavixHostLog-" + kHost + "_errors.txt"));
       },
       {{kLogArg}}},
      // Check mode on rows a converter never writes: Record fields of 18 and
      // more digits, negative and missing numbers, quoted line breaks.
      {"check",
       [](const TempFolder& folder) {
         std::mt19937 random(5);
         const auto number = [&]() -> std::string {
           switch (random() % 8) {
             case 0: return "999999999999999999";
             case 1: return "-" + std::to_string(random());
             case 2: return "";
             case 3: return "12345678901234567890123";
             default: return std::to_string(random() % 100);
           }
         };
         std::string csv = "junk line\r\nHost high,Host low,ExDate (ymd),ExTime (hms),Record,Error,Dump,ESN high,"
                           "ESN low,Din,Date (ymd),Time (hms),DOW,Type,Flags,Extra,TQual,FQual,Max Flow,Total Hi,"
                           "Total Lo,Diff Total,Tariff\n";
         for (int i = 0; i < 2000; ++i) {
           // Drawn from the last field to the first, in that order: the stored
           // output was made from rows built in one expression whose operands
           // were evaluated from the right, an order the language leaves to
           // the compiler.
           const std::string lineEnd = random() % 2 ? "\r\n" : "\n";
           const std::string tariff = random() % 9 == 0 ? "\"a,\nb\"" : "";
           const std::string totalLow = number();
           const std::string totalHigh = number();
           const std::string time = random() % 5 ? "08:00:00" : number();
           const std::string date = random() % 5 ? "2024-05-17" : number();
           const std::string din = number();
           const std::string esnLow = std::to_string(random() % 4);
           const std::string recordFraction = number();
           const std::string recordWhole = number();
           csv += "0769,000000000042,2024-05-17,14:30:00," + recordWhole + "." + recordFraction + ",0,,0769," + esnLow +
                  "," + din + "," + date + "," + time + ",5,0,1,0,2,0,0," + totalHigh + "," + totalLow + ",," + tariff +
                  lineEnd;
         }
         platform::WriteFileAtomic(folder.File("in.csv"), csv);
       },
       {{"-check", "in.csv"}}},
  };
}

struct RunOutput {
  std::string manifest;  // the run's exit code, and size and digest of its output and every file
  std::map<std::string, std::string> texts;  // the output and every file, whole
};

RunOutput Convert(const TempFolder& folder, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {Program()};
  argv.insert(argv.end(), args.begin(), args.end());
  platform::SpawnOptions options;
  options.workingFolder = folder.Path();
  options.pipeStdout = true;
  options.mergeStderr = true;
  const auto result = platform::RunProcess(argv, "", 60000, options);
  EXPECT_FALSE(result.startError || result.timedOut);
  RunOutput out;
  out.manifest = "run";
  for (const std::string& arg : args) out.manifest += " " + arg;
  out.manifest += "\nexit " + std::to_string(result.exitCode) + "\nstdout " + Digest(result.out) + "\n";
  out.texts["stdout"] = result.out;
  Snapshot(folder.Path(), "", out.texts);
  for (const auto& [name, text] : out.texts)
    if (name != "stdout") out.manifest += "file " + name + " " + Digest(text) + "\n";
  return out;
}

// The first line where two texts differ, for a message that shows it.
std::string FirstDifference(const std::string& want, const std::string& got) {
  std::size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  const std::size_t line = want.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = line == std::string::npos ? 0 : line + 1;
  return "at byte " + std::to_string(at) + ":\n want: " + want.substr(from, want.find('\n', at) - from) +
         "\n  got: " + got.substr(from, got.find('\n', at) - from);
}

// Whole files of a run: its output and the files it wrote (a file renamed
// is left to the digests).
void CompareWholeFiles(const std::string& runFolder, const std::map<std::string, std::string>& texts,
                       const std::map<std::string, std::string>& before) {
  for (const auto& [name, written] : texts) {
    const std::string& text = written;  // clang 14 lets no lambda capture a structured binding
    const bool old = std::any_of(before.begin(), before.end(), [&](const auto& file) { return file.second == text; });
    if (name != "stdout" && old) continue;
    const std::string path = runFolder + "/" + name;
    if (Writing()) {
      ASSERT_TRUE(platform::CreateFolder(platform::DirName(path)));
      ASSERT_TRUE(platform::WriteFileAtomic(path, text));
    } else if (const std::string want = ReadFileText(path); want != text) {
      ADD_FAILURE() << runFolder << ", " << name << " " << FirstDifference(want, text);
    }
  }
}

TEST(LogCsvReferenceOutput, FilesOutputAndExitCodesAreThoseStored) {
  const std::string stored = LOGCSV_REFERENCE_DIR;
  for (const ReferenceCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.prepare(folder);
    std::string manifest;
    std::map<std::string, std::string> before;
    for (std::size_t run = 0; run < c.runs.size(); ++run) {
      RunOutput out = Convert(folder, c.runs[run]);
      manifest += out.manifest;
      if (c.wholeFiles) CompareWholeFiles(stored + "/" + c.name + "/" + std::to_string(run + 1), out.texts, before);
      before = std::move(out.texts);
    }
    const std::string manifestPath = stored + "/" + c.name + ".txt";
    if (Writing()) ASSERT_TRUE(platform::WriteFileAtomic(manifestPath, manifest));
    else EXPECT_EQ(ReadFileText(manifestPath), manifest);
  }
}

}  // namespace
