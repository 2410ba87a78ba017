#pragma once
// A link test: the module state is put back before and after each test, and
// a simulated unit answers on a real pseudo-terminal.
#include <gtest/gtest.h>

#include "devicelink/link/binary_frame.h"
#include "devicelink/shared/command_ring.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/exchange.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/transcript.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/simunit/sim_dialect.h"
#include "tests/support/simunit/sim_unit.h"

namespace devicelink {

class LinkTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    CommsClosePort();
    Reset();
  }

  static void Reset() {
    ResetLinkState();
    PlaybackClose();
    FrameReceiverOfLink().Reset();
    SetKeepFrame(false);
    CommandRingClear();
    SetConnectWindows(nullptr, nullptr);
  }

  // Points the link at the unit with the settings of a device type and
  // opens the port.
  static void Open(testsupport::SimUnit& unit, DeviceType deviceType, uint32_t baud = 0) {
    ConnectionSettings s;
    s.port = unit.Path();
    s.deviceType = deviceType;
    s.linkType = deviceType;
    s.baud = baud;
    ApplyConnectionSettings(s);
    ASSERT_EQ(CommsOpenPort(0), 0);
  }

  static void Configure(const std::string& port, DeviceType deviceType, uint32_t baud = 0, bool modem = false) {
    ConnectionSettings s;
    s.port = port;
    s.deviceType = deviceType;
    s.linkType = deviceType;
    s.baud = baud;
    s.modem = modem;
    ApplyConnectionSettings(s);
  }
};

}  // namespace devicelink
