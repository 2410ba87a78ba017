/*
 * Keeps one start-up state for the UI thread and gives the program folder, falling back to the
 * platform default.
 */
#include "app/shell_state.h"

#include "platform/paths.h"
#include "platform/thread_owner.h"

namespace app {

ShellState& Shell() {
  platform::AssertUiThread("app::Shell()");
  static ShellState state;
  return state;
}

std::string ProgramFolderOfRun() {
  return Shell().programFolder.empty() ? platform::ProgramFolder() : Shell().programFolder;
}

}  // namespace app
