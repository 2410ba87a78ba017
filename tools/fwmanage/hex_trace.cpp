/*
 * Buffers received bytes and writes them as dump lines of up to 16: the byte offset since the last
 * flush in hex, the bytes in hex, then the printable ASCII with other bytes shown as dots. Add
 * writes each full line at once, and Flush writes any partial line and resets the offset. Without
 * a stream, nothing is written but the offset still advances.
 */
#include "tools/fwmanage/hex_trace.h"

namespace fwmanage {

void HexTrace::Add(const uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    pending_[pendingSize_++] = bytes[i];
    if (pendingSize_ == sizeof pending_) WriteLine();
  }
}

void HexTrace::Flush() {
  if (pendingSize_ > 0) WriteLine();
  count_ = 0;
}

void HexTrace::WriteLine() {
  if (stream_) {
    std::fprintf(stream_, "%07X:", count_);
    for (std::size_t i = 0; i < pendingSize_; ++i) std::fprintf(stream_, " %02X", pending_[i]);
    std::fprintf(stream_, "  ");
    for (std::size_t i = 0; i < pendingSize_; ++i)
      std::fputc(pending_[i] >= 0x20 && pending_[i] < 0x7F ? pending_[i] : '.', stream_);
    std::fprintf(stream_, "   \r\n");
  }
  count_ += static_cast<uint32_t>(pendingSize_);
  pendingSize_ = 0;
}

}  // namespace fwmanage
