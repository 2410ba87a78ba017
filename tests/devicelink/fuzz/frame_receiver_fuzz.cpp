// Fuzz target: the frame receiver on arbitrary byte streams. Every result
// must be 0, the over-long refusal or a payload length that matches a frame
// whose CRC really is right.
#include <cstdint>
#include <cstdlib>

#include "devicelink/link/binary_frame.h"
#include "platform/crc16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  devicelink::FrameReceiver rx;
  for (std::size_t i = 0; i < size; ++i) {
    const int r = rx.Feed(data[i]);
    if (rx.State() < 0 || rx.State() > 7) std::abort();
    if (r == 0 || r == devicelink::kFrameTooLong) continue;
    if (r < 1 || r > devicelink::kMaxFramePayload || !rx.Ready() || rx.FrameLength() != r) std::abort();
    const uint16_t crc = platform::Crc16Modbus(rx.Payload(), static_cast<std::size_t>(r));
    if (i < 1 || data[i] != (crc >> 8) || data[i - 1] != (crc & 0xFF)) std::abort();
    rx.ClearReady();
  }
  return 0;
}
