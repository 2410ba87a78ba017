#pragma once
// Start-up and shut-down of Corvane: prepares the program folder, the debug
// log and the first system model, runs the main dialog (whose modal loop is
// the program's main loop) and shuts everything down again.
#include <string>

namespace app {

struct StartOptions {
  bool timingTrace = false;  // "-reg"
  bool kestrum = false;      // "-sol"
};
// Options count only when the command line begins with "-"; each is then
// looked for anywhere in it.
StartOptions ParseStartOptions(const std::string& commandLine);

// The version line written after the start stamp.
std::string VersionLogLine();

// Every dialog tells the debug log when it opens ("Dialog " and its class).
void InstallDialogStamps();

// Runs the whole program; the UI framework must exist. Returns the exit code.
int RunCorvane(const std::string& commandLine);

}  // namespace app
