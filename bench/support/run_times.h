#pragma once
// The console table as usual, with each run's times kept by its benchmark's
// name, so that a program can print its ratios to the reference in the same
// run once the runs are done.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class RunTimes : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // By the name as registered ("BM_Save", without "/iterations:5" and the
  // like), in the benchmark's own time unit; 0 for one that did not run.
  // With repetitions, the last repetition's.
  double Real(const std::string& name) const;
  double Cpu(const std::string& name) const;
  // "label = 1.23 (target 2.00 or less)": the real time of `measured` over
  // that of `reference`; nothing when either did not run.
  void PrintRatio(const std::string& label, const std::string& measured, const std::string& reference,
                  double target) const;
  // "label = 1.23 real, 1.10 CPU (target 1.50 or less)": the same by real
  // and by CPU time; nothing when the reference did not run.
  void PrintRealAndCpuRatio(const std::string& label, const std::string& measured, const std::string& reference,
                            double target) const;

private:
  std::map<std::string, double> real_;
  std::map<std::string, double> cpu_;
};

}  // namespace benchsupport
