#pragma once
// Binary frames inside the text stream. From the unit: 1E CF, a sequence
// number, a 16-bit length H L (payload = 1 + 256H + L bytes, at most 998),
// the payload, and the CRC-16/MODBUS of the payload, low byte first. To the
// unit: 1F D8, our sequence number, and a body the caller builds.
#include <cstddef>
#include <cstdint>

namespace devicelink {

constexpr int kMaxFramePayload = 998;
constexpr int kFrameTooLong = -10;

// The decoder every received byte passes through. One instance serves the
// link (FrameReceiverOfLink); tests and the fuzz target make their own.
class FrameReceiver {
public:
  // Returns the payload length when a frame completed with a good CRC,
  // kFrameTooLong when an over-long length was announced, 0 otherwise.
  int Feed(uint8_t byte);

  bool Ready() const { return ready_; }
  void ClearReady() { ready_ = false; }
  uint16_t FrameLength() const { return frameLength_; }
  const uint8_t* Payload() const { return payload_; }
  uint8_t LastSequence() const { return lastSequence_; }
  int State() const { return state_; }
  // 0 none, 1 a frame has started, 2 a frame has just ended.
  int Marker() const { return marker_; }
  void SetMarker(int marker) { marker_ = marker; }
  void Reset();

private:
  int state_ = 0;
  int expected_ = 0;
  int received_ = 0;
  uint16_t crc_ = 0xFFFF;
  uint16_t receivedCrc_ = 0;
  uint8_t lastSequence_ = 0;
  uint8_t payload_[1000] = {};
  bool ready_ = false;
  uint16_t frameLength_ = 0;
  int marker_ = 0;
};

FrameReceiver& FrameReceiverOfLink();
// Set by monitor workers that want a frame to stay ready after a copy.
void SetKeepFrame(bool keep);
bool KeepFrame();

uint16_t Crc16ModbusByte(uint16_t crc, uint8_t byte);

// Feeds the link's receiver; ignored while CommsAbortFlag is set.
int BinaryRxByte(uint8_t byte);
// The length of the frame copied, 0 when the waiting frame is longer than
// the maximum (it is dropped), -2 when none came within the time-out.
int CommsReadBinary(uint8_t* buffer, int maximum, uint32_t timeoutMs);
// 0 when all bytes were written, 1 when CommsAbortFlag stopped it.
int CommsWriteBinary(const uint8_t* bytes, std::size_t count);
uint8_t CommsNextSeq();
// Sets the next outbound sequence number's predecessor (tests, restart).
void SetOutboundSeq(uint8_t seq);
// The acknowledge frame for a received sequence number (8 bytes).
void BuildAck(uint8_t receivedSeq, uint8_t out[8]);
// Writes the first `count` bytes of the acknowledge for the last frame.
int BinaryAck(int count);

}  // namespace devicelink
