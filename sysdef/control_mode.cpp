/*
 * Keeps the one program-wide set of control-mode words and stores the same mode into all three
 * together.
 */
#include "sysdef/control_mode.h"

namespace sysdef {

ControlModeWords& ControlModes() {
  // A function-local static, built on the first call, so every caller gets the same object
  // whatever the order of static initialisation.
  static ControlModeWords words;
  return words;
}

void SetControlMode(int mode) {
  ControlModeWords& words = ControlModes();
  words.controlMode = mode;
  words.hostControlMode = mode;
  // The three stores are separate atomic writes, so a reader on another thread can see the new
  // mode in one word and the old mode in another.
  words.hostCtrlKind = mode;
}

}  // namespace sysdef
