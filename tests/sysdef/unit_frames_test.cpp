// The bytes of unit frames: acknowledged and short frames, the chunked
// image transfer and the occupancy block as a simulated unit receives them
// over a pseudo-terminal, and the packed values a unit reports.
#include "tests/sysdef/sim_link_fixture.h"
#include "tests/sysdef/sysdef_fixture.h"

#include <random>

#include "devicelink/link/link_session.h"
#include "platform/crc16.h"
#include "sysdef/image/unit_frames.h"
#include "tests/support/crcmod_check.h"
#include "tests/support/simunit/sim_dialect.h"

namespace sysdeftest {
namespace {

using Bytes = std::vector<uint8_t>;

// Joins the parts in the order listed; the expected frames below are built this way from header,
// payload and CRC pieces.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Returns the CRC-16/Modbus of the bytes with the low byte first, so a CRC of 0x1234 gives {0x34,
// 0x12}. When the crcmod helper yields a value, the platform result must match it.
Bytes CrcLe(const Bytes& bytes) {
  const uint16_t crc = platform::Crc16Modbus(bytes.data(), bytes.size());
  if (const auto theirs = testsupport::CrcmodModbus({bytes})) {
    EXPECT_EQ((*theirs)[0], crc) << Hex(bytes);
  }
  return {static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)};
}

// Gives n bytes counting up from `from`, wrapping through the uint8_t cast: Counting(3, 0xFE) is
// FE FF 00.
Bytes Counting(std::size_t n, uint8_t from = 0) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(from + i);
  return out;
}

TEST(UnitFrames, AcknowledgedAndShortFramesByHand) {
  const Bytes request = {0xB4, 0x34, 0x12, 0x01};
  // An acknowledged frame is 0x1F 0xD8, 0x00, 0x00, the payload length, the payload, then a CRC
  // taken over only the second zero byte, the length and the payload.
  EXPECT_EQ(Hex(sysdef::BuildUnitFrame(request, true)),
            Hex(Concat({{0x1F, 0xD8, 0x00, 0x00, 0x04}, request, CrcLe(Concat({{0x00, 0x04}, request}))})));
  // Two payload bytes: 7 bytes, the length in front instead of 0x1F.
  EXPECT_EQ(Hex(sysdef::BuildUnitFrame(Bytes{0xAA, 0x55}, false)),
            Hex(Concat({{0x07, 0xD1, 65, 0xAA, 0x55}, CrcLe({65, 0xAA, 0x55})})));
  // A short frame's length byte is 64 plus the payload count (65 for the two bytes above). A
  // 193-byte payload yields an empty vector instead of a frame.
  EXPECT_TRUE(sysdef::BuildUnitFrame(Bytes(193, 0), false).empty()) << "no short frame carries that much";
}

TEST(UnitFrames, OccupancyBlockOf70Bytes) {
  const Bytes data = Counting(70, 1);
  const Bytes runs = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F};
  // Each data byte sets one bit of the run bytes: 70 bits fill eight 0xFF and leave 0x3F for the
  // last six. The group bytes have one bit per run byte (nine: 0xFF, 0x01) and are preceded by
  // their count, 2.
  EXPECT_EQ(Hex(sysdef::BuildMaskBlock(data)), Hex(Concat({{0x35, 0x02, 0xFF, 0x01}, runs, data})));
  // Exactly 64 bytes need eight run bytes, so there is one group byte 0xFF and a count of 1.
  EXPECT_EQ(Hex(sysdef::BuildMaskBlock(Counting(64))), Hex(Concat({{0x35, 0x01, 0xFF}, Bytes(8, 0xFF), Counting(64)})));
}

TEST(PackedValues, EightEmptySelectorsThenOne) {
  Bytes selectors(8, 0);
  selectors.push_back(0x05);
  Bytes values = Counting(72, 0x40);
  Bytes packed;
  // Selector byte i covers values 8i..8i+7, so 0x05 in selector 8 picks values 64 and 66. The
  // return is the packed length, 5.
  ASSERT_EQ(sysdef::PackUnitValues(selectors, values, packed), 5u);
  EXPECT_EQ(Hex(packed), Hex({0x11, 0x01, 0x05, values[64], values[66]}));
  Bytes out(72, 0);
  // Unpacking returns 1 and writes only the selected positions; every other byte keeps its 0.
  EXPECT_EQ(sysdef::UnpackUnitValues(out, packed, 0, out.size()), 1);
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i == 64 || i == 66 ? values[i] : 0) << i;
  // The header given apart from the bytes.
  Bytes again(72, 0);
  // With 0 as the header argument, the first packed byte serves as the header, as above. Passing
  // 0x11 here with the remaining bytes gives the same result.
  EXPECT_EQ(sysdef::UnpackUnitValues(again, {packed.data() + 1, packed.size() - 1}, 0x11, again.size()), 1);
  EXPECT_EQ(again, out);

  Bytes none;
  EXPECT_EQ(sysdef::PackUnitValues({}, values, none), 0u);
  EXPECT_EQ(sysdef::PackUnitValues(selectors, {}, none), 0u);
  // Selector 8 picks value 66, but only values 0..65 exist, so packing gives 0, just as with no
  // selectors or no values.
  EXPECT_EQ(sysdef::PackUnitValues(selectors, Bytes(66, 0), none), 0u) << "a selector past the values";
}

