#pragma once
// A test that talks to a simulated unit over a real pseudo-terminal through
// the device link; the link is put back after each test.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "devicelink/link/binary_frame.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "tests/support/simunit/sim_unit.h"

namespace sysdeftest {

class SimLinkTest : public ::testing::Test {
protected:
  SimLinkTest() { Reset(); }
  ~SimLinkTest() override {
    devicelink::CommsClosePort();
    Reset();
  }

  static void Reset() {
    devicelink::ResetLinkState();
    devicelink::FrameReceiverOfLink().Reset();
    devicelink::CommsAbortFlag().store(0);
  }

  // Opens the port to the unit as a unit of `device` reached as `link`.
  static void Open(testsupport::SimUnit& unit, devicelink::DeviceType device, devicelink::DeviceType link) {
    devicelink::ConnectionSettings s;
    s.port = unit.Path();
    s.deviceType = device;
    s.linkType = link;
    devicelink::ApplyConnectionSettings(s);
    ASSERT_EQ(devicelink::CommsOpenPort(0), 0);
  }

  // Waits (really) until the unit has received `count` frames.
  static std::vector<testsupport::SimFrame> FramesOf(testsupport::SimUnit& unit, std::size_t count) {
    for (int i = 0; i < 400 && unit.Frames().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return unit.Frames();
  }
};

}  // namespace sysdeftest
