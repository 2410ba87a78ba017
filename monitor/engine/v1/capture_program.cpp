// The capture walk of both monitor engines, and the DI playback map alone
// (capture_program.h).
#include "monitor/engine/v1/capture_program.h"

#include <cstdio>

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/unit/unit_version.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/v1/node_fields.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "platform/message_box.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;
using devicelink::SendFlag;
using devicelink::VersionAtLeast;
using sysdef::kNodeCaptured;

namespace {

// The commands of one walk: the first failure ends every later one.
class CommandSteps {
public:
  // ok_ starts true, so the first Step always sends.
  explicit CommandSteps(LinkSession& link) : link_(link) {}
  // A step sends its text with echo and then waits up to timeoutMs for "ok". After any failure,
  // later steps return without sending, so the walk can call Step freely and check Ok once.
  void Step(const std::string& text, uint32_t timeoutMs) {
    if (!ok_) return;
    ok_ = link_.Send(text, SendFlag::Echo) == LinkResult::Ok && link_.WaitOk(timeoutMs) == LinkResult::Ok;
  }
  bool Ok() const { return ok_; }

private:
  LinkSession& link_;
  bool ok_ = true;
};

// The progress box is optional, as it is everywhere in the walk.
void ProgressStep(const CaptureWalk& walk) {
  if (walk.progress) walk.progress->Step();
}

}  // namespace

