// The text a converter file is given reaches its tap byte for byte, and the
// unit exports fed that way make the same files as the exports of the
// finished CSV files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/temp_folder.h"
#include "tools/logcsv/converter.h"
#include "tools/logcsv/output_file.h"
#include "tools/logcsv/streamed_exports.h"
#include "tools/logcsv/unit_exports.h"

namespace {

using namespace logcsv;

class RecordingTap final : public TextTap {
public:
  void Take(const char* text, std::size_t size) override { got.append(text, size); }
  std::string got;
};

// Rows of varying length, so that buffer ends fall anywhere in them.
std::string Rows(std::size_t atLeast) {
  std::string text;
  for (unsigned i = 0; text.size() < atLeast; ++i)
    text += "row " + std::to_string(i) + "," + std::string(i % 301, static_cast<char>('a' + i % 26)) + "\n";
  return text;
}

TEST(OutputFileTap, ReceivesWhatTheFileAndItsCopyReceive) {
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "writer threads" : "written directly");
    testsupport::TempFolder folder;
    BackgroundWriter writer;
    BackgroundWriter* w = background ? &writer : nullptr;
    OutputFile main, diff;
    RecordingTap mainTap, diffTap;
    ASSERT_TRUE(main.Open(folder.File("main.csv"), w, 0));
    ASSERT_TRUE(diff.Open(folder.File("diff.csv"), w, 1));
    main.TapTo(&mainTap);
    diff.TapTo(&diffTap);
    main.Write("main header\n");
    const std::string before = Rows(1000);
    main.Write(before);
    diff.Write("diff header\n");
    main.CopyTo(diff);
    const std::string body = Rows(2 * BackgroundWriter::kChunk + 12345);
    for (std::size_t at = 0, step = 1; at < body.size(); at += step, step = step * 7 % 4093 + 1)
      main.Write(body.substr(at, step));
    // The text reaches the taps while it is written, not only at the end.
    EXPECT_GE(mainTap.got.size(), BackgroundWriter::kChunk);
    main.WriteOwned("owned\n");
    main.Write("last\n");
    ASSERT_TRUE(main.Close());
    ASSERT_TRUE(diff.Close());
    const std::string mainText = "main header\n" + before + body + "owned\nlast\n";
    const std::string diffText = "diff header\n" + body + "owned\nlast\n";
    EXPECT_EQ(testsupport::ReadFileText(folder.File("main.csv")), mainText);
    EXPECT_EQ(testsupport::ReadFileText(folder.File("diff.csv")), diffText);
    EXPECT_TRUE(mainTap.got == mainText);
    EXPECT_TRUE(diffTap.got == diffText);
  }
}

TEST(OutputFileTap, FileMadeAgainKeepsOnlyTheNewText) {
  testsupport::TempFolder folder;
  const std::string path = folder.File("unit.csv");
  ASSERT_TRUE(platform::WriteFileAtomic(path, std::string(5000, 'o')));
  for (const std::string& text : {std::string("new\n"), Rows(9000), std::string()}) {
    OutputFile f;
    ASSERT_TRUE(f.Open(path));
    f.Write(text);
    ASSERT_TRUE(f.Close());
    EXPECT_TRUE(testsupport::ReadFileText(path) == text) << text.size();
  }
}

// Exports of hand-made CSV text: rows of several units, quoted fields with
// commas, quotes and line breaks inside, CR LF row ends, a line before the
// header.
const char kEventHeader[] =
    "Host high,ESN high,ESN low,Date (ymd),Time (hms),Type,Subtype,Event,Drops,Online,Offline,Arecs,Temp C,"
    "RSSI,RxRSSI,Vbatt,Batt State,RxL\n";
const char kDataHeader[] =
    "Host high,ESN high,ESN low,Date (ymd),Time (hms),Type,Subtype,Addr,CardIO,Size,Data,Control,Function,"
    "User high,User low\n";

std::string EventText(unsigned rows) {
  std::string text = "converted by hand\r\n";
  text += kEventHeader;
  for (unsigned i = 0; i < rows; ++i) {
    const unsigned type = i % 5 == 0 ? 254 : 250 + i % 2;
    const std::string event = i % 7 == 0 ? "\"Al,arm \"\"" + std::to_string(i) + "\"\"\r\nnext\"" : "Update";
    text += "\"0769,\"\"h\"\"\",0769,00000000000" + std::to_string(i % 3) + ",2024-01-01,00:00:" +
            std::to_string(i % 60) + "," + std::to_string(type) + ",3," + event + ",1,2,3,4,20.5,-70,-71," +
            (i % 4 == 0 ? "65535" : "3600") + ",OK," + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  }
  return text;
}

