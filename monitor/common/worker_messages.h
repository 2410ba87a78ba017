#pragma once
// How a monitor's worker reaches its dialog: only by the dialog's numbered
// messages. The refresh is sent, so the worker waits while the dialog reads
// what it stored; the end is posted, so the worker never waits on a dialog
// that is closing.
#include <functional>

#include "devicelink/link/link_state.h"
#include "monitor/engine/common/named_event.h"
#include "ui/dialog.h"
#include "ui/ui_calls.h"

namespace monitor {

constexpr unsigned kMsgRefresh = 0x0400 + 2;      // WM_USER+2
constexpr unsigned kMsgWorkerEnded = 0x0400 + 3;  // WM_USER+3

// The worker's sink as the dialog's messages.
template <class SinkBase>
class DialogSink : public SinkBase {
public:
  explicit DialogSink(ui::Dialog& dlg) : dlg_(dlg) {}
  void RefreshViews() override { dlg_.SendMessage(kMsgRefresh); }
  void WorkerEnded() override { dlg_.PostMessage(kMsgWorkerEnded); }

protected:
  ui::Dialog& dlg_;
};

// A refresh after the worker was told to stop is dropped: what it stored
// may be half gone. When the worker has ended, the abort that hurried its
// last exchanges was this monitor's own, so it is cleared before the
// dialog closes.
template <class Params>
void OnWorkerMessages(ui::Dialog& dlg, Params& params, bool& workerEnded, std::function<void()> refresh) {
  dlg.OnMessage(kMsgRefresh, [&params, refresh = std::move(refresh)](ui::WParam, ui::LParam) {
    if (params.stop.load() == 0) refresh();
    return ui::LResult{0};
  });
  dlg.OnMessage(kMsgWorkerEnded, [&dlg, &workerEnded](ui::WParam, ui::LParam) {
    devicelink::CommsAbortFlag() = 0;
    workerEnded = true;
    dlg.EndDialog(ui::IDCANCEL);
    return ui::LResult{0};
  });
}

// Tells the worker to stop, cuts its wait on `wakeEvent` short and waits
// for it to end.
template <class Params>
void StopWorker(Params& params, const char* wakeEvent, ui::WorkerThread& worker) {
  params.stop = 1;
  NamedEvent::Open(wakeEvent)->Signal();
  worker.Join();
}

}  // namespace monitor
