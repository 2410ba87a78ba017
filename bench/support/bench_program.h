#pragma once
// The main() of a bench program: its benchmarks run with message boxes
// answered silently, then `report` prints what it derives from their times
// (ratios to the reference), before the library shuts down.
#include <functional>

#include "bench/support/run_times.h"

namespace benchsupport {

int RunBenchmarks(int argc, char** argv, const std::function<void(const RunTimes&)>& report);

}  // namespace benchsupport
