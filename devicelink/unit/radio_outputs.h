#pragma once
// The digital outputs a DCP radio lists for "douts" (firmware 3.28 on): a
// list of their names for the radio setup dialog and a mask in which each
// listed output clears its two bits.
#include <cstdint>
#include <string>

#include "devicelink/link/link_session.h"

namespace devicelink {

struct RadioOutputList {
  uint32_t mask = 0xFFFFFFFFu;
  // NUL-separated names ended by an empty one, once "Total Douts" came.
  std::string names;
  bool complete = false;
};

// Adds one reply line; false once the list is complete.
bool AddRadioOutputLine(RadioOutputList& list, const std::string& line);

// The radio lists its outputs only from this version on (3.28).
constexpr int kFirstVersionWithOutputList = 3 * 256 + 28;

// Flushes, wakes the radio with a CR and reads its answer to "douts" until
// the list ends or a line times out.
RadioOutputList ReadRadioOutputs(LinkSession& link);

}  // namespace devicelink