TEST(PackedValues, RandomSelectorsComeBackAsPacked) {
  // A fixed seed repeats the same 500 rounds: 1 to 64 selectors, about a third of them zero, with
  // eight values per selector.
  std::mt19937 random(20240101);
  for (int round = 0; round < 500; ++round) {
    const std::size_t count = 1 + random() % 64;
    Bytes selectors(count), values(8 * count);
    for (auto& s : selectors) s = random() % 3 == 0 ? 0 : static_cast<uint8_t>(random());
    for (auto& v : values) v = static_cast<uint8_t>(random());
    Bytes packed;
    const std::size_t size = sysdef::PackUnitValues(selectors, values, packed);
    // The returned size must equal the number of bytes written to packed.
    ASSERT_EQ(size, packed.size());
    Bytes out(values.size(), 0);
    ASSERT_EQ(sysdef::UnpackUnitValues(out, packed, 0, out.size()), 1) << Hex(packed);
    for (std::size_t i = 0; i < values.size(); ++i)
      ASSERT_EQ(out[i], (selectors[i / 8] >> (i % 8)) & 1 ? values[i] : 0) << "round " << round << " byte " << i;
    // Bytes at or past the limit are skipped, never written.
    Bytes limited(values.size(), 0xEE);
    ASSERT_EQ(sysdef::UnpackUnitValues(limited, packed, 0, values.size() / 2), 1);
    for (std::size_t i = values.size() / 2; i < values.size(); ++i) ASSERT_EQ(limited[i], 0xEE);
    // Cut short anywhere, the form is refused and nothing is written.
    if (packed.size() > 1) {
      Bytes untouched(values.size(), 0xEE);
      // cut runs from 1 to size - 1, so the prefix is never empty and never the whole form.
      const std::size_t cut = 1 + random() % (packed.size() - 1);
      ASSERT_EQ(sysdef::UnpackUnitValues(untouched, {packed.data(), cut}, 0, untouched.size()), 0) << cut;
      // A refused form leaves every byte 0xEE: unpacking writes all or nothing.
      ASSERT_EQ(untouched, Bytes(values.size(), 0xEE));
    }
  }
}

TEST(PackedValues, HeadersBeyondEightPositionsAreRefused) {
  Bytes out(512, 0);
  // In each refused header the two hex digits add up to more than eight (9+0, 4+5, 1+8, 0+15,
  // 15+1). 0x80 adds up to exactly eight and is accepted.
  for (uint8_t header : {0x90, 0x45, 0x18, 0x0F, 0xF1}) {
    const Bytes packed = Concat({{header}, Bytes(40, 0xFF)});
    EXPECT_EQ(sysdef::UnpackUnitValues(out, packed, 0, out.size()), 0) << int(header);
  }
  // No refused header wrote into out, though 40 bytes of 0xFF followed each one.
  EXPECT_EQ(out, Bytes(512, 0));
  EXPECT_EQ(sysdef::UnpackUnitValues(out, {}, 0, out.size()), 0);
  EXPECT_EQ(sysdef::UnpackUnitValues(out, Bytes{0x80}, 0, out.size()), 1) << "8 left out, none following";
}

class UnitFrameLinkTest : public SimLinkTest {};

