#pragma once
// The one numbering of IVC MUX points in this program (see README): a list
// address is absolute. Channel c's point p is 256 * (c - 1) + p for outputs
// (1..2048) and 16144 + 256 * (c - 1) + p for inputs (16145..18192); the
// address lists, the map table and every lookup use it.
namespace ioconfig {

constexpr int kIvcMuxChannelSize = 256;
constexpr int kIvcMuxFirstOutput = 1;
constexpr int kIvcMuxFirstInput = 16145;  // 10001 + 24 * 256

// The list address of a point; 0 when the channel or point is out of range
// (channels 1..8, points 1..256) or the access is neither 'W' nor 'R'.
int IvcMuxListAddress(char access, int channel, int point);
// Channel 1..8 and point 1..256 of a list address; 0 for an address outside
// both blocks.
int IvcMuxChannelOf(int listAddress);
int IvcMuxPointOf(int listAddress);

}  // namespace ioconfig