// Visits network, unit, card and io in tree order and marks each node captured. Host commands are
// sent only when not in playback-only mode. Returns 0 on success or a null root, and 1 on a failed
// step or a stop.
int ProgramCaptureWalk(sysdef::SystemTree* root, CaptureFlavour flavour, const CaptureWalk& walk) {
  const bool v1 = flavour == CaptureFlavour::V1;
  // With no tree there is nothing to write, so this counts as success, and V1 still logs
  // "[Captured]".
  if (!root) {
    if (v1) devicelink::LogText("[Captured]");
    return 0;
  }
  const MonitorContext& ctx = *walk.context;
  const std::string& version = ctx.unitVersion;
  const bool playbackOnly = ctx.playbackConfigMode;
  // A restart is offered only for a V1 capture that is not playback-only, with autoUpdateState not
  // 9 and a host at v1.86 or later.
  const bool restartOffered = v1 && !playbackOnly && ctx.autoUpdateState != 9 && VersionAtLeast(version, "v1.86");

  // The progress total is 2 overall, plus 1 per network, plus 1 per unit, with units capped at 600
  // over all networks. Example: two networks of 400 units count 400 and 200, giving 2 + 401 + 201
  // = 604. V1 at v1.86 adds 4, which matches either the three restart pauses plus the reconnect,
  // or the four plain steps.
  int steps = 2, unitsCounted = 0;
  for (int n = 0; n < root->NetworkCount() && n < 256; ++n) {
    const int units = std::min(root->NetworkAt(n)->UnitCount(), std::max(0, 600 - unitsCounted));
    unitsCounted += units;
    steps += 1 + units;
  }
  if (walk.progress) {
    if (playbackOnly)
      walk.progress->Start("Programming", "Programming Playback info", steps + 1);
    else
      walk.progress->Start("Capturing", "Writing Capture info",
                           steps + 1 + (v1 && VersionAtLeast(version, "v1.86") ? 4 : 0));
  }
  // On a stop, the progress box is finished before the walk returns 1. No failure box or log line
  // follows.
  auto stopped = [&] {
    if (walk.stop->load() == 0) return false;
    if (walk.progress) walk.progress->Finish();
    return true;
  };

  bool ok;
  bool restart = false;
  {
    // One session spans the whole walk, so no other exchange lands between its commands.
    LinkSession link;
    (void)link.EnterTerminal();
    CommandSteps steps(link);
    if (v1 && !playbackOnly) steps.Step("host capture clear", 2500);
    steps.Step("global", 2500);
    // "ps map clear" needs v1.42. For the other flavour, it is also sent only below v3.00.
    const bool psMapClear = v1 ? VersionAtLeast(version, "v1.42")
                               : VersionAtLeast(version, "v1.42") && !VersionAtLeast(version, "v3.00");
    if (psMapClear) steps.Step("ps map clear", 2500);
    if (steps.Ok()) {
      ProgressStep(walk);
      // Structure commands get 15 s. "global" and the playback map lines get 2.5 s.
      if (!playbackOnly) steps.Step(Format("hss n=%d", root->NetworkCount()), 15000);
      if (steps.Ok()) ProgressStep(walk);
    }
    for (int n = 0; n < root->NetworkCount() && n < 256 && steps.Ok(); ++n) {
      if (stopped()) return 1;
      sysdef::NetNode& net = *root->NetworkAt(n);
      if (!playbackOnly) steps.Step(Format("hsn %d,u=%d", net.id, net.UnitCount()), 15000);
      const bool via = ViaNetwork(net) != 0;
      if (via && !playbackOnly)
        steps.Step(Format("hsn %d,via %d %s", net.id, ViaNetwork(net), ViaUnitEsn(net).substr(0, 16).c_str()), 15000);
      // V1 steps the progress for every network, and the other flavour only for networks reached
      // via another.
      if (steps.Ok() && (v1 || via)) ProgressStep(walk);
      int counter = 0;
      for (int u = 0; u < net.UnitCount() && u < 600 && steps.Ok(); ++u) {
        if (stopped()) return 1;
        sysdef::UnitNode& unit = *net.UnitAt(u);
        // The number is either the unit's id or a 1-based counter within the network, kept to its
        // low byte. For example, id 300 becomes 44.
        const int number = (walk.useUnitIds ? unit.id : ++counter) & 0xFF;
        if (!playbackOnly) steps.Step(Format("hsu %d,%s", number, unit.esnText.c_str()), 15000);
        if (steps.Ok()) {
          if (!playbackOnly) steps.Step(Format("hsu %d,c=%d", number, unit.CardCount()), 15000);
          ProgressStep(walk);
        }
        for (int c = 0; c < unit.CardCount() && c < 256 && steps.Ok(); ++c) {
          if (stopped()) return 1;
          sysdef::CardNode& card = *unit.CardAt(c);
          if (!playbackOnly)
            steps.Step(Format("hsc %d=%u,i=%d", card.number, card.code, card.IoCount()), 15000);
          for (int i = 0; i < card.IoCount() && steps.Ok(); ++i) {
            sysdef::TreeIoEntry& entry = card.Io(i);
            const int value = MappingValue(entry);
            // The io number is sent 1-based. The entry is marked captured whether or not the step
            // was sent.
            if (!playbackOnly) steps.Step(Format("hsm %d=%d", entry.number + 1, value), 15000);
            entry.flags |= kNodeCaptured;
            // From v1.61, an entry of kind 0 with a nonzero value is mapped to the first playback
            // slot holding the same value, as a 1-based slot number. This also runs in
            // playback-only mode.
            if (VersionAtLeast(version, "v1.61") && entry.kind == 0 && value != 0 && walk.playback)
              for (int s = 0; s < kPlaybackSlots; ++s)
                if ((*walk.playback)[static_cast<std::size_t>(s)].value == value) {
                  steps.Step(Format("ps map di %d=%d", s + 1, value), 2500);
                  break;
                }
          }
          card.flags |= kNodeCaptured;
        }
        unit.flags |= kNodeCaptured;
      }
      net.flags |= kNodeCaptured;
    }
    // "host set capture write" is the last step. The restart question is asked only when it
    // succeeded.
    if (steps.Ok()) {
      ProgressStep(walk);
      if (!playbackOnly) {
        steps.Step("host set capture write", 15000);
        // Only a capture the host took is worth a restart.
        restart = restartOffered && steps.Ok() &&
                  platform::ShowMessageBox(kRestartQuestion, "Question",
                                           platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes;
        // A carriage return clears the line before "reset now". Each of the three one-second
        // pauses steps the progress.
        if (restart) {
          (void)link.WriteChar('\r');
          (void)link.Send("reset now", SendFlag::Echo);
          for (int i = 0; i < 3; ++i) {
            link.Pause(1000);
            ProgressStep(walk);
          }
        } else if (v1 && VersionAtLeast(version, "v1.86")) {
          for (int i = 0; i < 4; ++i) ProgressStep(walk);
        }
      }
      // The units-changed word is raised only when every step succeeded.
      if (steps.Ok() && walk.unitsChanged) *walk.unitsChanged = 1;
    }
    ok = steps.Ok();
    (void)link.Flush();
  }
  // After a restart the link is reconnected and the abort flag cleared. The identify callback then
  // runs, if one is set.
  if (restart) {
    // Reconnecting takes the port itself: the session above has ended.
    (void)devicelink::CommsConnect();
    devicelink::CommsAbortFlag() = 0;
    if (ctx.identifyAfterRestart) ctx.identifyAfterRestart();
    ProgressStep(walk);
  }
  // V1 gives the mapping advice after a successful capture that is not playback-only, unless
  // autoUpdateState is 9. The other flavour gives it after any such capture.
  if (v1) {
    if (!playbackOnly && ok && ctx.autoUpdateState != 9)
      platform::ShowMessageBox(kMappingAdviceText, "Warning", platform::kMbOk);
  } else if (!playbackOnly && ok) {
    // Mapping advice after a capture that did not happen would mislead.
    platform::ShowMessageBox(kMappingAdviceText, "Warning", platform::kMbOk);
  }
  if (walk.progress) walk.progress->Finish();
  if (v1) devicelink::LogText(ok ? "[Captured]" : "[*Capture failed]");
  if (!ok) platform::ShowMessageBox(kCaptureFailedText, "Warning", platform::kMbOk | platform::kMbIconWarning);
  return ok ? 0 : 1;
}

// Rewrites the playback DI map alone. With no tree, or a V3 host it is told to skip, it returns 0
// without sending. Any failed step returns 1 at once.
int ProgramPsDiMapWalk(sysdef::SystemTree* root, bool skipHostV3, const CaptureWalk& walk) {
  if ((skipHostV3 && walk.context->hostV3) || !root) return 0;
  LinkSession link;
  auto step = [&](const std::string& text) {
    return link.Send(text, SendFlag::Echo) == LinkResult::Ok && link.WaitOk(2500) == LinkResult::Ok;
  };
  if (!step("ps map clear")) return 1;
  int lastNet = -1, lastUnit = -1;
  for (int s = 0; s < kPlaybackSlots; ++s) {
    const PlaybackSlot& slot = (*walk.playback)[static_cast<std::size_t>(s)];
    // Empty slots send nothing.
    if (slot.value == 0) continue;
    if (walk.context->systemIsV3) {
      // V3 values fold into 1 to 10000, so 10001 becomes 1 and 10000 stays 10000.
      if (!step(Format("ps map di %d=%d", s + 1, ((slot.value - 1) % 10000) + 1))) return 1;
      continue;
    }
    sysdef::NetNode* net = root->FindNetwork(slot.network);
    sysdef::UnitNode* unit = net ? net->FindUnitByEsnText(slot.esn) : nullptr;
    // A slot whose network or unit (found by ESN) is not in the tree is skipped.
    if (!unit) continue;
    // "net" and "unit" are sent only when they differ from the previous slot's, so neighbouring
    // slots on one unit send just "di" and "ps di".
    if (net->id != lastNet && !step(Format("net %d", net->id))) return 1;
    lastNet = net->id;
    if (unit->id != lastUnit && !step(Format("unit %d", unit->id))) return 1;
    lastUnit = unit->id;
    if (!step(Format("di %d.%d", slot.card, slot.io)) || !step(Format("ps di=%d", s + 1))) return 1;
  }
  return 0;
}

int SystemMonitorEngine::ProgramCapture(sysdef::SystemTree* root) {
  // The engine's own stop word, playback table, progress, context and units-changed word drive the
  // walk.
  CaptureWalk walk{stop, useUnitIds != 0, &playback, progress_, &context_, &unitsChanged};
  return ProgramCaptureWalk(root, CaptureFlavour::V1, walk);
}

int SystemMonitorEngine::ProgramPsDiMap(sysdef::SystemTree* root) {
  CaptureWalk walk{stop, useUnitIds != 0, &playback, progress_, &context_, &unitsChanged};
  return ProgramPsDiMapWalk(root, false, walk);
}

// Counts 2 per live network and 9 per live unit, plus the io count of each live card. Units under
// a network that is not live are not counted. Example: one live network with two live units, each
// with one live card of 8 ios, gives 2 + 2 × (9 + 8) = 36.
int SystemMonitorEngine::CaptureFigure() const {
  if (!tree_) return 0;
  int figure = 0;
  for (int n = 0; n < tree_->NetworkCount(); ++n) {
    const sysdef::NetNode& net = *tree_->NetworkAt(n);
    if (!(net.flags & sysdef::kNodeLive)) continue;
    figure += 2;
    for (int u = 0; u < net.UnitCount(); ++u) {
      const sysdef::UnitNode& unit = *net.UnitAt(u);
      if (!(unit.flags & sysdef::kNodeLive)) continue;
      figure += 9;
      for (int c = 0; c < unit.CardCount(); ++c)
        if (unit.CardAt(c)->flags & sysdef::kNodeLive) figure += unit.CardAt(c)->IoCount();
    }
  }
  return figure;
}

// Walking each list from its end keeps the indices not yet visited valid while entries are
// removed. Units and cards are checked only inside live networks and units.
void SystemMonitorEngine::PruneToLive() {
  if (!tree_) return;
  for (int n = tree_->NetworkCount() - 1; n >= 0; --n) {
    sysdef::NetNode* net = tree_->NetworkAt(n);
    if (!(net->flags & sysdef::kNodeLive)) {
      RemoveNetwork(net);
      continue;
    }
    for (int u = net->UnitCount() - 1; u >= 0; --u) {
      sysdef::UnitNode* unit = net->UnitAt(u);
      if (!(unit->flags & sysdef::kNodeLive)) {
        RemoveUnit(*net, unit);
        continue;
      }
      for (int c = unit->CardCount() - 1; c >= 0; --c)
        if (!(unit->CardAt(c)->flags & sysdef::kNodeLive)) RemoveCard(*unit, unit->CardAt(c));
    }
  }
}

}  // namespace monitor
