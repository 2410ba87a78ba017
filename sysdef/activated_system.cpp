/*
 * Holds the activated system in a single instance that is created on first use.
 */
#include "sysdef/activated_system.h"

namespace sysdef {

ActivatedSystem& Activated() {
  static ActivatedSystem activated;
  return activated;
}

}  // namespace sysdef
