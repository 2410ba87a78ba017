// The surveyor monitor's worker (surveyor_worker.h): one round of the
// one-second cycle, the BER cycle's step and the loop around them.
#include "monitor/engine/surveyor/surveyor_worker.h"

#include <mutex>

#include "devicelink/shared/command_ring.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/port_lock.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/common/named_event.h"
#include "monitor/engine/radio/radio_monitor_worker.h"
#include "platform/clock.h"

namespace monitor {

using devicelink::CommsQueueCommand;
using devicelink::LinkResult;
using devicelink::LinkSession;

// Runs under the measurement's lock for the whole step, so the commands it queues and the state
// changes it makes appear together to the dialog and the parser.
void BerCycleStep(SurveyorThreadParams& p) {
  SurveyorMeasurement& m = *p.measurement;
  std::lock_guard<std::mutex> lock(m.Lock());
  switch (p.berCycle.load()) {
    case kBerCycleOff:
      return;
    // The recording is prepared and the cycle moves to running in the same step; no test goes out
    // until the next step finds it running.
    case kBerCycleStart:
      p.berCycle = kBerCycleRunning;
      m.StartBerRecording();
      return;
    case kBerCycleRunning: {
      const std::time_t now = platform::GetClock().Now();
      // Tests go out at least 11 seconds apart: with the last start at 100, a step at 110 returns
      // here and one at 111 sends.
      if (now - m.lastBerStart <= 10) return;
      // The counter is checked before it is incremented. From 0, three due steps send tests and
      // leave it at 1, 2 and 3. The fourth due step finds 3, clears it and pauses the cycle with
      // two resets instead of sending a test.
      if (m.unanswered++ == 3) {
        m.unanswered = 0;
        p.berCycle = kBerCyclePause;
        (void)CommsQueueCommand("reset");
        (void)CommsQueueCommand("reset");
        return;
      }
      m.berState = kBerRunning;
      m.lastBerStart = now;
      (void)CommsQueueCommand(Format("ber test %d", p.dbmLimit));
      return;
    }
    // The pause walks 3 to 4 to 5 and then back to running, one value per step. The last start is
    // not updated by the reset, so the first running step after the pause can send at once.
    case 3:
    case 4:
      p.berCycle = p.berCycle.load() + 1;
      return;
    case 5:
      p.berCycle = kBerCycleRunning;
      return;
    // Any value outside 0 to 5 switches the cycle off.
    default:
      p.berCycle = kBerCycleOff;
  }
}

void SurveyorRound(SurveyorThreadParams& p) {
  SurveyorMeasurement& m = *p.measurement;
  bool readings = false;
  {
    std::lock_guard<std::mutex> lock(m.Lock());
    // These are copied under the lock because the worker reads its own copies without it, for
    // example the power limit in the test command.
    p.maximum = m.maximum;
    p.dbmLimit = m.dbmLimit;
    // A countdown of 0 reloads to 4, so with one round a second the carrier-sense and refresh
    // requests come about every fifth round.
    if (p.countdown <= 0) {
      p.countdown = 4;
      if (m.csActive) p.csRequest = 1;
      m.refreshRequest = true;
    } else {
      --p.countdown;
    }
    // The request is cleared even while a test is running, so a refresh asked for during a test is
    // dropped rather than deferred.
    if (m.refreshRequest && m.berState != kBerRunning) readings = true;
    m.refreshRequest = false;
  }
  // The exchange clears the request, so several requests made before this point send one command.
  if (p.csRequest.exchange(0) != 0) (void)CommsQueueCommand("cs monitor");
  if (readings) {
    (void)CommsQueueCommand("temp");
    (void)CommsQueueCommand("vbatt");
  }
  // This is called outside the locked block above because it takes the lock itself.
  BerCycleStep(p);
  // Each ring entry is sent through its own session; the lambda gives 0 when the send is Ok and 1
  // otherwise.
  DrainCommandRing(
      [](const std::string& entry) {
        LinkSession link;
        return link.Send(entry, devicelink::SendFlag::None) == LinkResult::Ok ? 0 : 1;
      },
      p.stop);
  {
    LinkSession link;
    LinkListing lines(link);
    m.ParseReplies(lines, p);
  }
  bool redraw;
  {
    // The flag is read and cleared together, so each setting causes at most one refresh.
    std::lock_guard<std::mutex> lock(m.Lock());
    redraw = m.redraw;
    m.redraw = false;
  }
  // Without the lock: the dialog takes it while it refreshes.
  if (redraw && p.sink) p.sink->RefreshViews();
}

int SurveyorMonitorThread(SurveyorThreadParams& p) {
  if (devicelink::CommsCheckConnected() != 0) {
    {
      std::lock_guard<devicelink::PortLock> lock(devicelink::CommsPortLock());
      devicelink::CommsRelease(true);
    }
    // The dialog hears of the loss while the measurement still exists: it
    // stops using it before the worker drops it.
    if (p.sink) p.sink->ConnectionLost();
    p.measurement.reset();
    if (p.sink) p.sink->WorkerEnded();
    return 0;
  }
  // These stay 0 until the first round copies the measurement's values.
  p.maximum = 0;
  p.dbmLimit = 0;
  // The surveyor's replies come unasked between commands: waiting for a
  // prompt before each send would read them away. Restored when the worker ends.
  bool promptWait;
  {
    LinkSession link;
    promptWait = link.State().waitForPrompt;
    link.State().waitForPrompt = false;
  }
  bool berRunning = false;
  // With no measurement the loop below never runs and the worker goes straight to its cleanup.
  if (p.measurement) {
    SurveyorMeasurement& m = *p.measurement;
    std::lock_guard<std::mutex> lock(m.Lock());
    p.countdown = 0;
    m.csActive = false;
    m.unitState = 0;
    m.counting = false;
    m.started = true;
    // While a test runs, the extra temperature and battery reads are left out, by the same rule a
    // round follows.
    berRunning = m.berState == kBerRunning;
  }
  for (const char* c : {"temp", "temp", "esn 0", "get freq", "get dbm limit"}) (void)CommsQueueCommand(c);
  if (!berRunning)
    for (const char* c : {"temp", "temp", "vbatt"}) (void)CommsQueueCommand(c);
  std::shared_ptr<NamedEvent> second = NamedEvent::Open(kOneSecondEvent);
  second->Signal();
  while (p.stop.load() == 0 && p.measurement) {
    SurveyorRound(p);
    // Checking stop again here avoids waiting up to a second after a close.
    if (p.stop.load() != 0) break;
    second->Wait(1000);
  }
  // The measurement is dropped before the prompt setting is restored and before the sink hears the
  // worker ended.
  p.measurement.reset();
  {
    LinkSession link;
    link.State().waitForPrompt = promptWait;
  }
  if (p.sink) p.sink->WorkerEnded();
  return 0;
}

}  // namespace monitor
