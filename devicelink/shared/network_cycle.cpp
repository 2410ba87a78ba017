// The base's radio cycle as it last reported it (network_cycle.h).
#include "devicelink/shared/network_cycle.h"

namespace devicelink {

std::atomic<int>& NetworkCycle() {
  static std::atomic<int> cycle{0};
  return cycle;
}

}  // namespace devicelink
