#include "devicelink/port_lock.h"

namespace devicelink {
namespace {
std::recursive_mutex g_portLock;
}  // namespace

// The lock exists from program start; initialising is kept so that callers
// written for an explicitly created lock need no change.
void CommsInitLock() {}

std::recursive_mutex& CommsPortLock() { return g_portLock; }

}  // namespace devicelink
