/*
 * Runs the registered benchmarks into a RunTimes reporter with message boxes silenced. It then
 * hands the collected times to `report` and shuts the library down.
 */
#include "bench/support/bench_program.h"

#include "tests/support/silent_message_boxes.h"

namespace benchsupport {

int RunBenchmarks(int argc, char** argv, const std::function<void(const RunTimes&)>& report) {
  testsupport::SilentMessageBoxes boxes;
  benchmark::Initialize(&argc, argv);
  RunTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  report(times);
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchsupport
