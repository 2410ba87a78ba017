// The radio unit monitor's worker (radio_monitor_worker.h): loading, the
// one-second poll on "OneSecondEvent", the ring drain, the reconnect request
// and the Ctrl-C stop.
#include "monitor/engine/radio/radio_monitor_worker.h"

#include <mutex>

#include "devicelink/shared/command_ring.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/port_lock.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/common/named_event.h"
#include "platform/clock.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;

namespace {

// With no sink there is no view to refresh, and the worker runs the same either way.
void Refresh(RadioThreadParams& p) {
  if (p.sink) p.sink->RefreshViews();
}

// Wraps the optional progress box so that every call is skipped when it is null, which lets the
// loaders start, step and finish without checking.
struct Box {
  MonitorProgress* box;
  void Start(const char* caption, const char* text, int steps) {
    if (box) box->Start(caption, text, steps);
  }
  void Step() {
    if (box) box->Step();
  }
  void Finish() {
    if (box) box->Finish();
  }
};

// CR, then the unit's debug output off (and its unsolicited output).
void Quieten(bool unsolicited) {
  // Each step runs only after the one before it succeeded, and turning unsolicited output off is
  // best effort with its result dropped; the whole sequence shares one session.
  LinkSession link;
  if (link.WriteChar('\r') != LinkResult::Ok) return;
  if (link.Send("debug 0") != LinkResult::Ok) return;
  if (unsolicited) (void)link.Send("unsol 0");
}

}  // namespace

bool LoadRadioCards(RadioThreadParams& p) {
  RadioMonitorData& d = *p.data;
  Box box{p.progress};
  box.Start("Loading", "Loading Monitor data", kRadioCardSlots);
  // A first-generation link takes the command in capitals.
  const std::string command = p.kind.linkType == devicelink::DeviceType::RadioV1 ? "ESN " : "esn ";
  // Up to three whole passes over the eight slots, and none is started once the dialog has set
  // stop; every pass after the first restarts the box.
  for (int attempt = 0; attempt < 3 && p.stop.load() == 0; ++attempt) {
    if (attempt > 0) box.Start("Loading", "Loading Monitor data", kRadioCardSlots);
    Quieten(false);
    // Zeroed so that codes from a failed earlier pass do not linger into this one.
    d.cardCodes.fill(0);
    bool failed = false;
    // The first slot that fails ends the pass, and the slots after it are not asked.
    for (int slot = 0; slot < kRadioCardSlots && !failed; ++slot) {
      LinkSession link;
      LinkListing lines(link);
      failed = link.Send(command + std::to_string(slot)) != LinkResult::Ok || ReadCardReply(lines, slot, d) != LinkResult::Ok;
      box.Step();
    }
    if (!failed) {
      box.Finish();
      Refresh(p);
      return true;
    }
  }
  // Reached when all three passes failed or stop was set before any pass succeeded, so the slots
  // are left empty.
  d.cardCodes.fill(0);
  for (auto& esn : d.cardEsn) esn.clear();
  box.Finish();
  return false;
}

void LoadRadioNetwork(RadioThreadParams& p) {
  RadioMonitorData& d = *p.data;
  Box box{p.progress};
  // The box waits here until the first unit line restarts it as loading with 254 steps.
  box.Start("Waiting", "Waiting for unit to be ready", 30);
  {
    LinkSession link;
    LinkListing lines(link);
    const bool ok = link.Send("show units") == LinkResult::Ok &&
                    ReadAllowedUnits(lines, p.kind, d, [&](bool first) {
                      if (first) box.Start("Loading", "Loading allowed units info", 254);
                      box.Step();
                    }) == LinkResult::Ok;
    if (ok) {
      p.remotesText = Format("%d  Remotes", d.allowedCount);
      p.updateFlags |= kRadioAllowedChanged;
    }
  }
  // The flag is set only above, so a failed listing sends no refresh.
  if (p.updateFlags & kRadioAllowedChanged) Refresh(p);
  // A first-generation radio's route table and cycle are not read.
  if (p.kind.IsFirstGeneration() || p.stop.load() != 0) return;
  box.Start("Loading", "Loading routing info", 32);
  bool routed = false;
  {
    LinkSession link;
    LinkListing lines(link);
    routed = link.Send("show route") == LinkResult::Ok && ReadRouteTable(lines, d, [&] { box.Step(); }) == LinkResult::Ok;
  }
  // With no route table the cycle is not asked and no route refresh is sent.
  if (!routed) return;
  {
    LinkSession link;
    LinkListing lines(link);
    if (link.Send("cycle") != LinkResult::Ok || ReadCycle(lines, d) != LinkResult::Ok) return;
  }
  // The route flag is set only once both the table and the cycle were read.
  p.updateFlags |= kRadioRouteChanged;
  Refresh(p);
}

