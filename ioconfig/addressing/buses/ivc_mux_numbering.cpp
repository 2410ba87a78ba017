// The one numbering of IVC MUX points in this program (see README)
// (ivc_mux_numbering.h).
#include "ioconfig/addressing/buses/ivc_mux_numbering.h"

namespace ioconfig {
namespace {

constexpr int kChannels = 8;

// The offset of a list address inside its block; -1 outside both blocks.
int BlockOffset(int listAddress) {
  constexpr int kBlock = kChannels * kIvcMuxChannelSize;
  if (listAddress >= kIvcMuxFirstOutput && listAddress < kIvcMuxFirstOutput + kBlock) {
    return listAddress - kIvcMuxFirstOutput;
  }
  if (listAddress >= kIvcMuxFirstInput && listAddress < kIvcMuxFirstInput + kBlock) {
    return listAddress - kIvcMuxFirstInput;
  }
  return -1;
}

}  // namespace

int IvcMuxListAddress(char access, int channel, int point) {
  if (channel < 1 || channel > kChannels || point < 1 || point > kIvcMuxChannelSize) return 0;
  const int offset = kIvcMuxChannelSize * (channel - 1) + point - 1;
  if (access == 'W') return kIvcMuxFirstOutput + offset;
  if (access == 'R') return kIvcMuxFirstInput + offset;
  return 0;
}

int IvcMuxChannelOf(int listAddress) {
  const int offset = BlockOffset(listAddress);
  return offset < 0 ? 0 : offset / kIvcMuxChannelSize + 1;
}

int IvcMuxPointOf(int listAddress) {
  const int offset = BlockOffset(listAddress);
  return offset < 0 ? 0 : offset % kIvcMuxChannelSize + 1;
}

}  // namespace ioconfig
