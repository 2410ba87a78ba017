// Writing a capture into a simulated v3 host on a real pseudo-terminal: the
// erase and frame sequence, the store read back through the program's own
// reader, the attempts per packet, the failure's effects, the record in a
// real user database and the programming log.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "configdb/connections/db_connections.h"
#include "devicelink/link/binary_frame.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "platform/clock.h"
#include "sysdef/host/capture_reader.h"
#include "sysdef/capture/host_capture.h"
#include "sysdef/capture/host_packet.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/host_action_rules.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_host_v3.h"
#include "tests/support/temp_folder.h"
#include "tests/support/userdb/standard_user_db.h"
#include "unitsetup/capture/capture_write.h"
#include "unitsetup/capture/capture_write_prog_log.h"

#include <sqlite3.h>

namespace capture {
namespace {

using devicelink::DeviceType;
using Bytes = std::vector<uint8_t>;

class RecordedHost final : public CaptureWriteHost {
public:
  void ShowHostSystem(const std::string& name, const std::string& version) override {
    shown.push_back(name + "|" + version);
  }
  bool ReconnectAndIdentify() override {
    ++reconnects;
    return devicelink::CommsConnect() == 0;
  }
  bool ConnectedHostV3() override { return true; }
  std::string ConnectedEsn() override { return "0769000000004321"; }
  std::vector<std::string> shown;
  int reconnects = 0;
};

class RecordedProgress final : public CaptureWriteProgress {
public:
  void Text(const std::string& text) override { texts.push_back(text); }
  void Range(int steps) override { ranges.push_back(steps); stepsInRange.push_back(0); }
  void Step() override {
    if (!stepsInRange.empty()) ++stepsInRange.back();
  }
  std::vector<std::string> texts;
  std::vector<int> ranges, stepsInRange;
};

// A capture of `blocks` packets: one archive section whose content fills
// all but the two end bytes of the last block.
sysdef::HostPacketList CaptureOfBlocks(int blocks) {
  Bytes content(static_cast<std::size_t>(blocks) * sysdef::kCaptureBlockData - 2);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7 + 3);
  sysdef::HostPacketList packets;
  EXPECT_EQ(sysdef::AppendSectionPackets(packets, sysdef::kSectionArchive, content, 0), blocks);
  return packets;
}

class CaptureWriteTest : public ::testing::Test {
protected:
  CaptureWriteTest() : scoped_(clock_) {
    // Unacknowledged packets wait out their whole time-outs: a short real
    // slice keeps that quick.
    clock_.SetRealPollSlice(5);
    Reset();
  }
  ~CaptureWriteTest() override {
    devicelink::CommsClosePort();
    Reset();
  }
  static void Reset() {
    devicelink::ResetLinkState();
    devicelink::FrameReceiverOfLink().Reset();
    devicelink::CommsAbortFlag().store(0);
  }
  // A v3 host reached over a host's link, as the main dialog connects it.
  void Open(testsupport::SimUnit& unit) {
    devicelink::ConnectionSettings s;
    s.port = unit.Path();
    s.deviceType = DeviceType::HostV3;
    s.linkType = DeviceType::HostV1;
    devicelink::ApplyConnectionSettings(s);
    ASSERT_EQ(devicelink::CommsOpenPort(0), 0);
  }
  CaptureWriteJob Job(const sysdef::HostPacketList& packets) {
    CaptureWriteJob job;
    job.packets = &packets;
    job.systemName = "Modbus Default";
    job.systemVersion = "20240101_120000";
    job.hostVersion = "v3.10";
    return job;
  }
  static testsupport::SimDialect HostDialect() {
    return testsupport::SimDialect::Host().With(
        testsupport::HostRestartRules(testsupport::RadioHostBanner("v3.10")));
  }
  // The frames that carried capture packets: their block numbers in order.
  static std::vector<int> PacketBlocks(testsupport::SimUnit& unit) {
    std::vector<int> blocks;
    for (const testsupport::SimFrame& f : unit.Frames())
      if (f.type == 0xD8 && f.payload.size() > 3 && f.payload[0] == sysdef::kCapturePacketType)
        blocks.push_back(f.payload[1] | f.payload[2] << 8);
    return blocks;
  }

  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_;
  RecordedHost host_;
  RecordedProgress progress_;
};

TEST_F(CaptureWriteTest, NinePacketsAreErasedWrittenAndReadBackAfterTheRestart) {
  testsupport::TempFolder folder;
  {
    std::ofstream(folder.File(configdb::kUserDatabaseFileName), std::ios::binary)
        << testsupport::userdb::StandardUserDbFiles().user;
  }
  testsupport::SimHostV3 store;
  testsupport::SimUnit unit(HostDialect());
  store.Attach(unit);
  Open(unit);
  const sysdef::HostPacketList packets = CaptureOfBlocks(9);
  CaptureWriteJob job = Job(packets);
  job.programFolder = folder.Path();

  const CaptureWriteResult result = WriteHostCapture(job, host_, progress_);
  EXPECT_EQ(result.outcome, WriteOutcome::Written);
  EXPECT_EQ(result.recordResult, 0);
  EXPECT_EQ(host_.reconnects, 1);

  // E = (9 + 3) / 4 + 2 = 5: sectors 0 to 5, then the nine packets once each
  // and the restart.
  std::vector<std::string> commands;
  for (const std::string& c : unit.Commands())
    if (!c.empty()) commands.push_back(c);
  const std::vector<std::string> before = {"flash erase 0", "flash erase 1", "flash erase 2", "flash erase 3",
                                           "flash erase 4", "flash erase 5", "reset now",     "reset now"};
  ASSERT_GE(commands.size(), before.size());
  EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + before.size()), before);
  EXPECT_EQ(PacketBlocks(unit), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(store.Erased(), (std::vector<int>{0, 1, 2, 3, 4, 5}));

  // The Saving dialog: E + 1 erase steps (sectors 0 to 5), then one per packet, the restart
  // and the reconnect.
  EXPECT_EQ(progress_.texts, (std::vector<std::string>{"Erasing\nPlease wait", "Writing Host Capture"}));
  EXPECT_EQ(progress_.ranges, (std::vector<int>{5 + 1, 9 + 2}));
  EXPECT_EQ(progress_.stepsInRange, (std::vector<int>{5 + 1, 9 + 2}));
  EXPECT_EQ(host_.shown, (std::vector<std::string>{"|", "Modbus Default|20240101_120000"}));

  // What the host keeps reads back through the program's reader.
  for (std::size_t k = 0; k < packets.size(); ++k)
    EXPECT_EQ(store.Store().at(k), sysdef::KeptCaptureBlock(packets[k])) << "block " << k;
  sysdef::CaptureBlockList blocks;
  {
    devicelink::LinkSession link;
    EXPECT_EQ(sysdef::ReadHostCapture(link, sysdef::kSectionArchive, sysdef::kReadCollect, 0, 12, blocks), 8);
  }
  Bytes joined;
  ASSERT_EQ(sysdef::JoinCaptureBlocks(blocks, &joined), 9 * sysdef::kCaptureBlockData);
  for (std::size_t k = 0; k < packets.size(); ++k) {
    const Bytes& frame = packets[k].frame;
    // The packet's section data: after length (2), type, block (2), kind, flags; before the CRC.
    EXPECT_TRUE(std::equal(frame.begin() + 7, frame.end() - 2,
                           joined.begin() + static_cast<std::ptrdiff_t>(k * sysdef::kCaptureBlockData)))
        << "packet " << k;
  }

  // The record names the host, the system and its version stamp.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder.File(configdb::kUserDatabaseFileName).c_str(), &db), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT LastProgHostESN, LastProgSysLMT, LastProgDateTime IS NOT NULL FROM Systems "
                               "WHERE SystemName = 'Modbus Default'",
                               -1, &q, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "0769000000004321");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)), "20240101_120000");
  EXPECT_EQ(sqlite3_column_int(q, 2), 1);
  sqlite3_finalize(q);
  sqlite3_close(db);
}

