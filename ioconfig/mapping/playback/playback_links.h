#pragma once
// Playback links: a system with playback support links digital inputs, one
// each, to its 48 playback outputs (TempPlayback: IOID, Addr 1..48). These
// are the writes and questions about the links; the Playback tab's lists
// are in playback_lists.h. Every write is one change of the working copy.
#include "ioconfig/addressing/connections.h"

struct sqlite3;

namespace ioconfig {

constexpr int kPlaybackOutputs = 48;

class WorkingCopyChange;

// The system's Playback is not 0; false for a system that does not exist.
bool IsPlaybackEnabled(sqlite3* user, int systemId);

// The parameter is the 'value' of an input that has a playback link, in a
// system with playback support.
bool IsParamPlaybackLinked(sqlite3* user, int ioParamId);

// Links the input to the output (its earlier link goes); the system is
// stamped modified. True when stored.
bool LinkPlayback(sqlite3* user, int systemId, int ioId, int output);
// Removes the input's link; true when stored.
bool UnlinkPlayback(sqlite3* user, int systemId, int ioId);
// Part of a larger change: the input's link goes.
void DropPlaybackLink(WorkingCopyChange& change, int ioId);

// Removes every link of the system's inputs (its bus type changed) and
// stamps it; true when stored.
bool ClearSystemPlayback(sqlite3* user, int systemId);

// Switches the system's playback support on (when off) or off; its links
// stay. The new state, or -1 when nothing was stored (no such system or
// the write failed, which is reported).
int TogglePlaybackSupport(sqlite3* user, int systemId);

}  // namespace ioconfig
