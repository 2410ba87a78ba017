// The DCP monitor's worker (dcp_worker.h). The UI thread's state arrives as
// copies in DcpThreadParams. The fresh lists are read at the start and at
// every timed refresh; the battery sweep runs once per round while the
// command ring is idle; the allowed units are read one line per call while
// the request word asks for them (kRequestAllowedUnits) and
// DcpThreadParams::allowedUnits gives a list.
#include "monitor/engine/dcp/dcp_worker.h"

#include "devicelink/link/binary_frame.h"
#include "devicelink/shared/command_ring.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/exchange.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/port_lock.h"
#include "devicelink/shared/problem_table.h"
#include "devicelink/unit/unit_version.h"
#include "monitor/engine/v1/capture_program.h"
#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/common/monitor_worker.h"
#include "monitor/engine/common/named_event.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "platform/clock.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/tree/system_tree_fill.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;
using devicelink::SendFlag;
using devicelink::VersionAtLeast;
using devicelink::VersionBelow;

// Rows are read in array order, not in bit order: networks first, then cards, units and the rest.
// Each bit is the category's bit in the pending mask, and RoundMask and Categories test it.
const DcpScheduleRow kDcpSchedule[kDcpScheduleRows] = {
    {0x10, kDcpNets},        {0x40, kDcpCards},       {0x800, kDcpUnits},      {0x1000, kDcpArecs},
    {0x100, kDcpRssi},       {0x200, kDcpVbatt},      {0x400, kDcpTemp},       {0x4000, kDcpDiag},
    {0x2, kDcpDo},           {0x1, kDcpDi},           {0x2000, kDcpHailers},   {0x10000000, kDcpStats},
    {0x20000000, kDcpCycle}, {0x40000000, kDcpRoute}, {0x8000000, kDcpCfg},    {0x4000000, kDcpFree},
    {0x2000000, kDcpFreq},   {0x1000000, kDcpPower},
};

// The mask lists the categories whose successful read refreshes the views while that tab is shown.
// For example, tab 0 gives 0x53, which covers the cards (0x40), networks (0x10), DO (0x2) and DI
// (0x1) rows. An index outside 0..12 gives 0, so only the engine's refreshViews flag can then
// trigger a refresh.
uint32_t DcpTabMask(int tab) {
  static constexpr uint32_t kMasks[13] = {0x53,  0x5F43, 0x843, 0x843, 0x847,  0x848, 0x844,
                                          0x844, 0x844,  0x847, 0x843, 0x4753, 0x4F53};
  return tab >= 0 && tab < 13 ? kMasks[tab] : 0;
}

// The tests run in order, so the number outranks the word. Number 204033 with word 700 gives
// 32652. Number 204000 with word 780 gives 326. Anything lower gives 2.
unsigned HostMonitorValue(uint32_t versionNumber, int versionWord) {
  if (versionNumber >= 204033) return 32652;
  if (versionWord >= 780) return 326;
  return 2;
}

namespace {

// InitialReads steps up to 11 times. DcpMonitorThread adds 2 more for a built tree or 1 for a v3
// tree, and 1 after RebuildTrees, so the total is at most 14.
constexpr int kLoadSteps = 14;

// Per-run state used only on the worker thread. It holds the params and engine by reference and
// keeps timing counters across rounds.
class DcpRun {
public:
  DcpRun(DcpThreadParams& p, DcpMonitorEngine& e) : p_(p), e_(e), version_(p.unitVersionText) {}

  void SetUp();
  void InitialReads();
  void Round();
  void StopSequence(int framesBefore);

private:
  bool AtLeast(const char* v) const { return VersionAtLeast(version_, v); }
  void Step() {
    if (p_.progress) p_.progress->Step();
  }
  void Refresh() {
    if (p_.report) p_.report->RefreshViews();
  }
  void TimedRefresh();
  bool PassThroughWindow();
  uint32_t RoundMask();
  void Categories(uint32_t mask);
  void AllowedUnits();
  void Tail();
  void OpenWindow();

