// The pending automatic sequence, the reload and edit words and the quiet-load
// flag, each held to the UI thread (automation.h).
#include "sysdef/state/automation.h"

#include "platform/thread_owner.h"

namespace sysdef {

AutomationRecord& Automation() {
  platform::AssertUiThread("sysdef::Automation()");
  static AutomationRecord record;
  return record;
}

int& ReloadMask() {
  platform::AssertUiThread("sysdef::ReloadMask()");
  static int mask = kReloadActivated;
  return mask;
}

int& EditSource() {
  platform::AssertUiThread("sysdef::EditSource()");
  static int source = kEditActivated;
  return source;
}

bool& QuietModelLoad() {
  platform::AssertUiThread("sysdef::QuietModelLoad()");
  static bool quiet = false;
  return quiet;
}

void EndAutomationSequence() {
  AutomationRecord& a = Automation();
  a.mode = kAutoNone;
  a.step = 0;
  a.flags = 0;
  ResetEditTargets();
}

void ResetEditTargets() {
  ReloadMask() = kReloadActivated;
  EditSource() = kEditActivated;
}

}  // namespace sysdef
