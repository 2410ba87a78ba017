#pragma once
// The host controller's control mode, program-wide, with its two companion
// copies: the configuration-file parser sets all three from the host file's
// CtrlType, the connected host's identification and the control-mode dialog
// set them too, and the capture builder and the main dialog read them.
#include <atomic>

#include "devicelink/control_mode.h"

namespace sysdef {

// The kinds are the device link's: the connected host reports one.
using devicelink::ControlModeKind;
using devicelink::kControlElgal;
using devicelink::kControlIvc64;
using devicelink::kControlIvcMux;
using devicelink::kControlIvcPro;
using devicelink::kControlKestrum;
using devicelink::kControlModbus;
using devicelink::kControlNone;
using devicelink::kControlParallel;

enum IvcVariant : int { kIvcVariant64 = 0, kIvcVariantPro = 1, kIvcVariantMux = 2 };

struct ControlModeWords {
  std::atomic<int> controlMode{kControlNone};
  std::atomic<int> hostControlMode{kControlNone};
  std::atomic<int> hostCtrlKind{kControlNone};
  // The IVC controller's three-way setting (IvcVariant): 0 "64", 1 "PRO",
  // 2 "MUX". The main dialog sets it before opening the IVC setup, which may
  // change it; the mapping designer reads it.
  std::atomic<int> ivcVariant{kIvcVariantPro};
  // Set while "&Playback" has the controller dialog open (PlaybackSetupFlag).
  std::atomic<bool> playbackSetupFlag{false};
};

// The one set of words; any thread may read them.
ControlModeWords& ControlModes();
// Sets the control mode and both copies.
void SetControlMode(int mode);

}  // namespace sysdef
