/*
 * Checks the device link's binary framing: FrameReceiver building frames byte by byte, the payload
 * length limit, acknowledgement bytes and outbound sequence numbers, and the CRC-16/MODBUS
 * routine. Frame builds test frames in the layout the receiver reads. FeedAll pushes them through
 * Feed one byte at a time and keeps the last nonzero result. That result is the payload length for
 * a completed frame, or an error code. The CRC is checked against its known check value and, when
 * python3-crcmod is present, against that library.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "devicelink/link/binary_frame.h"
#include "platform/crc16.h"
#include "tests/support/crcmod_check.h"

namespace devicelink {
namespace {

std::vector<uint8_t> Frame(uint8_t seq, const std::vector<uint8_t>& payload, bool goodCrc = true) {
  // Two start bytes, the sequence, then payload length minus one with the high byte first. For {1,
  // 2, 3} the length bytes are 0x00 0x02.
  std::vector<uint8_t> f = {0x1E, 0xCF, seq, static_cast<uint8_t>((payload.size() - 1) >> 8),
                            static_cast<uint8_t>((payload.size() - 1) & 0xFF)};
  for (uint8_t b : payload) f.push_back(b);
  uint16_t crc = platform::Crc16Modbus(payload.data(), payload.size());
  if (!goodCrc) crc ^= 1;
  // The CRC covers only the payload and goes low byte first; a bad CRC flips its lowest bit.
  f.push_back(static_cast<uint8_t>(crc & 0xFF));
  f.push_back(static_cast<uint8_t>(crc >> 8));
  return f;
}

int FeedAll(FrameReceiver& rx, const std::vector<uint8_t>& bytes) {
  int last = 0;
  for (uint8_t b : bytes) {
    const int r = rx.Feed(b);
    if (r != 0) last = r;
  }
  return last;
}

TEST(FrameReceiverTest, CompletesGoodFramesAndDropsBadOnes) {
  FrameReceiver rx;
  // One byte from the 0xFFFF start gives the same CRC as Crc16Modbus over that single byte.
  const uint8_t crcLo = static_cast<uint8_t>(Crc16ModbusByte(0xFFFF, 0x41) & 0xFF);
  const uint8_t crcHi = static_cast<uint8_t>(Crc16ModbusByte(0xFFFF, 0x41) >> 8);
  EXPECT_EQ(FeedAll(rx, {0x1E, 0xCF, 0x05, 0x00, 0x00, 0x41, crcLo, crcHi}), 1);
  EXPECT_TRUE(rx.Ready());
  EXPECT_EQ(rx.FrameLength(), 1);
  EXPECT_EQ(rx.Payload()[0], 0x41);
  EXPECT_EQ(rx.LastSequence(), 0x05);
  // After a good frame Marker is 2. After a lone 0x1E it is 1, and after noise it is 0.
  EXPECT_EQ(rx.Marker(), 2);
  EXPECT_EQ(rx.State(), 0);

  FrameReceiver bad;
  EXPECT_EQ(FeedAll(bad, Frame(7, {1, 2, 3}, false)), 0);
  EXPECT_FALSE(bad.Ready());
  EXPECT_EQ(bad.State(), 0);
  // A bad CRC leaves the receiver idle, so the next frame completes with its length of 2.
  EXPECT_EQ(FeedAll(bad, Frame(8, {4, 5})), 2);  // idle for the next 0x1E

  FrameReceiver noise;
  noise.Feed(0x1E);
  EXPECT_EQ(noise.Marker(), 1);
  noise.Feed(0x41);
  EXPECT_EQ(noise.State(), 0);
  EXPECT_EQ(noise.Marker(), 0);
  noise.Feed(0x1E);
  noise.Feed(0x1E);  // a second 0x1E keeps waiting for 0xCF
  EXPECT_EQ(noise.State(), 1);
  // Bytes 6 and 7 of a one-byte frame are its two CRC bytes.
  EXPECT_EQ(FeedAll(noise, {0xCF, 1, 0, 0, 9, Frame(1, {9})[6], Frame(1, {9})[7]}), 1);
}

TEST(FrameReceiverTest, LengthLimitIs998) {
  FrameReceiver rx;
  // The length field 0x03E6 means 999 bytes, one over the limit, refused at the low byte.
  EXPECT_EQ(FeedAll(rx, {0x1E, 0xCF, 1, 0x03, 0xE6}), kFrameTooLong);
  EXPECT_EQ(rx.State(), 0);
  EXPECT_EQ(rx.Marker(), 0);
  EXPECT_EQ(FeedAll(rx, {0x1E, 0xCF, 1, 0x04}), kFrameTooLong);  // refused at the high byte
  std::vector<uint8_t> payload(998);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
  // 998 bytes, sent as 0x03E5, is the largest payload accepted.
  EXPECT_EQ(FeedAll(rx, Frame(2, payload)), 998);
  EXPECT_EQ(std::vector<uint8_t>(rx.Payload(), rx.Payload() + 998), payload);
}

TEST(FrameReceiverTest, AcknowledgeAndSequenceNumbers) {
  uint8_t ack[8];
  BuildAck(0x85, ack);
  // The sequence 0x85 appears as 0x05, with its high bit dropped.
  EXPECT_EQ(std::vector<uint8_t>(ack, ack + 8), (std::vector<uint8_t>{0x1F, 0xD8, 0x05, 0x00, 0x01, 0xAC, 0x70, 0x2D}));

  SetOutboundSeq(3);
  std::vector<int> seen;
  // From 3 the first number is 6, and each step adds 3 modulo 128. A result of 0 is replaced by 3,
  // so 126 gives 1 and 125 gives 3.
  for (int i = 0; i < 130; ++i) seen.push_back(CommsNextSeq());
  EXPECT_EQ(seen[0], 6);
  for (std::size_t i = 1; i < seen.size(); ++i) {
    const int expected = (seen[i - 1] + 3) % 128;
    EXPECT_EQ(seen[i], expected == 0 ? 3 : expected);
  }
  SetOutboundSeq(126);
  EXPECT_EQ(CommsNextSeq(), 1);
  SetOutboundSeq(125);
  EXPECT_EQ(CommsNextSeq(), 3);
}

TEST(Crc16Test, CheckValueAndAnIndependentImplementation) {
  // 0x4B37 is the CRC-16/MODBUS check value for "123456789".
  EXPECT_EQ(platform::Crc16Modbus("123456789", 9), 0x4B37);
  uint16_t crc = 0xFFFF;
  for (char c : std::string("123456789")) crc = Crc16ModbusByte(crc, static_cast<uint8_t>(c));
  EXPECT_EQ(crc, 0x4B37);

  // Random buffers against python3-crcmod's CRC-16/MODBUS.
  std::mt19937 rng(1234);
  std::vector<std::vector<uint8_t>> buffers(50);
  std::vector<uint16_t> ours;
  for (auto& buffer : buffers) {
    buffer.resize(rng() % 300);
    for (auto& b : buffer) b = static_cast<uint8_t>(rng());
    ours.push_back(platform::Crc16Modbus(buffer.data(), buffer.size()));
  }
  const auto theirs = testsupport::CrcmodModbus(buffers);
  if (!theirs) GTEST_SKIP() << "python3-crcmod is not installed";
  EXPECT_EQ(*theirs, ours);
}

}  // namespace
}  // namespace devicelink
