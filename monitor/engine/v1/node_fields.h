#pragma once
// Where the monitor keeps its facts in the system tree's nodes: a network's
// via network and via unit are the node's parent id and base ESN text, an
// I/O's mapping value (0 unmapped, else the bus address plus 1 or the
// parallel number) is its first monitor word.
#include "sysdef/tree/system_tree.h"

namespace monitor {

inline int ViaNetwork(const sysdef::NetNode& n) { return n.parentId; }
inline void SetViaNetwork(sysdef::NetNode& n, int id) { n.parentId = static_cast<uint8_t>(id); }
inline const std::string& ViaUnitEsn(const sysdef::NetNode& n) { return n.baseEsnText; }
inline int MappingValue(const sysdef::TreeIoEntry& e) { return e.monitor[0]; }
inline void SetMappingValue(sysdef::TreeIoEntry& e, int value) { e.monitor[0] = value; }

// Walks every unit of the tree (at most 256 networks of 600 units).
template <typename F>
void ForEachUnit(sysdef::SystemTree& tree, F&& f) {
  for (int n = 0; n < tree.NetworkCount() && n < 256; ++n) {
    sysdef::NetNode& net = *tree.NetworkAt(n);
    for (int u = 0; u < net.UnitCount() && u < 600; ++u) f(net, *net.UnitAt(u));
  }
}

}  // namespace monitor
