#pragma once
// The one pending automatic sequence that the main dialog, the system
// editor, the system loader and the device dialogs hand to each other, the
// two words that say which system models the editor works on and reloads
// afterwards, and the quiet-load flag. Everything here belongs to the UI
// thread: every dialog and the loader that touch it run there.
#include <array>
#include <string>

#include "sysdef/host/host_archives.h"

namespace sysdef {

enum AutomationMode : int {
  kAutoNone = 0,
  kAutoProgramCapture = 1,
  kAutoUpdateFiles = 2,
  kAutoImportTranscript = 3,
  kAutoImportHostArchive = 4,
  kAutoActivateHostSystem = 5,
  kAutoAddRadioUnit = 7,
  kAutoReplaceUnit = 8,
  kAutoRestoreV1Host = 9,
  kAutoLoadRouteTable = 10,
  kAutoSetupDcpRadio = 11,
};

// Step value that marks a finished capture programming for the main timer,
// and a sequence whose system folder is missing.
constexpr int kAutoStepCaptureDone = 222;
constexpr int kAutoStepFilesMissing = 222;
// Flag: program the host once the sequence has finished.
constexpr unsigned kAutoFlagProgramHost = 0x40;
// Flags of the loader's request to regenerate the activated system's files.
constexpr unsigned kAutoFlagRegenerate = 0x80;

struct AutomationRecord {
  int mode = kAutoNone;
  int step = 0;
  unsigned flags = 0;
  std::string text;  // file name or ESN the mode works on
  int unitNumber = 0;
  const void* unitData = nullptr;  // card-ESN table (mode 8)
  // Mode 4: the archive fetched from the host (a copy, so a reload of the
  // models cannot take it away), the launcher's sub-state and its two tick
  // counters.
  HostArchiveEntry archive;
  int subState = 0;
  std::array<int, 2> ticks{};
};

// ReloadMask bits: the models to reload when the editor closes.
enum ReloadBits : int { kReloadActivated = 1, kReloadHost = 2, kReloadThird = 4 };
// EditSource: 1 the activated system, 2 the host's, anything else the third.
enum EditSourceValue : int { kEditActivated = 1, kEditHost = 2 };

AutomationRecord& Automation();
int& ReloadMask();
int& EditSource();
// Set while the models are reloaded after the editor closed: the loader
// then keeps its messages to itself.
bool& QuietModelLoad();

// Ends the running sequence: mode, step and flags 0, both words back to 1.
void EndAutomationSequence();
// After every role action: both words back to 1.
void ResetEditTargets();

}  // namespace sysdef