void PollRadioInfo(RadioThreadParams& p) {
  RadioMonitorData& d = *p.data;
  // Cleared at the start of every poll; once a command fails, exchange skips the rest of this
  // poll's commands.
  d.failed = 0;
  // One session per command and its whole reply.
  auto exchange = [&](const char* command, const std::function<LinkResult(ListingSource&)>& read) {
    if (d.failed) return;
    LinkSession link;
    LinkListing lines(link);
    if (link.Send(command) != LinkResult::Ok || read(lines) != LinkResult::Ok) d.failed = 1;
  };
  // A base is not asked for I/O; a remote reads DI and DO, and only a DcpRadio link also reads AI.
  if (!p.kind.IsBase()) {
    exchange("dins", [&](ListingSource& l) { return ReadIoReply(l, kRadioDi, d); });
    exchange("douts", [&](ListingSource& l) { return ReadIoReply(l, kRadioDo, d); });
    if (p.kind.linkType == devicelink::DeviceType::DcpRadio)
      exchange("ains", [&](ListingSource& l) { return ReadIoReply(l, kRadioAi, d); });
  }
  exchange("vbatt", [&](ListingSource& l) { return ReadBattery(l, p.kind, d); });
  exchange("rssi", [&](ListingSource& l) { return ReadRssi(l, p.kind, d); });
  exchange("temp", [&](ListingSource& l) { return ReadTemperature(l, p.kind, d); });
  ++d.polls;
  // Debug and unsolicited output are turned off again on every fourth poll (polls 4, 8, 12…) and
  // after any failed poll.
  if (d.polls % 4 == 0 || d.failed) Quieten(true);
  if (!d.failed) p.reconnect = 0;
  if (d.failed) {
    // d.failed stays 1 until the next poll, so SendRadioUiCommand keeps ring entries in place
    // until then.
    d.ClearReadings();
    return;
  }
  Refresh(p);
}

int SendRadioUiCommand(RadioThreadParams& p, const std::string& entry) {
  RadioMonitorData& d = *p.data;
  // Returning 1 leaves the entry in the ring until a poll succeeds.
  if (d.failed) return 1;
  // When the port is not connected, the poll is marked failed, yet returning 0 uses up the entry.
  if (devicelink::CommsCheckConnected() != 0) {
    d.failed = 1;
    return 0;
  }
  LinkSession link;
  LinkResult r;
  // A binary entry is written without its first two bytes; a text entry is cut to 79 characters.
  if (devicelink::IsBinaryEntry(entry)) {
    r = link.WriteBytes(reinterpret_cast<const uint8_t*>(entry.data()) + 2, entry.size() - 2);
  } else {
    r = link.Send(entry.substr(0, 79));
  }
  if (r != LinkResult::Ok) d.failed = 1;
  return 0;
}

int RadioMonitorThread(RadioThreadParams& p) {
  // Clears the state shared with the dialog before anything is loaded.
  p.updateFlags = 0;
  p.remotesText.clear();
  LoadRadioCards(p);
  if (p.kind.IsBase() && p.stop.load() == 0) LoadRadioNetwork(p);
  if (p.progress) p.progress->Finish();
  std::shared_ptr<NamedEvent> second = NamedEvent::Open(kOneSecondEvent);
  second->Signal();
  while (p.stop.load() == 0) {
    // Queued dialog commands are sent first on each turn, before the poll.
    DrainCommandRing([&p](const std::string& entry) { return SendRadioUiCommand(p, entry); }, p.stop);
    if (p.stop.load() != 0) break;
    // Reconnects only once the ring is empty. The port is released under its lock, connected
    // again, and its abort flag cleared, and continue skips this turn's poll.
    if (p.reconnect.load() != 0 && devicelink::CommandRingCount() == 0) {
      p.reconnect = 0;
      platform::GetClock().Sleep(1000);
      {
        std::lock_guard<devicelink::PortLock> lock(devicelink::CommsPortLock());
        devicelink::CommsRelease(true);
      }
      (void)devicelink::CommsConnect();
      devicelink::CommsAbortFlag() = 0;
      continue;
    }
    PollRadioInfo(p);
    // Waits at most 1000 ms; a signal from the dialog ends the wait early.
    second->Wait(1000);
  }
  // Dropped only after the loop has ended, since the dialog reads the data only during a refresh.
  p.data.reset();
  CtrlCStopSequence(p.stop.load() != 0);
  if (p.sink) p.sink->WorkerEnded();
  return 0;
}

}  // namespace monitor