TEST_F(UnitFrameLinkTest, FramesAsTheUnitReceivesThem) {
  testsupport::SimUnit unit(testsupport::SimDialect::Host());
  unit.SetFrameHandler([](testsupport::SimUnit&, const testsupport::SimFrame&) { return std::string(); });
  ASSERT_TRUE(unit.Ok());
  Open(unit, devicelink::DeviceType::HostV3, devicelink::DeviceType::HostV1);
  devicelink::LinkSession link;

  // 29 bytes: one chunk of 28 carrying the transfer's type.
  const Bytes transfer29 = Concat({{0x60}, Counting(28, 1)});
  // SendImageChunks takes the first byte as the transfer's type and sends the rest in chunks of up
  // to 28 bytes. Only the last chunk carries that type; the earlier ones carry 52.
  ASSERT_EQ(sysdef::SendImageChunks(link, transfer29), devicelink::LinkResult::Ok);
  // 30 bytes: 28 with type 52, then 1 with the transfer's type.
  const Bytes transfer30 = Concat({{0x61}, Counting(29, 1)});
  ASSERT_EQ(sysdef::SendImageChunks(link, transfer30), devicelink::LinkResult::Ok);
  // A short frame of two bytes goes out with 0x1F in front.
  ASSERT_EQ(sysdef::SendShortFrame(link, sysdef::BuildUnitFrame(Bytes{0xAA, 0x55}, false)), devicelink::LinkResult::Ok);
  // The occupancy block of 70 bytes as a transfer: three chunks.
  const Bytes block = sysdef::BuildMaskBlock(Counting(70, 1));
  ASSERT_EQ(sysdef::SendImageChunks(link, block), devicelink::LinkResult::Ok);

  // There are seven frames in order: one and two chunks for the two transfers, the short frame,
  // then three chunks for the block.
  const auto frames = FramesOf(unit, 7);
  ASSERT_EQ(frames.size(), 7u);
  // Rebuilds a chunk frame: 0x1F 0xD1, then a body of the length byte (data size + 64, so 92 for
  // 28 bytes), the type and the data, then the body's CRC.
  auto chunk = [](uint8_t type, const Bytes& data) {
    const Bytes body = Concat({{static_cast<uint8_t>(data.size() + 64), type}, data});
    return Hex(Concat({{0x1F, 0xD1}, body, CrcLe(body)}));
  };
  EXPECT_EQ(Hex(frames[0].bytes), chunk(0x60, Counting(28, 1)));
  EXPECT_EQ(Hex(frames[1].bytes), chunk(52, Counting(28, 1)));
  EXPECT_EQ(Hex(frames[2].bytes), chunk(0x61, {29}));
  // The built short frame began with 0x07; on the wire that byte is 0x1F and the rest is
  // unchanged.
  EXPECT_EQ(Hex(frames[3].bytes), Hex(Concat({{0x1F, 0xD1, 65, 0xAA, 0x55}, CrcLe({65, 0xAA, 0x55})})));
  const Bytes data(block.begin() + 1, block.end());  // G, 2 group and 9 run bytes, 70 data bytes
  // 82 = 1 + 2 + 9 + 70. The block's leading 0x35 is the transfer's type, so the chunks hold 28,
  // 28 and 26 bytes, the last with type 0x35.
  ASSERT_EQ(data.size(), 82u);
  EXPECT_EQ(Hex(frames[4].bytes), chunk(52, {data.begin(), data.begin() + 28}));
  EXPECT_EQ(Hex(frames[5].bytes), chunk(52, {data.begin() + 28, data.begin() + 56}));
  EXPECT_EQ(Hex(frames[6].bytes), chunk(0x35, {data.begin() + 56, data.end()}));
  for (const auto& f : frames) EXPECT_TRUE(f.crcOk);
}

TEST_F(UnitFrameLinkTest, AValuesMessageCarriesTheChangedBytes) {
  testsupport::SimUnit unit(testsupport::SimDialect::Host());
  unit.SetFrameHandler([](testsupport::SimUnit&, const testsupport::SimFrame&) { return std::string(); });
  ASSERT_TRUE(unit.Ok());
  Open(unit, devicelink::DeviceType::HostV3, devicelink::DeviceType::HostV1);

  sysdef::UnitRecord record;
  record.networkId = 2;
  record.valueImageSize = 16;
  record.valueMaskLength = 2;
  record.valueImage.assign(2 * (16 + 2), 0);
  for (std::size_t i = 0; i < 16; ++i) record.valueImage[i] = static_cast<uint8_t>(0xA0 + i);
  record.valueImage[32] = 0x01;  // byte 0 changed
  record.valueImage[33] = 0x80;  // byte 15 changed
  // Only bytes 0 and 15 are marked, and the payload ends with their values 0xA0 and 0xAF. It
  // starts with 0xB0, networkId 2 and the second argument 7, and is framed like
  // BuildUnitFrame(..., true) with length 9.
  const Bytes frame = sysdef::BuildUnitValuesFrame(record, 7);
  const Bytes payload = {0xB0, 2, 7, 0x01, 0x03, 0x01, 0x80, 0xA0, 0xAF};
  EXPECT_EQ(Hex(frame), Hex(Concat({{0x1F, 0xD8, 0x00, 0x00, 0x09}, payload, CrcLe(Concat({{0x00, 0x09}, payload}))})));

  devicelink::LinkSession link;
  devicelink::SetOutboundSeq(3);
  ASSERT_EQ(sysdef::SendAcknowledgedFrame(link, frame), devicelink::LinkResult::Ok);
  const auto frames = FramesOf(unit, 1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].sequence, 6) << "the link's next sequence number";
  // The unit reports the payload apart from the frame's header and CRC.
  EXPECT_EQ(frames[0].payload, payload);
  EXPECT_TRUE(frames[0].crcOk);
}

}  // namespace
}  // namespace sysdeftest
