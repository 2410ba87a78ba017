#pragma once
// The worker behind the two two-wire host windows: monitor cycles (the unit
// lists every second, the queued output commands) for the monitor, and
// measurement cycles (the cable measurements twice a second, the output
// trip test) for the voltage monitor. It reaches its window only through
// MonitorSink: a refresh it waits for, and its end, which it does not.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "monitor/engine/common/listing_source.h"
#include "monitor/engine/common/monitor_worker.h"
#include "monitor/engine/twowire/two_wire_monitor_data.h"

namespace monitor {

// A latest, minimum and maximum. A minimum of kEmptyMinimum or more and a
// maximum of 0 read as empty.
struct MeasuredTriple {
  int latest = 0;
  int minimum = 0;
  int maximum = 0;
  void Take(int x) {
    latest = x;
    if (x < minimum) minimum = x;
    if (x > maximum) maximum = x;
  }
  void Clear();
};
constexpr int kEmptyMinimum = 999999;

// The host's output states ("show trip", the second number in parentheses).
enum TwoWireOutputState : int { kOutputNormal = 0, kOutputOff = 1, kOutputPos = 2, kOutputNeg = 3 };
constexpr int kOutputUnknown = -1;

// The window marks a result as shown by setting the Neg average to -1, so
// both sides write these words.
struct PhaseResult {
  std::atomic<int> average{0};  // mA
  std::atomic<int> seconds{0};
};

struct TwoWirePollerParams {
  MonitorSink* sink = nullptr;
  std::atomic<int> stop{0};
  int cycleCounter = 0;
  std::atomic<int> controlTest{0};
  // Deleted by the worker when it stops. Whoever reads or changes it holds
  // dataLock: the worker while it reads the lists and when it deletes it,
  // the window while it shows the rows or runs a capture. The worker never
  // waits for the window while it holds the lock.
  std::unique_ptr<TwoWireMonitorData> data;
  std::mutex dataLock;
  int measurementMode = 0;
  std::string version;  // the host's version text

  MeasuredTriple vOut, vinSns, vSnsAvg;
  int averageCurrent = 0;
  int parenFirst = 0;
  int outputState = kOutputNormal;  // kOutputUnknown when the line did not say
  MeasuredTriple vSnsFiltered, vSnsPeak;
  int errorBits = 0;
  int tripCurrent = 0;
  int tripPeriod = 0;
  std::atomic<int> testRunning{0};
  std::array<PhaseResult, 4> phaseResults;  // 1 Off, 2 Pos, 3 Neg
  int tripped = 0;
  std::atomic<int> clearRequest{0};
};

// The output trip test's state between cycles.
class OutputTest {
public:
  // One step a second; `send` sends a hold command with the port held.
  void Step(TwoWirePollerParams& p, const std::function<void(const std::string&)>& send);
  int Phase() const { return phase_; }

private:
  int phase_ = 0;
  int commanded_ = -1;
  std::array<int, 8> ring_{};
  int sum_ = 0;
  int next_ = 0;
  int samples_ = 0;
  int reference_ = 0;
  int countdown_ = 15;
};

// The hold command of a phase ("man hold = n").
std::string HoldCommand(int phase);

// Trip support: the host's version not below 1.47 (with or without "v").
bool TwoWireTripSupported(const std::string& version);

// One measurement exchange of each command's reply (the command sent):
// reads lines to the line that carries the values, takes them, waits for
// "ok". 0 ok, 1 failure (the old values stay).
enum class MeasureReply { Adc, AdcStats, Trip, Errors };
int ReadMeasureReply(ListingSource& src, MeasureReply which, TwoWirePollerParams& p);

// All the measurement exchanges the host supports; 0 ok.
int PollHostMeasurements(TwoWirePollerParams& p);

// The worker. Returns 0.
int TwoWirePoller(TwoWirePollerParams& p);

}  // namespace monitor