std::string DataText(unsigned rows, const std::string& lastRow) {
  std::string text = kDataHeader;
  for (unsigned i = 0; i < rows; ++i) {
    const bool probe = i % 3 != 0;
    const std::string cardIo = i % 2 ? "255" : "37";
    // A probe reading of 18 bytes: length 18, serial 1, two soil and two
    // temperature values; or a serial item of 4 bytes.
    const std::string data = probe ? "001200010064FF9C0C80F380" : "0A0B0C0D";
    text += "\"x,\"\"y\"\"\",0769,00000000000" + std::to_string(i % 2) + ",2024-01-02,01:02:0" +
            std::to_string(i % 10) + ",4," + (probe ? "2" : "3") + ",7," + cardIo + "," +
            std::to_string(data.size() / 2) + "," + data + ",5,6,7,8\n";
  }
  return text + lastRow;
}

class StreamedExportsTest : public ::testing::Test {
protected:
  void SetUp() override { saved_ = platform::CurrentFolder(); }
  void TearDown() override { platform::SetCurrentFolder(saved_); }

  // Every unit file below the folder, by name, with its text.
  static std::vector<std::pair<std::string, std::string>> UnitFiles(const testsupport::TempFolder& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* sub : {"UnitEventSets", "LogDataSets"}) {
      std::vector<platform::FolderEntry> entries;
      platform::ListFolder(folder.File(sub), "*", entries);
      for (const platform::FolderEntry& entry : entries) {
        const std::string name = std::string(sub) + "/" + entry.name;
        files.emplace_back(name, testsupport::ReadFileText(folder.File(name)));
      }
    }
    return files;
  }

  std::string saved_;
};

TEST_F(StreamedExportsTest, MakeTheFilesTheFileExportsMake) {
  const std::string events = EventText(400), data = DataText(300, "");
  const struct {
    const char* what;
    std::string events, data;
    int rc;
  } cases[] = {
      {"both exports", events, data, kExitOk},
      {"event CSV without a header", events.substr(events.find('\n', 40) + 1), data, kExitEventColumns},
      {"an item of 51 bytes", events,
       DataText(40, "x,0769,000000000001,2024-01-02,01:02:03,4,1,7,255,51," + std::string(102, '0') + "\n"),
       kExitSerialSize},
      {"data CSV without its Data column", events, "Host high,ESN high,ESN low\nx,1,2\n", kExitSerialColumns},
      {"empty inputs", "", "", kExitEventColumns},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder fromFiles, streamed;
    ASSERT_TRUE(platform::WriteFileAtomic(fromFiles.File("event.csv"), c.events));
    ASSERT_TRUE(platform::WriteFileAtomic(fromFiles.File("data.csv"), c.data));
    platform::SetCurrentFolder(fromFiles.Path());
    int fileRc = ExportUnitEvents(fromFiles.File("event.csv"));
    if (fileRc == kExitOk) fileRc = ExportUnitData(fromFiles.File("data.csv"));
    EXPECT_EQ(fileRc, c.rc);

    // Pieces of every size from one byte up split rows, quoted fields and
    // CR LF pairs; the two files' pieces come interleaved, as from the
    // converter's writers.
    platform::SetCurrentFolder(streamed.Path());
    StreamedExports exports;
    std::size_t eventAt = 0, dataAt = 0;
    for (std::size_t step = 1; eventAt < c.events.size() || dataAt < c.data.size(); step = step * 5 % 997 + 1) {
      const std::size_t e = std::min(step, c.events.size() - eventAt);
      const std::size_t d = std::min(step, c.data.size() - dataAt);
      exports.EventTap().Take(c.events.data() + eventAt, e);
      exports.DataTap().Take(c.data.data() + dataAt, d);
      eventAt += e;
      dataAt += d;
    }
    EXPECT_EQ(exports.Finish(), c.rc);

    const auto expected = UnitFiles(fromFiles), got = UnitFiles(streamed);
    if (c.rc == kExitOk) {
      EXPECT_EQ(expected.size(), 3u + 2u + 2u);  // event files of 3 units, probe and serial files of 2
    }
    EXPECT_TRUE(got == expected);
  }
}

}  // namespace
