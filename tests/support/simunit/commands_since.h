#pragma once
// What a simulated unit took since `first`, once everything the program
// wrote has reached it: the terminal keeps the bytes in order, so when a
// line sent now has arrived, so has every line before it. (The unit reads on
// a thread of its own; asking without this raced it.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

inline std::vector<std::string> CommandsSince(SimUnit& unit, std::size_t first) {
  if (devicelink::CommsPortIsOpen()) {
    // Counted, since an earlier call's "sync" would answer a wait for the
    // command by name at once.
    const int syncs = unit.CountCommand("sync");
    devicelink::LinkSession link;
    EXPECT_EQ(link.Send("sync", devicelink::SendFlag::None), devicelink::LinkResult::Ok);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (unit.CountCommand("sync") == syncs && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(unit.CountCommand("sync"), syncs);
  }
  std::vector<std::string> sent = unit.Commands();
  sent.erase(sent.begin(), sent.begin() + static_cast<long>(std::min(first, sent.size())));
  std::erase(sent, "");
  std::erase(sent, "sync");
  return sent;
}

}  // namespace testsupport
