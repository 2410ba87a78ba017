#include "app/shell_state.h"

namespace app {

ShellState& Shell() {
  static ShellState state;
  return state;
}

bool IsKestrumOptionSet() { return Shell().kestrumOption; }

}  // namespace app