// Each packet has three attempts of its own: two packets that need two and
// three attempts still make a write, where a budget shared across packets
// would have run out. A packet never acknowledged ends the write with the
// host shown empty and the port closed.
TEST_F(CaptureWriteTest, AttemptsAreCountedPerPacket) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> drops;  // block, acknowledgements withheld
    WriteOutcome outcome;
    std::vector<int> sent;
    std::string reply;  // the host's answer to every packet; "" its acknowledgement
  };
  // A host that answers with lines longer than the link reads at once, and
  // with a type that is not the capture's, never acknowledges.
  const std::string chatter = std::string(2000, 'x') + "\r\nBinary_task C1\r\nBinary_task\r\n";
  const Case cases[] = {
      {"second and third attempts", {{2, 2}, {3, 1}}, WriteOutcome::Written, {0, 1, 2, 2, 2, 3, 3, 4, 5}, ""},
      {"never acknowledged", {{1, -1}}, WriteOutcome::NotAcknowledged, {0, 1, 1, 1}, ""},
      {"answers that are no acknowledgement", {}, WriteOutcome::NotAcknowledged, {0, 0, 0}, chatter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::SimHostV3 store;
    testsupport::SimUnit unit(HostDialect());
    store.Attach(unit);
    for (const auto& [block, times] : c.drops) store.DropAcks(block, times);
    if (!c.reply.empty()) store.SetPacketReply(c.reply);
    Open(unit);
    host_ = RecordedHost{};
    const sysdef::HostPacketList packets = CaptureOfBlocks(6);
    const CaptureWriteResult result = WriteHostCapture(Job(packets), host_, progress_);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(PacketBlocks(unit), c.sent);
    if (c.outcome == WriteOutcome::Written) {
      EXPECT_EQ(store.Written(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
      continue;
    }
    EXPECT_EQ(result.failedPacket, c.sent.back());
    EXPECT_EQ(host_.reconnects, 0);
    ASSERT_FALSE(host_.shown.empty());
    EXPECT_EQ(host_.shown.back(), "|") << "the erased host no longer holds the system being written";
    EXPECT_FALSE(devicelink::CommsPortIsOpen());
    EXPECT_EQ(unit.CountCommand("reset now"), 0);
  }
}

TEST(ProgLog, HeaderOnceThenOneLinePerEntry) {
  testsupport::TempFolder folder;
  ProgLogEntry entry{folder.Path(), "0769000000004321", "Farm", "20240101_120000", "Write host", 0, 1};
  entry.when = 1767225600;  // a fixed instant; the line shows it in local time
  ASSERT_TRUE(AppendProgLog(entry));
  entry.comment = "Write RTU 0753000000000101";
  ASSERT_TRUE(AppendProgLog(entry));
  const std::string text = testsupport::ReadFileText(folder.File(kProgLogName));
  const std::tm t = platform::LocalTime(entry.when);
  char when[32];
  std::strftime(when, sizeof when, "%Y/%m/%d,%H:%M:%S", &t);
  const std::string line = std::string(when) + ",\"0769000000004321\",Farm,20240101_120000,";
  EXPECT_EQ(text, "Date,Time,ESN,System,Version,Comment\r\n" + line + "Write host\r\n" + line +
                      "Write RTU 0753000000000101\r\n");
  // A log an earlier build wrote with bare LF line ends is continued, not
  // headed again.
  const std::string earlier = "Date,Time,ESN,System,Version,Comment\n2020/01/01,00:00:00,\"1\",Old,v,Write host\n";
  std::ofstream(folder.File(kProgLogName), std::ios::binary) << earlier;
  ASSERT_TRUE(AppendProgLog(entry));
  EXPECT_EQ(testsupport::ReadFileText(folder.File(kProgLogName)), earlier + line + "Write RTU 0753000000000101\r\n");
  // A folder that is not known writes nothing.
  entry.systemFolder = "";
  EXPECT_FALSE(AppendProgLog(entry));
}

}  // namespace
}  // namespace capture
