// The v1 system monitor's worker and the routines every monitor worker
// shares (monitor_worker.h). A capture the dialog asks for is figured first;
// the tree is pruned only when the capture goes ahead.
#include "monitor/engine/common/monitor_worker.h"

#include "devicelink/shared/command_ring.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/port_lock.h"
#include "devicelink/unit/unit_version.h"
#include "monitor/engine/common/named_event.h"
#include "platform/message_box.h"

#include <memory>

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;

uint16_t TabRefreshMask(int tab) {
  static constexpr uint16_t kMasks[6] = {0x0053, 0x0F43, 0x0003, 0x0803, 0x0753, 0x0F53};
  return tab >= 0 && tab < 6 ? kMasks[tab] : 0;
}

namespace {

// One step of the poll schedule: the pending bit that asks for a category, and the category the
// engine reads to answer it.
struct ScheduleStep {
  uint16_t bit;
  int category;
};
// The poll loop walks this order. A failed read stops the walk and only its own bit is carried, so
// later entries wait behind it. Load reads DI before DO, unlike this table.
constexpr ScheduleStep kSchedule[8] = {
    {kPendNets, kCatNets}, {kPendCards, kCatCards}, {kPendUnits, kCatUnits}, {kPendRssi, kCatRssi},
    {kPendVbatt, kCatVbatt}, {kPendTemp, kCatTemp},   {kPendDo, kCatDo},       {kPendDi, kCatDi},
};

// The close and the reopen happen under the port lock, so no other user of the port comes between
// them. The result of the open is ignored.
void ReopenPort() {
  std::lock_guard<devicelink::PortLock> lock(devicelink::CommsPortLock());
  devicelink::CommsClosePort();
  (void)devicelink::CommsOpenPort(0);
}

// The sink is optional. RefreshViews waits for the dialog, which answers by reading the engine
// under engineData, so callers must not hold that mutex here.
void Refresh(MonitorThreadParams& p) {
  if (p.sink) p.sink->RefreshViews();
}

// The mutex is held for one category only, so the dialog can take it between reads.
int ReadCategoryHolding(MonitorThreadParams& p, SystemMonitorEngine& engine, int category) {
  std::lock_guard<std::mutex> data(p.engineData);
  return engine.ReadCategory(category);
}

// The loading of a monitor run; false when a read ended it early.
bool Load(MonitorThreadParams& p, SystemMonitorEngine& engine) {
  // The box may be null. A full load steps it twelve times: once after the capture, once after the
  // map, once per category, and twice at the end.
  MonitorProgress* box = p.progress;
  auto step = [box] {
    if (box) box->Step();
  };
  {
    std::lock_guard<std::mutex> data(p.engineData);
    // A capture read that fails ends the load before any tree is inserted.
    if (engine.ReadCapture() != 0) return false;
  }
  step();
  {
    std::lock_guard<std::mutex> data(p.engineData);
    if (engine.ReadMap() < 0) return false;
    // Both views get the same root caption. A zero item from the live insert skips the expansion.
    engine.InsertSystemTree(kCapturedView, "Tavix System (Live and Captured view)");
    const TreeItem live = engine.InsertSystemTree(kLiveView, "Tavix System (Live and Captured view)");
    if (p.liveView && live != 0) {
      // Every item of the live tree open, as a user wants to see the routes.
      std::function<void(TreeItem)> expand = [&](TreeItem item) {
        TreeItem child = p.liveView->FirstChild(item);
        if (child == 0) return;
        p.liveView->Expand(item);
        for (; child != 0; child = p.liveView->NextSibling(child)) expand(child);
      };
      expand(live);
    }
  }
  step();
  // Each category is read under its own lock, and the refresh comes after the lock is released, as
  // Refresh requires.
  for (int category : {kCatNets, kCatCards, kCatUnits, kCatRssi, kCatVbatt, kCatTemp, kCatDi, kCatDo}) {
    if (ReadCategoryHolding(p, engine, category) != 0) return false;
    step();
    Refresh(p);
  }
  step();
  step();
  return true;
}

}  // namespace

int RunCaptureRequest(SystemMonitorEngine& engine) {
  // The figure comes first: a capture refused as too big leaves the tree as it was.
  if (devicelink::VersionBelow(engine.Context().unitVersion, "v1.46") && engine.CaptureFigure() > 2205) {
    platform::ShowMessageBox(kCaptureTooBigText, "Warning", platform::kMbOk | platform::kMbIconWarning);
    return 2;
  }
  engine.PruneToLive();
  // ProgramCapture's result is returned as the request's result.
  return engine.ProgramCapture(engine.Tree());
}

void DrainCommandRing(const std::function<int(const std::string& entry)>& send, const std::atomic<int>& stop) {
  // An empty ring returns before a LinkSession is opened, so the port is not taken for nothing.
  if (devicelink::CommandRingCount() == 0) return;
  LinkSession link;
  while (stop.load() == 0) {
    bool kept = false;
    // The callback returns true when `send` answers 0. A refusal returns false and sets `kept`,
    // which ends the drain with that entry still queued for the next poll cycle.
    const int r = devicelink::CommandRingSendNext([&](const std::string& entry) {
      if (send(entry) == 0) return true;
      kept = true;
      return false;
    });
    if (r != 1 || kept) break;
  }
}

