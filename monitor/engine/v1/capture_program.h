#pragma once
// The capture walk: the text sequence that writes a SystemTree into a host
// as its capture, and the DI playback map alone. One walk serves both
// monitor engines; where they differ (whether the capture is cleared first,
// the "ps map clear" gate, the restart offer, the boxes) the flavour says.
#include <array>
#include <atomic>

#include "monitor/engine/common/monitor_view.h"

namespace monitor {

struct PlaybackSlot;

enum class CaptureFlavour { V1, Dcp };

// What a walk needs of its engine.
struct CaptureWalk {
  std::atomic<int>* stop = nullptr;
  bool useUnitIds = false;  // units numbered by their own id, not counted
  const std::array<PlaybackSlot, 48>* playback = nullptr;
  MonitorProgress* progress = nullptr;
  const MonitorContext* context = nullptr;
  int* unitsChanged = nullptr;  // set after a complete pass
};

// 0 success, 1 failure or stopped. Takes the port itself.
int ProgramCaptureWalk(sysdef::SystemTree* root, CaptureFlavour flavour, const CaptureWalk& walk);
// 0 success (or nothing to do), 1 failure. `skipHostV3`: a v3 host gets
// nothing (the DCP engine's rule).
int ProgramPsDiMapWalk(sysdef::SystemTree* root, bool skipHostV3, const CaptureWalk& walk);

}  // namespace monitor
