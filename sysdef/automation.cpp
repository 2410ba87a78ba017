/*
 * Keeps the automation state in function-local statics, each created on first use and returned by
 * reference, so every caller changes the same shared value.
 */
#include "sysdef/automation.h"

namespace sysdef {

AutomationRecord& Automation() {
  static AutomationRecord record;
  return record;
}

int& ReloadMask() {
  static int mask = kReloadActivated;
  return mask;
}

int& EditSource() {
  static int source = kEditActivated;
  return source;
}

bool& QuietModelLoad() {
  static bool quiet = false;
  return quiet;
}

void EndAutomationSequence() {
  AutomationRecord& a = Automation();
  a.mode = kAutoNone;
  a.step = 0;
  a.flags = 0;
  // Also puts the reload mask and edit source back to their activated defaults.
  ResetEditTargets();
}

void ResetEditTargets() {
  ReloadMask() = kReloadActivated;
  EditSource() = kEditActivated;
}

}  // namespace sysdef
