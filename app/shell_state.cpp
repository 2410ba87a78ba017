#include "app/shell_state.h"

#include "platform/paths.h"

namespace app {

ShellState& Shell() {
  static ShellState state;
  return state;
}

std::string ProgramFolderOfRun() {
  return Shell().programFolder.empty() ? platform::ProgramFolder() : Shell().programFolder;
}

}  // namespace app
