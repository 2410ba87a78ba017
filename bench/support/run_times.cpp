/*
 * Keeps each iteration run's adjusted real and CPU time by benchmark name while the console table
 * prints as usual. The Print methods afterwards divide a measured benchmark's time by a
 * reference's. Find returns 0 for a name that never ran, and that 0 is what makes them print
 * nothing.
 */
#include "bench/support/run_times.h"

#include <cstdio>

namespace benchsupport {
namespace {

double Find(const std::map<std::string, double>& times, const std::string& name) {
  const auto at = times.find(name);
  return at == times.end() ? 0 : at->second;
}

}  // namespace

void RunTimes::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration) continue;
    const std::string full = run.benchmark_name();
    // Only the part before the first '/' is kept: "BM_Save/iterations:5" is stored as "BM_Save",
    // so a later run under the same name overwrites the earlier one.
    const std::string name = full.substr(0, full.find('/'));
    real_[name] = run.GetAdjustedRealTime();
    cpu_[name] = run.GetAdjustedCPUTime();
  }
  ConsoleReporter::ReportRuns(runs);
}

double RunTimes::Real(const std::string& name) const { return Find(real_, name); }

double RunTimes::Cpu(const std::string& name) const { return Find(cpu_, name); }

void RunTimes::PrintRatio(const std::string& label, const std::string& measured, const std::string& reference,
                          double target) const {
  const double m = Real(measured), r = Real(reference);
  if (m <= 0 || r <= 0) return;
  std::printf("%s = %.2f (target %.2f or less)\n", label.c_str(), m / r, target);
}

void RunTimes::PrintRealAndCpuRatio(const std::string& label, const std::string& measured, const std::string& reference,
                                    double target) const {
  if (Real(reference) <= 0 || Cpu(reference) <= 0) return;
  std::printf("%s = %.2f real, %.2f CPU (target %.2f or less)\n", label.c_str(), Real(measured) / Real(reference),
              Cpu(measured) / Cpu(reference), target);
}

}  // namespace benchsupport