void CtrlCStopSequence(bool stopSet) {
  LinkSession link;
  if (!stopSet) return;
  bool timedOut = false;
  // Each attempt writes 0x03 and reads up to 100 bytes, waiting up to one second per byte, and
  // stops at an echoed 3. A failed write or a read timeout ends every attempt. At worst this is
  // four attempts of 100 unanswered bytes each.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (link.WriteChar(3) != LinkResult::Ok) {
      timedOut = true;
      break;
    }
    bool echoed = false;
    for (int i = 0; i < 100; ++i) {
      int byte = -1;
      if (link.ReadChar(byte, 1000) != LinkResult::Ok) {
        timedOut = true;
        break;
      }
      if (byte == 3) {
        echoed = true;
        break;
      }
    }
    if (echoed || timedOut) break;
  }
  // The flush happens only when the host kept answering, whether it echoed or sent 400 other
  // bytes.
  if (!timedOut) (void)link.Flush();
}

int SystemMonitorThread(MonitorThreadParams& p) {
  p.carried = 0;
  std::shared_ptr<NamedEvent> hurry = NamedEvent::Open(kHurryUpEvent);
  // The engine keeps the tree only for a v1 system; otherwise this worker,
  // which made it, frees it after the engine.
  auto tree = std::make_unique<sysdef::SystemTree>();
  auto* engine = new SystemMonitorEngine(tree.get(), p.context);
  if (engine->OwnsTree()) static_cast<void>(tree.release());
  const bool consoleOpen = devicelink::ConsoleState() != 0;
  // The console state is set to 2 for the run and restored to 1 at the end, only if it was open.
  if (consoleOpen) devicelink::SetConsoleState(2);
  engine->SetViews(p.capturedView, p.liveView);
  engine->SetProgress(p.progress);
  engine->monitorRecords = true;
  engine->useUnitIds = 1;
  // This makes the first poll cycle send "host pc=1" and read units until the host echoes that
  // command.
  engine->hostPcModePending = 1;
  engine->ignoreUnused = p.ignoreUnused;
  engine->unitFilterMask = p.unitFilterMask;
  engine->unitFilterValue = p.unitFilterValue;
  engine->stop = &p.stop;
  engine->keepAliveEnable = p.keepAlive.load();
  // The engine is published before loading, so the dialog can reach it under engineData from the
  // start.
  p.engine = engine;

  ReopenPort();
  engine->SelectUnitStateTable();
  if (p.progress) p.progress->Start("Loading", "Loading Monitor data", 13);
  // The result of the load is ignored; the poll loop starts whether or not the load finished.
  Load(p, *engine);
  if (p.progress) p.progress->Finish();

  std::atomic<uint32_t>& counter = PollCycleCounter();
  // A pending reopen keeps the loop going for one more pass after stop, so the port is reopened
  // before the worker leaves.
  while (p.stop.load() == 0 || engine->reopenPort) {
    if (counter % 64 == 63) engine->reopenPort = 1;
    if (++counter % 256 == 0) p.carried |= kPendUnits;
    engine->keepAliveEnable = p.keepAlive.load();
    // This adds the bit of a read that failed last cycle to what Poll asks for.
    uint16_t mask = static_cast<uint16_t>(engine->Poll() | p.carried);
    if (engine->reopenPort) {
      engine->reopenPort = 0;
      ReopenPort();
    }
    if (engine->hostPcModePending) {
      mask |= kPendUnits;
      LinkSession link;
      if (link.Send("host pc=1", devicelink::SendFlag::Echo) == LinkResult::Ok) engine->hostPcModePending = 0;
    }
    if (engine->networksChanged) mask |= kPendNets;
    if (engine->unitsChanged) mask |= kPendUnits | kPendCards;
    if (mask & kPendCards) mask |= 0x07C7;
    mask &= static_cast<uint16_t>(~kPendIgnored);
    // busy is cleared here. If no read of this cycle sets it, the worker waits on the hurry event.
    engine->busy = 0;
    p.carried = 0;
    for (const ScheduleStep& s : kSchedule) {
      // The walk ends when nothing is pending and no capture is asked for, or when stop is set. A
      // capture request is served between category reads and cleared whatever its result.
      if (!(mask != 0 || p.captureRequest.load() != 0) || p.stop.load() != 0) break;
      if (p.captureRequest.load() != 0) {
        {
          std::lock_guard<std::mutex> data(p.engineData);
          RunCaptureRequest(*engine);
        }
        p.captureRequest = 0;
      }
      if (!(mask & s.bit)) continue;
      if (s.category == kCatUnits) counter = 0;
      // Only the failed bit is carried; the bits after it are dropped for this cycle.
      if (ReadCategoryHolding(p, *engine, s.category) != 0) {
        p.carried |= s.bit;
        break;
      }
      // The views are refreshed only when the bit concerns the tab on show.
      if (s.bit & TabRefreshMask(p.tab.load())) Refresh(p);
      mask &= static_cast<uint16_t>(~s.bit);
    }
    if (p.stop.load() != 0) break;
    // The ring is drained after the schedule, outside engineData.
    DrainCommandRing([engine](const std::string& entry) { return engine->SendUiCommand(entry); }, p.stop);
    if (!engine->busy) hurry->Wait(1000);
  }

  {
    // The views are cleared, p.engine is set to null, and the engine is deleted, all under the
    // lock, so the dialog never reads a deleted engine.
    std::lock_guard<std::mutex> data(p.engineData);
    engine->ClearSystemTree(kCapturedView);
    engine->ClearSystemTree(kLiveView);
    p.engine = nullptr;
    delete engine;
  }
  // The Ctrl-C stop sequence runs after the engine is gone. WorkerEnded is posted last.
  CtrlCStopSequence(p.stop.load() != 0);
  if (consoleOpen) devicelink::SetConsoleState(1);
  if (p.sink) p.sink->WorkerEnded();
  return 0;
}

}  // namespace monitor