  DcpThreadParams& p_;
  DcpMonitorEngine& e_;
  std::string version_;
  std::string monitorCommand_;
  // Zero makes the first TimedRefresh fire at once, because now minus 0 exceeds any interval.
  std::time_t lastRefresh_ = 0;
  // Counts timed refreshes on v3.11 hosts only; the increment sits behind the version test. Counts
  // 0, 4, 8 and so on resend "base poll 3" and log a time stamp.
  int refreshes_ = 0;
  // Zero means the window has no traffic time yet; PassThroughWindow stamps it on its first call.
  std::time_t lastTraffic_ = 0;
};

void DcpRun::SetUp() {
  // Computed once here and resent at every timed refresh on v3.01 hosts.
  monitorCommand_ = Format("host monitor = %u", HostMonitorValue(p_.unitVersionNumber, p_.unitVersionWord));
  if (AtLeast("v3.27")) (void)devicelink::PassThroughP2h();
  LinkSession link;
  // Sends 0 twice, then 1 twice, each with echo; each result is ignored.
  for (const char* c : {"host monitor = 0", "host monitor = 0", "host monitor = 1", "host monitor = 1"})
    (void)link.Send(c, SendFlag::Echo);
  if (AtLeast("v3.11")) (void)link.Send("base poll 3", SendFlag::Echo);
}

void DcpRun::InitialReads() {
  for (int category : {kDcpNets, kDcpCards, kDcpUnits, kDcpRssi, kDcpVbatt, kDcpTemp, kDcpDi, kDcpDo, kDcpAi,
                       kDcpStats, kDcpDiag}) {
    // The first failed read ends the loop, so later categories get no step or refresh here.
    if (e_.ReadCategory(category) & kReadFailed) break;
    // The first round reads everything again once the networks are known.
    if (category == kDcpNets) p_.pending |= kDcpLoadedMask;
    Step();
    Refresh();
  }
}

// Skipped entirely while the pass-through direction is 1, because PassThroughWindow owns the link
// then.
void DcpRun::TimedRefresh() {
  if (devicelink::PassThroughDirection() == 1) return;
  const std::time_t now = platform::GetClock().Now();
  // The interval grows with the loaded unit count: 0 units give 30, and 80 units give 40.
  const std::time_t every = p_.loadedUnits / 8 + 30;
  // exchange(0) consumes refreshNow even when the interval has not elapsed. A set flag forces the
  // refresh whatever the time.
  if (!e_.refreshNow.exchange(0) && now - lastRefresh_ < every) return;
  lastRefresh_ = now;
  // Set before the version test, so older hosts still get the stats, units, RSSI, cards and config
  // categories reread in the next rounds.
  p_.pending |= 0x8000000u | 0x10000940u;
  // Hosts below v3.01 get only the pending bits, with no monitor command and no list read.
  if (!AtLeast("v3.01")) return;
  LinkSession link;
  (void)link.Send(monitorCommand_, SendFlag::None);
  if (AtLeast("v3.27")) (void)devicelink::PassThroughP2h();
  if (AtLeast("v3.11") && refreshes_++ % 4 == 0) {
    (void)link.Send("base poll 3", SendFlag::None);
    const std::tm t = platform::LocalTime(now);
    const std::string stamp = Format("\r\nTime=%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    devicelink::ConsoleWrite(stamp);
    devicelink::LogText(stamp);
  }
  // Only a return of 1 from the list read refreshes the views.
  if (e_.ReadFreshLists(false) == 1 && p_.report) p_.report->RefreshViews();
}

// The host-to-PC window: one line read; true while it stays open.
bool DcpRun::PassThroughWindow() {
  // Only direction 1 is the open window. Returning true makes Round skip the categories, tail and
  // window opening.
  if (devicelink::PassThroughDirection() != 1) return false;
  LinkSession link;
  const std::time_t now = platform::GetClock().Now();
  if (lastTraffic_ == 0) lastTraffic_ = now;
  std::string line;
  if (link.ReadLine(line, 550, 250) == LinkResult::Ok) {
    lastTraffic_ = now;
    // A nonzero frame length means the line carried a binary frame rather than text.
    if (link.LastFrameLength() > 0) {
      e_.HandleBinaryFrame();
    } else if (Has(line, "p2h")) {
      (void)devicelink::PassThroughP1h();
    } else if (Has(line, "h2p")) {
      (void)devicelink::PassThroughH1p();
    } else if (Has(line, "p1h")) {
      // Direction 2 makes the next call return false, so normal rounds resume.
      link.State().passThroughDirection = 2;
    }
  } else if (now - lastTraffic_ > 2) {
    (void)devicelink::PassThroughP2h();
    // Reset so that the next call restarts the silence timer from its own time.
    lastTraffic_ = 0;
  }
  return true;
}

uint32_t DcpRun::RoundMask() {
  // Taken and cleared in one step: a category the dialog asks for while the
  // round is planned is read in this round or the next, never dropped.
  uint32_t mask = e_.Poll() | p_.pending.exchange(0);
  // Close and open run under CommsPortLock, so no other user of the port sees it between the two.
  if (e_.reopenPort) {
    e_.reopenPort = 0;
    std::lock_guard<devicelink::PortLock> lock(devicelink::CommsPortLock());
    devicelink::CommsClosePort();
    LinkMonitorMode() = true;
    (void)devicelink::CommsOpenPort(0);
  }
  // The units bit is forced every round until "host pc=1" is echoed successfully.
  if (e_.hostPcModeNeeded) {
    mask |= 0x800;
    LinkSession link;
    if (link.Send("host pc=1", SendFlag::Echo) == LinkResult::Ok) e_.hostPcModeNeeded = 0;
  }
  // The main loop still runs rounds while reopenPort is set, so a pending reopen completes after
  // an abort.
  if (devicelink::Aborted()) p_.stop = 1;
  if (e_.networksChanged) mask |= 0x10;
  if (e_.unitsChanged) mask |= 0x840;
  // A cards read pulls in a fixed group of related categories.
  if (mask & 0x40) mask |= 0x4787;
  // The hailers and diagnostics bits are dropped after the OR above, so old hosts never read them
  // even when cards asked for them.
  if ((mask & 0x2000) && VersionBelow(version_, "v3.08")) mask &= ~0x2000u;
  if ((mask & 0x4000) && VersionBelow(version_, "v3.20")) mask &= ~0x4000u;
  // This comes after every step that can add the units bit, so arecs always follow units.
  if (mask & 0x800) mask |= 0x1000;
  // The switch only adds bits for the current startup step. Step 6 resets it to 0; advancing
  // between steps happens elsewhere.
  switch (BaseStartupStep()) {
    case 2: mask |= 0x23000000; break;
    case 3: mask |= 0x2000000; break;
    case 4: mask |= 0x1000000; break;
    case 5: mask |= 0x40000000; break;
    case 6: SetBaseStartupStep(0); break;
    default: break;
  }
  if (e_.freeMemoryRefresh) {
    e_.freeMemoryRefresh = 0;
    mask |= 0x4000000;
  }
  e_.busy = 0;
  return mask;
}

void DcpRun::Categories(uint32_t mask) {
  for (const DcpScheduleRow& row : kDcpSchedule) {
    // Re-evaluated for each row because the mask shrinks. Once it is empty, the loop goes on only
    // while a capture request or a received frame is waiting.
    const bool work = mask != 0 || p_.captureRequest.load() != 0 || devicelink::FrameReceiverOfLink().Ready();
    if (!work || p_.stop.load() != 0) break;
    if (p_.captureRequest.exchange(0) != 0) (void)e_.ProgramCapture();
    if (!(mask & row.bit)) continue;
    {
      LinkSession link;
      // Any waiting frame is handled under its own session before each category read.
      e_.HandleBinaryFrame();
    }
    int r;
    {
      // The window reads the unit flags and trees under this lock.
      std::lock_guard<std::mutex> data(p_.engineLife);
      r = e_.ReadCategory(row.category);
    }
    if (r & kReadEvents && p_.report) p_.report->EventsChanged();
    // A failed read keeps its bit pending and returns. Later rows and the allowed-units read wait
    // for the next round.
    if (r & kReadFailed) {
      p_.pending |= row.bit;
      return;
    }
    p_.pending &= ~row.bit;
    // A live-unit change queues the cards category for a later round.
    if (TakeUnitLiveChanged()) p_.pending |= 0x40;
    if (r & kReadStructure && p_.report) p_.report->TreeChanged();
    // Refresh repeats while a refresh itself sets refreshViews again.
    if ((row.bit & DcpTabMask(p_.tab.load())) || e_.refreshViews) {
      do {
        e_.refreshViews = 0;
        Refresh();
      } while (e_.refreshViews);
    }
    mask &= ~row.bit;
  }
  AllowedUnits();
}

// Runs only while the request bit is set and a view is given. Each call reads units until a result
// other than kAllowedUnit arrives.
void DcpRun::AllowedUnits() {
  DcpAllowedUnitsView* view = p_.allowedUnits.load();
  if (!(p_.request.load() & kRequestAllowedUnits) || !view) return;
  std::string esn;
  for (;;) {
    const int r = e_.ReadAllowedUnits(view->Network(), esn);
    if (r == kAllowedUnit) {
      // The cursor has already advanced past the unit just read, hence the minus 1.
      view->InsertUnit(e_.allowedCursor - 1, esn);
      continue;
    }
    if (r == kAllowedEnd) {
      // Clearing the request bit at the end stops further reads until the dialog sets it again.
      p_.request &= static_cast<uint16_t>(~kRequestAllowedUnits);
      Refresh();
    } else {
      // Any other result leaves the request bit set, so the next round retries, and bit 0x4 is
      // queued in pending.
      p_.pending |= 0x4;
    }
    return;
  }
}

void DcpRun::OpenWindow() {
  // Only v3.27 hosts get the window, and not once stopping has begun.
  if (!AtLeast("v3.27") || p_.stop.load() != 0) return;
  (void)e_.SendNextQueuedFrame(true, -1);
  (void)devicelink::PassThroughH2p();
}

void DcpRun::Tail() {
  if (p_.stop.load() != 0 || devicelink::PassThroughDirection() == 1) return;
  const int ringCount = devicelink::CommandRingCount();
  // Queued tasks and the battery sweep run only when the command ring is empty. Otherwise the ring
  // is drained until empty or stopped.
  if (e_.QueuedTasks() > 0 && ringCount == 0) (void)e_.SendQueuedTask();
  if (ringCount == 0) {
    e_.BatterySweep(false);
    return;
  }
  LinkSession link;
  e_.HandleBinaryFrame();
  DrainCommandRing([this](const std::string& entry) { return e_.SendUiCommand(entry); }, p_.stop);
}

void DcpRun::Round() {
  TimedRefresh();
  // Copied every round, so a change in the dialog takes effect on the next round.
  e_.keepAliveEnable = p_.keepAlive.load();
  if (PassThroughWindow()) return;
  Categories(RoundMask());
  // Tasks and the dialogs' commands go before the host-to-PC window opens:
  // with the window opened every round they would otherwise never go.
  Tail();
  OpenWindow();
}

void DcpRun::StopSequence(int framesBefore) {
  LinkMonitorMode() = false;
  LinkSession link;
  // waitForPrompt is turned off for the stop sends and restored afterwards.
  const bool waitForPrompt = link.State().waitForPrompt;
  link.State().waitForPrompt = false;
  // The abort flag is cleared so the closing sends are not cut short.
  devicelink::CommsAbortFlag() = 0;
  // One more for every frame handled while the host was still talking.
  int sends = 3 + (e_.framesHandled - framesBefore);
  for (int i = 0; i < sends && i < 64; ++i) {
    (void)link.Send("host monitor = 0", SendFlag::None);
    if (devicelink::FrameReceiverOfLink().Ready()) {
      e_.HandleBinaryFrame();
      ++sends;
    }
  }
  if (AtLeast("v3.27")) (void)devicelink::PassThroughP2h();
  link.State().waitForPrompt = waitForPrompt;
  CtrlCStopSequence(p_.stop.load() != 0);
}

}  // namespace

int DcpMonitorThread(DcpThreadParams& p) {
  devicelink::ResetPassThroughDirection();
  SetBaseStartupStep(1);
  // The pending mask, request word and view are reset before the engine exists, because the dialog
  // may already write them.
  p.pending = kDcpStartMask;
  p.ownsTree = 0;
  p.request = 0;
  p.allowedUnits = nullptr;
  std::shared_ptr<NamedEvent> hurry = NamedEvent::Open(kHurryUpEventDcp);
  devicelink::LogText("\r\n((MonTvDCP))\r\n");

  // A v3 tree is used only when one was loaded. Otherwise the worker builds its own tree and marks
  // it owned.
  bool systemIsV3 = p.systemIsV3 && p.loadedTree != nullptr;
  sysdef::SystemTree* tree = systemIsV3 ? p.loadedTree : new sysdef::SystemTree;
  if (!systemIsV3) {
    p.ownsTree = 1;
    p.builtOwnTree = true;
  }
  // The loaded system logs serial data its host can log only from 3.29.18 on.
  const bool serialLogging = p.model && p.model->loadState != sysdef::kNothingLoaded &&
                             (p.model->compile.imageOptionWord & 1) != 0;
  // Problem 4/7 is set only for a serial-logging system on a host numbered 204049 or lower;
  // otherwise it is set to 0.
  devicelink::ProblemSet(4, 7, serialLogging && p.unitVersionNumber <= 204049 ? 1 : 0);
  if (p.consoleOpen) devicelink::SetConsoleState(2);

  auto* engine = new DcpMonitorEngine(tree, systemIsV3);
  engine->SetVersion(p.unitVersionText, p.unitVersionNumber);
  engine->SetModel(p.model);
  engine->SetViews(p.capturedView, p.liveView);
  engine->SetReport(p.report);
  LinkMonitorMode() = true;
  engine->statusRecords = 1;
  engine->hostPcModeNeeded = 1;
  engine->hideUncaptured = p.hideUncaptured;
  engine->systemName = p.systemName;
  engine->systemVersion = p.systemVersion;
  engine->hostStatistics = p.hostStatistics;
  engine->controlMode = p.controlMode;
  engine->stop = &p.stop;
  engine->keepAliveEnable = p.keepAlive.load();
  engine->frameCountdown = 0;
  engine->lastFrameSequence = 10;
  (void)engine->ReadFreshLists(true);
  p.engine = engine;

  if (p.progress) p.progress->Start("Loading", "Loading Monitor data", kLoadSteps);
  if (!systemIsV3) {
    if (p.model) {
      (void)engine->LoadTreeFromSystem(*p.model);
      if (p.progress) p.progress->Step(), p.progress->Step();
    }
  } else {
    // A v3 system shows only what was captured.
    for (int n = 0; n < tree->NetworkCount() && n < 256; ++n) {
      sysdef::NetNode& net = *tree->NetworkAt(n);
      for (int u = net.UnitCount() - 1; u >= 0; --u)
        if (!(net.UnitAt(u)->flags & sysdef::kNodeCaptured)) net.RemoveUnit(net.UnitAt(u));
    }
    engine->treeChanged = 1;
    if (p.progress) p.progress->Step();
  }
  devicelink::LogText("\r\n((LoadTrees))\r\n");
  engine->RebuildTrees();
  if (p.progress) p.progress->Step();

  DcpRun run(p, *engine);
  run.SetUp();
  run.InitialReads();
  if (p.progress) p.progress->Finish();

  const int framesBefore = engine->framesHandled;
  while (p.stop.load() == 0 || engine->reopenPort) run.Round();

  engine->ClearTasks();
  engine->ClearTree(kCapturedView);
  engine->ClearTree(kLiveView);
  run.StopSequence(framesBefore);
  {
    // The engine is unpublished under engineLife, so any UI holder finishes before it is deleted.
    std::lock_guard<std::mutex> life(p.engineLife);
    p.engine = nullptr;
  }
  // The engine deletes a tree of its own making.
  delete engine;
  LinkMonitorMode() = false;
  if (p.consoleOpen) devicelink::SetConsoleState(1);
  if (p.report) p.report->WorkerEnded();
  return 0;
}

}  // namespace monitor
