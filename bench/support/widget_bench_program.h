#pragma once
// The start of a bench program whose benchmarks show Qt widgets: offscreen
// unless the environment names a platform, the application made before the
// benchmark library reads its arguments. Lives as long as main().
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ui/application.h"

namespace benchsupport {

class WidgetBenchProgram {
public:
  WidgetBenchProgram(int& argc, char** argv) : app_(Offscreen(argc), argv) {
    benchmark::Initialize(&argc, argv);
    argumentsKnown_ = !benchmark::ReportUnrecognizedArguments(argc, argv);
  }
  WidgetBenchProgram(const WidgetBenchProgram&) = delete;
  WidgetBenchProgram& operator=(const WidgetBenchProgram&) = delete;

  // False when an argument was not the library's: it has said so, and the
  // program ends with 1.
  bool ArgumentsKnown() const { return argumentsKnown_; }

private:
  static int& Offscreen(int& argc) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return argc;
  }

  ui::Application app_;
  bool argumentsKnown_ = false;
};

}  // namespace benchsupport
