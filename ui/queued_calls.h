#pragma once
// The queue through which worker threads hand calls to the UI thread (see
// ui_calls.h). The calls wait in a queue of our own, under a standard mutex,
// and the toolkit only carries a bare "a call is waiting" event to the
// application object: every value a call carries is handed over through
// synchronisation the thread checker sees, while the toolkit's posted-event
// queue is guarded by locks it cannot see (the toolkit is not built with it).
#include <functional>

namespace ui {

// The event type the application object answers with RunOneQueuedCall.
int QueuedCallEventType();

// Runs the oldest waiting call; one event is posted per call, so calls run
// in the order they were queued, even when one of them pumps events.
void RunOneQueuedCall();

// The application object has been made: calls are taken from now on.
void OpenQueuedCalls();

// The application object is going: the calls still waiting are dropped, and
// a worker waiting for one of them goes on as if its dialog had gone.
void DropQueuedCalls();

}  // namespace ui
