// The worker behind the two two-wire host windows (two_wire_poller.h):
// monitor cycles with the queued output commands after "w2s ctrl = test",
// measurement cycles, the output trip test's phases, and the stop that
// deletes the data before the Ctrl-C sequence. A window closed during the
// trip test releases the host's hold ("man hold = 0").
#include "monitor/engine/twowire/two_wire_poller.h"

#include "devicelink/shared/command_ring.h"
#include "devicelink/link/link_session.h"
#include "platform/clock.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;

namespace {

constexpr uint32_t kMonitorCycleMs = 1000;
constexpr uint32_t kMeasureCycleMs = 500;
constexpr uint32_t kSleepStepMs = 10;
constexpr int kSteadySamples = 15;
constexpr int kSteadyBand = 3;
constexpr int kFirstReference = 9999;

// Waits until `ms` after `start`, in short steps so a stop is seen soon.
void SleepUntil(uint32_t start, uint32_t ms, const std::atomic<int>& stop) {
  while (stop.load() == 0 && platform::TicksSince(start) < ms) platform::GetClock().Sleep(kSleepStepMs);
}

void SendWithPort(const std::string& command) {
  LinkSession link;
  (void)link.Send(command);
}

// "w2s ctrl = test" and then every queued command, all under one hold of
// the port so no other exchange lands between them.
void SendQueuedCommands(TwoWirePollerParams& p) {
  if (devicelink::CommandRingCount() == 0 && p.controlTest.load() == 0) return;
  LinkSession link;
  (void)link.Send("w2s ctrl = test");
  std::string entry;
  while (devicelink::CommandRingPeek(entry)) {
    (void)link.Send(entry);
    devicelink::CommandRingPop();
  }
}

void MonitorCycles(TwoWirePollerParams& p) {
  while (p.data) {
    if (p.stop.load() != 0) {
      std::lock_guard<std::mutex> hold(p.dataLock);
      p.data.reset();
      return;
    }
    SleepUntil(platform::GetClock().TickCount(), kMonitorCycleMs, p.stop);
    if (p.stop.load() != 0) continue;
    {
      std::lock_guard<std::mutex> hold(p.dataLock);
      p.data->commsFailed = 0;
      p.data->ReadList(0);
      p.data->ReadList(1);
    }
    if (p.sink) p.sink->RefreshViews();
    SendQueuedCommands(p);
  }
}

void ClearMinMax(TwoWirePollerParams& p) {
  for (MeasuredTriple* t : {&p.vOut, &p.vinSns, &p.vSnsAvg, &p.vSnsFiltered, &p.vSnsPeak}) t->Clear();
}

void MeasurementCycles(TwoWirePollerParams& p) {
  OutputTest test;
  p.clearRequest = 1;
  p.errorBits = 0;
  while (p.stop.load() == 0) {
    const uint32_t start = platform::GetClock().TickCount();
    if (p.clearRequest.exchange(0) != 0) {
      ClearMinMax(p);
      p.cycleCounter = 99;
    } else {
      (void)PollHostMeasurements(p);
    }
    if (++p.cycleCounter >= 2) {
      p.cycleCounter = 0;
      test.Step(p, SendWithPort);
      if (p.sink && p.stop.load() == 0) p.sink->RefreshViews();
    }
    SleepUntil(start, kMeasureCycleMs, p.stop);
  }
  // Closed in the middle of the trip test: the host must not be left
  // holding its cable output.
  if (test.Phase() != 0) SendWithPort(HoldCommand(0));
}

}  // namespace

std::string HoldCommand(int phase) { return "man hold = " + std::to_string(phase); }

void OutputTest::Step(TwoWirePollerParams& p, const std::function<void(const std::string&)>& send) {
  if (p.testRunning.load() == 0) {
    if (phase_ == 0) return;
    // Stopped by the user: the output goes back to normal, and the results
    // gathered so far stay.
    phase_ = 0;
    commanded_ = 0;
    send(HoldCommand(0));
    return;
  }
  const int v = p.vSnsFiltered.latest;
  ++samples_;
  sum_ += v - ring_[static_cast<std::size_t>(next_)];
  ring_[static_cast<std::size_t>(next_)] = v;
  next_ = (next_ + 1) % 8;
  if (v < reference_ || v > reference_ + kSteadyBand) {
    reference_ = v;
    countdown_ = kSteadySamples;
  } else {
    --countdown_;
  }
  const bool inPhase = phase_ >= 1 && phase_ <= 3;
  if (!inPhase || countdown_ <= 0) {
    if (inPhase) {
      p.phaseResults[static_cast<std::size_t>(phase_)].seconds = samples_;
      p.phaseResults[static_cast<std::size_t>(phase_)].average = sum_ >> 3;
    }
    countdown_ = kSteadySamples;
    samples_ = 0;
    sum_ = 0;
    ring_.fill(0);
    if (phase_ == 0) {
      phase_ = 1;
      reference_ = kFirstReference;
    } else if (phase_ < 3) {
      ++phase_;
    } else {
      phase_ = 0;
      p.testRunning = 0;
    }
  }
  if (phase_ != commanded_) {
    send(HoldCommand(phase_));
    commanded_ = phase_;
  }
}

int TwoWirePoller(TwoWirePollerParams& p) {
  // The stop word is the window's alone: cleared here it could lose a close
  // that came before the thread ran.
  p.tripped = 0;
  MonitorCycles(p);
  if (p.measurementMode == 1) MeasurementCycles(p);
  CtrlCStopSequence(p.stop.load() != 0);
  if (p.sink) p.sink->WorkerEnded();
  return 0;
}

}  // namespace monitor
