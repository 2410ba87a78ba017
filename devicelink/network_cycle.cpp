/*
 * A program-wide atomic counter, zero at first use, shared by reference.
 */
#include "devicelink/network_cycle.h"

namespace devicelink {

std::atomic<int>& NetworkCycle() {
  static std::atomic<int> cycle{0};
  return cycle;
}

}  // namespace devicelink
