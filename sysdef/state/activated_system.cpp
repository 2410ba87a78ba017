// The program's one activated-system record (activated_system.h).
#include "sysdef/state/activated_system.h"

namespace sysdef {

ActivatedSystem& Activated() {
  static ActivatedSystem activated;
  return activated;
}

}  // namespace sysdef
