/*
 * Counts the CPUs in the calling thread's affinity mask, falling back to hardware_concurrency and
 * then to 1 when either reports none.
 */
#include "platform/processors.h"

#include <sched.h>

#include <thread>

namespace platform {

unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

}  // namespace platform
