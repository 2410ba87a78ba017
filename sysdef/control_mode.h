#pragma once
// The host controller's control mode, program-wide, with its two companion
// copies: the configuration-file parser sets all three from the host file's
// CtrlType, the connected host's identification and the control-mode dialog
// set them too, and the capture builder and the main dialog read them.
#include <atomic>

namespace sysdef {

enum ControlModeKind : int {
  kControlNone = -1,
  kControlIvcMux = 0,
  kControlIvcPro = 1,
  kControlIvc64 = 2,
  kControlParallel = 3,
  kControlModbus = 4,
  kControlElgal = 5,
  kControlKestrum = 6,
};

struct ControlModeWords {
  std::atomic<int> controlMode{kControlNone};
  std::atomic<int> hostControlMode{kControlNone};
  std::atomic<int> hostCtrlKind{kControlNone};
};

// The one set of words; any thread may read them.
ControlModeWords& ControlModes();
// Sets the control mode and both copies.
void SetControlMode(int mode);

}  // namespace sysdef
