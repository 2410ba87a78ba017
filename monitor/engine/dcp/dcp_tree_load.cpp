// The captured model from the loaded system: the landed fill, refused once
// the engine has failed.
// The fill is sysdef::LoadTreeFromSystem.
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "sysdef/tree/system_tree_fill.h"

namespace monitor {

int DcpMonitorEngine::LoadTreeFromSystem(const sysdef::SystemCompiler& model) {
  if (failed) return 1;
  if (tree_) (void)sysdef::LoadTreeFromSystem(*tree_, model);
  return failed ? 1 : 0;
}

}  // namespace monitor
