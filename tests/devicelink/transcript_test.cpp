/*
 * Drives the export transcript, playback, problem table, serial port list and country lookup
 * through their public calls. An export is opened with a path and a number of agreeing reads; each
 * capture sends a command through a LinkSession, rereads the answer until that many reads agree or
 * a cap is hit, and writes it once. Closing writes "End of Export" after the captures. Playback
 * opens a saved export and feeds its lines to a session's calls in place of a port. The problem
 * table and port list are global, so their tests clear or rebuild them first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

#include "devicelink/settings/port_list.h"
#include "devicelink/shared/problem_table.h"
#include "platform/files.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"

namespace devicelink {
namespace {

using testsupport::SimUnit;

// Each export file is expected to begin with these two lines.
const std::string kHeader = "ExportV3system\r\nExported by Corvane Version v3.26.52\r\n";

// Returns whatever the platform read left in text; the result of ReadWholeFile is not checked.
std::string ReadFile(const std::string& path) {
  std::string text;
  platform::ReadWholeFile(path, text);
  return text;
}

// Members are built in declaration order, so clock_ exists before scoped_ installs it and is
// destroyed after scoped_ removes it.
class TranscriptTest : public LinkTest {
protected:
  // Reads that time out cost real time only in short slices.
  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  testsupport::TempFolder temp_;
  std::string Path(const char* name) { return temp_.Path() + "/" + name; }
};

TEST_F(TranscriptTest, ExportWritesEachAnswerOnceAfterTwoReadsAgree) {
  SimUnit unit(testsupport::HostRules().Add("show cfg", "a=1\r\nb=2\r\nok\r\n"));
  // The first read of "show io" differs in its third line from the later ones.
  unit.Add("show io", "x\r\ny\r\nz2\r\nok\r\n");
  // This rule answers only once, so the first "show io" reply ends in z1 and the later ones in z2.
  unit.AddRule({"show io", "x\r\ny\r\nz1\r\nok\r\n", testsupport::SimRule::Match::Exact, nullptr, 1});
  Open(unit, DeviceType::HostV1);
  const std::string path = Path("export.txt");
  // The third argument is the number of reads that must agree; here two.
  ASSERT_TRUE(ExportOpen(path, 3, 2));
  const std::string cfg = "show cfg", io = "show io", ok = "ok";
  std::string out;
  LinkSession link;
  EXPECT_TRUE(ExportCapture(link, &cfg, &ok, &out));
  EXPECT_EQ(out, "show cfg\r\na=1\r\nb=2\r\nok\r\n");
  // Two reads of "show cfg" agree at once, so the command is sent twice.
  EXPECT_EQ(unit.CountCommand("show cfg"), 2);
  EXPECT_TRUE(ExportCapture(link, &io, &ok, &out));
  EXPECT_EQ(out, "show io\r\nx\r\ny\r\nz2\r\nok\r\n");
  // The first read disagrees with the next two, so three sends are needed before two reads agree;
  // the z2 answer is the one kept.
  EXPECT_EQ(unit.CountCommand("show io"), 3);
  EXPECT_FALSE(ExportLastCaptureDisagreed());
  // The text is written as given; "%" and "%s" are not treated as a format.
  EXPECT_TRUE(ExportWrite("100% literal %s\r\n"));
  EXPECT_TRUE(ExportClose());
  EXPECT_EQ(ReadFile(path), kHeader + "show cfg\r\na=1\r\nb=2\r\nok\r\n" + "show io\r\nx\r\ny\r\nz2\r\nok\r\n" +
                                "100% literal %s\r\nEnd of Export\r\n");
}

TEST_F(TranscriptTest, AnswerWithARunningClockEndsAfterBoundedReads) {
  SimUnit unit(testsupport::HostRules());
  std::atomic<int> tick{0};
  // The generator gives a different time on every call, with -1 letting the rule answer any number
  // of times.
  unit.AddRule({"time", "", testsupport::SimRule::Match::Exact,
                [&](SimUnit&, const std::string&) { return "Time=10:00:" + std::to_string(10 + tick++) + "\r\nok\r\n"; },
                -1});
  Open(unit, DeviceType::HostV1);
  ASSERT_TRUE(ExportOpen(Path("clock.txt"), 3, 3));
  const std::string time = "time", ok = "ok";
  std::string out;
  LinkSession link;
  ExportCapture(link, &time, &ok, &out);
  EXPECT_TRUE(ExportLastCaptureDisagreed());
  // No two reads ever agree, so the capture stops at kMaxCaptureReads and marks the disagreement
  // while still giving an answer.
  EXPECT_EQ(unit.CountCommand("time"), kMaxCaptureReads);
  EXPECT_NE(out.find("Time=10:00:"), std::string::npos);
  ExportClose();
}

TEST_F(TranscriptTest, LongLinesPassesZeroAndFailedReads) {
  SimUnit unit(testsupport::HostRules().Add("long", std::string(198, 'x') + "\r\nok\r\n").Add("cut", "half\r\n"));
  Open(unit, DeviceType::HostV1);
  const std::string path = Path("long.txt");
  ASSERT_TRUE(ExportOpen(path, 3, 1));
  const std::string longCmd = "long", cut = "cut", ok = "ok";
  std::string out;
  LinkSession link;
  EXPECT_TRUE(ExportCapture(link, &longCmd, &ok, &out));
  // A 198-character line is kept whole in the output.
  EXPECT_EQ(out, "long\r\n" + std::string(198, 'x') + "\r\nok\r\n");
  // A read that times out ends the capture; what came is written.
  EXPECT_FALSE(ExportCapture(link, &cut, &ok, &out));
  // The "cut" answer never sends "ok", so the read times out on the fake clock; the capture
  // returns false but the partial answer is still written.
  EXPECT_EQ(out, "cut\r\nhalf\r\n");
  EXPECT_TRUE(ExportClose());
  EXPECT_EQ(ReadFile(path), kHeader + "long\r\n" + std::string(198, 'x') + "\r\nok\r\n" + "cut\r\nhalf\r\n" +
                                "End of Export\r\n");

  // Passes 0 after a close: the following captures read and write nothing.
  ASSERT_TRUE(ExportOpen(Path("zero.txt"), 3, 0));
  // With zero passes a capture sends nothing, returns false and leaves out empty.
  EXPECT_EQ(ExportAgreementPasses(), 0);
  const int before = static_cast<int>(unit.Commands().size());
  EXPECT_FALSE(ExportCapture(link, &longCmd, &ok, &out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(static_cast<int>(unit.Commands().size()), before);
  ExportClose();
  // An empty path fails to open, and then capture, write and close all fail because no export is
  // open.
  EXPECT_FALSE(ExportOpen("", 3, 2));
  EXPECT_FALSE(ExportCapture(link, &longCmd, &ok, &out));
  EXPECT_FALSE(ExportWrite("x"));
  EXPECT_FALSE(ExportClose());
}

TEST_F(TranscriptTest, PlaybackFindsLinesAndFeedsTheExchange) {
  const std::string path = Path("saved.txt");
  ASSERT_TRUE(platform::WriteFileAtomic(path, "ExportV3system\r\nver   \r\nTavix Host v3.10\r\nok\r\nesn\r\n0012345\r\nok\r\n"));
  // A missing file returns -1 and leaves playback off.
  EXPECT_EQ(PlaybackOpen(Path("missing.txt"), 1), -1);
  EXPECT_EQ(PlaybackMode(), 0);
  ASSERT_EQ(PlaybackOpen(path, 1), 0);
  // With no line to look for, each call returns 1 and moves to the next line of the file.
  EXPECT_EQ(PlaybackFindLine(nullptr), 1);
  EXPECT_EQ(PlaybackLine(), "ExportV3system");
  EXPECT_EQ(PlaybackFindLine(nullptr), 1);
  EXPECT_EQ(PlaybackLine(), "ver");  // trailing white space removed

  // The exchange takes its replies from the file, without any port.
  LinkSession link;
  // The Playback flag makes the session look up "esn" in the file and serve the following lines as
  // the reply, with no port open.
  EXPECT_EQ(link.Send("esn", SendFlag::Echo | SendFlag::Playback), LinkResult::Ok);
  std::string line;
  ASSERT_EQ(link.ReadLine(line, 128, 10), LinkResult::Ok);
  EXPECT_EQ(line, "0012345");
  EXPECT_EQ(link.WaitOk(10), LinkResult::Ok);
  EXPECT_EQ(link.EnterTerminal(), LinkResult::Ok);

  const std::string absent = "absent";
  // A line not in the file returns -2, and the state persists for later calls until playback is
  // reopened or closed.
  EXPECT_EQ(PlaybackFindLine(&absent), -2);
  EXPECT_EQ(PlaybackFindLine(nullptr), -2);  // stays until reopened or closed
  PlaybackClose();
  EXPECT_EQ(PlaybackMode(), 0);
  ASSERT_EQ(PlaybackOpen(path, 0), 0);  // bit 0 clear: open but not playing
  // Opened with bit 0 of the mode clear, the file is open but no lines are served, so the call
  // returns 0.
  EXPECT_EQ(PlaybackFindLine(nullptr), 0);
}

TEST(ProblemTableTest, WordsBitsAndCount) {
  ProblemClearAll();
  // A full word counts as one problem, so the count goes by words with bits set, not by bits.
  ProblemStore(3, 65535);
  EXPECT_EQ(ProblemWord(3), 65535u);
  EXPECT_EQ(ProblemCount(), 1);
  // Word 14 and bit 32 are outside the table, so these sets change nothing and the count stays 1.
  ProblemSet(14, 0, 1);
  ProblemSet(0, 32, 1);
  EXPECT_EQ(ProblemCount(), 1);
  ProblemSet(0, 31, 1);
  EXPECT_EQ(ProblemTest(0, 31), 1);
  EXPECT_EQ(ProblemTest(0, 30), 0);
  EXPECT_EQ(ProblemTest(14, 0), 0);
  EXPECT_EQ(ProblemCount(), 2);
  ProblemSet(0, 31, 0);
  ProblemStore(3, 0);
  EXPECT_EQ(ProblemCount(), 0);
  // Storing into kProblemRecount does not count as a problem; the count stays 0.
  ProblemStore(kProblemRecount, 5);
  EXPECT_EQ(ProblemCount(), 0);

  // Two writers on different bits of one word lose nothing.
  std::thread a([] {
    for (int i = 0; i < 2000; ++i) ProblemSet(4, static_cast<uint16_t>(i % 16), 1);
  });
  std::thread b([] {
    for (int i = 0; i < 2000; ++i) ProblemSet(4, static_cast<uint16_t>(16 + i % 16), 1);
  });
  a.join();
  b.join();
  EXPECT_EQ(ProblemWord(4), 0xFFFFFFFFu);
  ProblemClearAll();
}

TEST(PortListTest, ListsPortsInNumberOrderWithTheirTexts) {
  testsupport::TempFolder temp;
  const std::string root = temp.Path();
  // The three roots point discovery at a built folder tree in place of the real device, sysfs and
  // by-id folders.
  platform::PortDiscoveryRoots roots{root + "/dev", root + "/sys", root + "/byid"};
  for (const char* d : {"/dev", "/sys/ttyUSB1/device", "/sys/ttyS0/device", "/drivers/ftdi_sio", "/drivers/port", "/byid"})
    platform::CreateFolder(root + d);
  for (const char* f : {"/dev/ttyUSB1", "/dev/ttyS0"}) platform::WriteFileAtomic(root + f, "");
  platform::WriteFileAtomic(root + "/sys/ttyS0/type", "4\n");
  ::symlink((root + "/drivers/ftdi_sio").c_str(), (root + "/sys/ttyUSB1/device/driver").c_str());
  // The legacy port's driver is called "port": a name, not a description.
  ::symlink((root + "/drivers/port").c_str(), (root + "/sys/ttyS0/device/driver").c_str());
  ::symlink("../dev/ttyUSB1", (root + "/byid/usb-FTDI_FT232R_A1-if00-port0").c_str());

  // The second argument adds a user entry, port 7 at /tmp/unit7, to the discovered ports.
  ASSERT_EQ(ListSerialPorts(roots, "7=/tmp/unit7"), 0);
  ASSERT_EQ(PortListCount(), 3);
  EXPECT_EQ(PortListNumber(0), 1u);
  EXPECT_EQ(PortListNumber(1), 7u);
  // The list is sorted by port number: the legacy port, then the user's port 7, then the USB port.
  EXPECT_EQ(PortListNumber(2), 34u);
  EXPECT_EQ(PortListFind(7), 1);
  EXPECT_EQ(PortListFind(2), -1);
  // ttyS0 has no by-id link, so its device path becomes the friendly name, and its driver link's
  // name gives DriverDesc.
  EXPECT_EQ(PortListText(0), "FriendlyName=" + root + "/dev/ttyS0 (COM1)\r\nDriverDesc=port\r\nDevicePath=" + root +
                                 "/dev/ttyS0\r\n")
      << "no by-id name: the device path describes it";
  // PortListValue points into the port's text just after "FriendlyName=", so the rest of the text
  // follows the value.
  EXPECT_STREQ(PortListValue(1, "FriendlyName"), "/tmp/unit7 (COM7)\r\nDevicePath=/tmp/unit7\r\n")
      << "the user's own entry shows its device";
  EXPECT_EQ(PortListText(2), "FriendlyName=usb-FTDI_FT232R_A1-if00-port0 (COM34)\r\nDriverDesc=ftdi_sio\r\nDevicePath=" +
                                 root + "/dev/ttyUSB1\r\n");
  EXPECT_EQ(std::string(PortListValue(2, "DriverDesc")).substr(0, 8), "ftdi_sio");
  // An index past the list or an unknown key gives a null pointer.
  EXPECT_EQ(PortListValue(3, "FriendlyName"), nullptr);
  EXPECT_EQ(PortListValue(0, "Nothing"), nullptr);

  roots.dev = root + "/none";
  // A missing device root returns 1 and leaves the list empty.
  EXPECT_EQ(ListSerialPorts(roots, ""), 1);
  EXPECT_EQ(PortListCount(), 0);
}

TEST(CountryTest, CodeFromTheLocalesTerritory) {
  // LC_ALL is saved so it can be restored or unset at the end, as other tests share the
  // environment.
  const char* saved = std::getenv("LC_ALL");
  const std::string keep = saved ? saved : "";
  const std::vector<Country> countries = {{"AU", 61, "Australia"}, {"IL", 972, "Israel"}};
  ::setenv("LC_ALL", "en_AU.UTF-8", 1);
  // The territory after the underscore in the locale, AU here, picks the table row; its name is
  // kept for CountryName.
  EXPECT_EQ(GetCountryCode(countries), 61);
  EXPECT_EQ(CountryName(), "Australia");
  ::setenv("LC_ALL", "he_IL.UTF-8", 1);
  EXPECT_EQ(GetCountryCode(countries), 972);
  EXPECT_EQ(CountryName(), "Israel");
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(GetCountryCode(countries), 0);  // a territory the table does not have
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(GetCountryCode(countries), 0);
  if (saved) ::setenv("LC_ALL", keep.c_str(), 1);
  else ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace devicelink
