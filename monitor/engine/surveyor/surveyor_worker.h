#pragma once
// The surveyor monitor's worker: a one-second cycle that queues the
// surveyor's periodic reads, runs the BER cycle, sends the command ring and
// parses what the surveyor said.
#include <atomic>
#include <memory>

#include "monitor/engine/common/monitor_worker.h"
#include "monitor/engine/surveyor/surveyor_measurement.h"

namespace monitor {

class SurveyorSink : public MonitorSink {
public:
  // The link was gone when the worker started (sent; the dialog then closes).
  virtual void ConnectionLost() = 0;
};

// The BER cycle: 0 off, 1 start, 2 running, 3..5 the pause after a reset.
constexpr int kBerCycleOff = 0, kBerCycleStart = 1, kBerCycleRunning = 2, kBerCyclePause = 3;

struct SurveyorThreadParams {
  // Owned here; the worker drops it when it ends.
  std::unique_ptr<SurveyorMeasurement> measurement;
  // Set by the dialog only: a close that comes before the worker got going
  // still ends it.
  std::atomic<int> stop{0};
  std::atomic<int> csRequest{0};
  std::atomic<int> view{0};  // the dialog's tab
  std::atomic<int> berCycle{kBerCycleOff};
  // The worker's own (the parser shortens the countdown after a test line).
  int maximum = 0, dbmLimit = 10;
  int countdown = 0;
  SurveyorSink* sink = nullptr;
};

// One round of the cycle without its wait: periodic reads, BER cycle,
// command ring, replies, refresh.
void SurveyorRound(SurveyorThreadParams& p);
// One step of the BER cycle (queues its commands).
void BerCycleStep(SurveyorThreadParams& p);
// The worker. Returns 0.
int SurveyorMonitorThread(SurveyorThreadParams& p);

}  // namespace monitor
