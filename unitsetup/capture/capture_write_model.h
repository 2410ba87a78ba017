#pragma once
// The model a capture write sends. Whatever the main dialog loaded earlier
// may be out of date (the system can have been activated again since), so
// the write builds its own: a fresh model with the chosen system's name,
// version and folder state becomes the host's model and the current one,
// and is loaded from the system's files before anything is checked or sent.
#include "sysdef/capture/host_capture.h"

namespace sysdef {
class SystemCompiler;
}

namespace capture {

// The model the write starts from: the host's when the main dialog works on
// the host's system, otherwise the activated one. It becomes current; null
// when there is none. A model without a capture is flagged for reload.
sysdef::SystemCompiler* ChooseWriteModel();

// Replaces the host's model by a fresh one for the current model's system
// and reloads it for the link's host. When the activated system is the one
// written, the profile keeps it as the activated system. Afterwards the main
// dialog works on the host's model. Returns that model; null without a
// current model.
sysdef::SystemCompiler* ReloadWriteModel(const sysdef::CaptureLink& link);

}  // namespace capture
