#pragma once
// What a simulated unit took since `first`, once everything the program
// wrote has reached it: the terminal keeps the bytes in order, so when a
// line sent now has arrived, so has every line before it. (The unit reads on
// a thread of its own; asking without this raced it.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devicelink/connection.h"
#include "devicelink/link_session.h"
#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

inline std::vector<std::string> CommandsSince(SimUnit& unit, std::size_t first) {
  if (devicelink::CommsPortIsOpen()) {
    devicelink::LinkSession link;
    EXPECT_EQ(link.Send("sync", devicelink::SendFlag::None), devicelink::LinkResult::Ok);
    EXPECT_TRUE(unit.WaitForCommand("sync", 3000));
  }
  std::vector<std::string> sent = unit.Commands();
  sent.erase(sent.begin(), sent.begin() + static_cast<long>(std::min(first, sent.size())));
  std::erase(sent, "");
  std::erase(sent, "sync");
  return sent;
}

}  // namespace testsupport
