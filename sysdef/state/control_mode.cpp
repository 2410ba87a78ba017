// The program-wide control mode and its two copies (control_mode.h).
#include "sysdef/state/control_mode.h"

namespace sysdef {

ControlModeWords& ControlModes() {
  static ControlModeWords words;
  return words;
}

void SetControlMode(int mode) {
  ControlModeWords& words = ControlModes();
  words.controlMode = mode;
  words.hostControlMode = mode;
  words.hostCtrlKind = mode;
}

}  // namespace sysdef
