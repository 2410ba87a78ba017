#pragma once
// The one lock that every thread sharing the port holds for a whole
// exchange, from the command to its last reply line. It may be taken again
// by the thread that holds it.
#include <mutex>

namespace devicelink {

void CommsInitLock();
std::recursive_mutex& CommsPortLock();

}  // namespace devicelink
