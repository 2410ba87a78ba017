#pragma once
// The captured tree of a loaded system: what the data-collection monitor
// shows as "the system as defined", built from the compiled records. The
// loader builds it for every load; the monitor's engine builds it again
// when it starts.
#include "sysdef/tree/system_tree.h"

namespace sysdef {

class SystemCompiler;

// Fills `tree` from the model: network 1 as the root (the base's network),
// then every network 2..255 the system has, with the base ESN text of its
// base unit ("7420000000000000" when no unit record has it); every unit
// record but the host's goes into its network with the next id of that
// network's running count, with its cards and their I/Os, all marked
// captured. A system of at most one network builds nothing (a lone network
// needs no tree to tell its units apart) and leaves the tree as it was.
// Returns 0.
int LoadTreeFromSystem(SystemTree& tree, const SystemCompiler& model);

}  // namespace sysdef
