// Binary frames from and to the unit inside the text stream (binary_frame.h).
#include "devicelink/link/binary_frame.h"

#include <atomic>
#include <cstring>

#include "devicelink/link/exchange.h"
#include "devicelink/link/link_state.h"
#include "platform/clock.h"
#include "platform/crc16.h"

namespace devicelink {

// Assigning a fresh object clears the payload, the ready flag, the marker and the sequence number.
void FrameReceiver::Reset() { *this = FrameReceiver(); }

// States: 0 hunts for 1E, 1 expects CF, 2 takes the sequence, 3 and 4 take the length high and low
// bytes, 5 collects the payload while running the CRC, and 6 and 7 take the CRC low and high
// bytes. A byte other than CF in state 1 falls through and is tried as a new start, so 1E 1E CF
// still syncs.
int FrameReceiver::Feed(uint8_t byte) {
  switch (state_) {
    case 1:
      if (byte == 0xCF) {
        state_ = 2;
        return 0;
      }
      [[fallthrough]];
    case 0:
      marker_ = 0;
      if (byte == 0x1E) {
        marker_ = 1;
        state_ = 1;
      } else {
        state_ = 0;
      }
      return 0;
    case 2:
      lastSequence_ = byte;
      crc_ = 0xFFFF;
      received_ = 0;
      state_ = 3;
      return 0;
    case 3:
    case 4:
      // expected_ = 1 + 256H + L: H=3, L=229 gives 998 and is accepted, while L=230 gives 999 and
      // is rejected. The check already runs after the high byte, so H=4 (at least 1025) is refused
      // at once. The minimum of 1 means state 5 always takes at least one byte, and 998 fits the
      // 1000-byte payload buffer.
      expected_ = state_ == 3 ? 1 + 256 * byte : expected_ + byte;
      if (expected_ > kMaxFramePayload) {
        marker_ = 0;
        state_ = 0;
        return kFrameTooLong;
      }
      ++state_;
      return 0;
    case 5:
      crc_ = Crc16ModbusByte(crc_, byte);
      payload_[received_++] = byte;
      if (received_ >= expected_) state_ = 6;
      return 0;
    case 6:
      receivedCrc_ = byte;
      state_ = 7;
      return 0;
    case 7:
      receivedCrc_ = static_cast<uint16_t>(receivedCrc_ | (byte << 8));
      state_ = 0;
      marker_ = 2;
      // On a bad CRC the frame is dropped and 0 is returned, yet the marker still reads 2 (ended)
      // and any earlier ready frame stays ready.
      if (receivedCrc_ == crc_) {
        frameLength_ = static_cast<uint16_t>(received_);
        ready_ = true;
        return received_;
      }
      return 0;
    default:
      state_ = 0;
      return 0;
  }
}

namespace {
FrameReceiver g_receiver;
std::atomic<bool> g_keepFrame{false};
std::atomic<uint8_t> g_outboundSeq{3};
}  // namespace

FrameReceiver& FrameReceiverOfLink() { return g_receiver; }
void SetKeepFrame(bool keep) { g_keepFrame.store(keep); }
bool KeepFrame() { return g_keepFrame.load(); }

uint16_t Crc16ModbusByte(uint16_t crc, uint8_t byte) { return platform::Crc16Modbus(&byte, 1, crc); }

int BinaryRxByte(uint8_t byte) {
  if (Aborted()) return 0;
  return g_receiver.Feed(byte);
}

int CommsReadBinary(uint8_t* buffer, int maximum, uint32_t timeoutMs) {
  // A negative maximum is taken as its absolute value.
  if (maximum < 0) maximum = -maximum;
  platform::Clock& clock = platform::GetClock();
  const uint32_t start = clock.TickCount();
  for (;;) {
    if (g_receiver.Ready()) {
      const int length = g_receiver.FrameLength();
      if (length > maximum) {
        g_receiver.ClearReady();
        return 0;
      }
      if (buffer) {
        std::memcpy(buffer, g_receiver.Payload(), static_cast<std::size_t>(length));
        // The payload is NUL-terminated only when the buffer has room beyond the frame.
        if (length < maximum) buffer[length] = 0;
      }
      // With KeepFrame set the frame stays ready, so the next call returns the same frame again.
      if (!KeepFrame()) g_receiver.ClearReady();
      return length;
    }
    // The unsigned difference keeps the deadline correct across a wrap of the tick counter.
    if (clock.TickCount() - start > timeoutMs || Aborted() || CommsLineLost()) return -2;
    // The byte reader feeds the receiver; a silent second only means the
    // deadline is checked again.
    CommsReadChar(1000);
  }
}

int CommsWriteBinary(const uint8_t* bytes, std::size_t count) {
  DeviceLinkState& link = Link();
  platform::Clock& clock = platform::GetClock();
  link.lastActivity = clock.Now();
  const Dialect& dialect = DialectOf(link.deviceType);
  for (std::size_t i = 0; i < count; ++i) {
    // An abort part-way through leaves the bytes already sent on the line.
    if (Aborted()) return 1;
    CommsWriteChar(bytes[i], 0);
    if (dialect.pacedBinary) clock.Sleep(dialect.charDelayMs);
  }
  return 0;
}

// The sequence runs in steps of 3 modulo 128, never landing on 0: 3, 6 … 126, 1, 4 … 127, 2, 5 …
// 125, then 128 % 128 = 0 is replaced by 3. The compare-exchange loop lets concurrent callers each
// get a distinct number.
uint8_t CommsNextSeq() {
  uint8_t current = g_outboundSeq.load();
  uint8_t next;
  do {
    next = static_cast<uint8_t>((current + 3) % 128);
    if (next == 0) next = 3;
  } while (!g_outboundSeq.compare_exchange_weak(current, next));
  return next;
}

void SetOutboundSeq(uint8_t seq) { g_outboundSeq.store(seq); }

void BuildAck(uint8_t receivedSeq, uint8_t out[8]) {
  out[0] = 0x1F;
  out[1] = 0xD8;
  out[2] = static_cast<uint8_t>(receivedSeq & 0x7F);
  out[3] = 0x00;
  out[4] = 0x01;
  out[5] = 0xAC;
  // The CRC covers only the three body bytes 00 01 AC, not the header or sequence, and is stored
  // low byte first.
  const uint16_t crc = platform::Crc16Modbus(out + 3, 3);
  out[6] = static_cast<uint8_t>(crc & 0xFF);
  out[7] = static_cast<uint8_t>(crc >> 8);
}

// The count is clamped to 0..8, so a caller can send just a prefix of the acknowledge.
int BinaryAck(int count) {
  uint8_t frame[8];
  BuildAck(g_receiver.LastSequence(), frame);
  if (count < 0) count = 0;
  if (count > 8) count = 8;
  return CommsWriteBinary(frame, static_cast<std::size_t>(count));
}

}  // namespace devicelink
