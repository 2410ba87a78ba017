// Which RTUs the host's controller interface uses, by its control mode: the
// IVC and parallel mapping tables, or the links of the Elgal cards.
// An Elgal host's mapping comes from its cards (hostcfg::ReadElgalCards).
#include <array>

#include "devicelink/link/connection.h"
#include "devicelink/unit/unit_version.h"
#include "devicelink/link/link_state.h"
#include "hostcfg/logic/elgal/elgal_read.h"
#include "hostcfg/logic/fieldbus/interface_mapping.h"
#include "monitor/engine/twowire/two_wire_monitor_data.h"
#include "sysdef/state/control_mode.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;

namespace {

constexpr int kMappingPointLimit = 64;

// The output ("do") and input ("di") tables of an interface, as the host
// lists them.
int ReadTables(const hostcfg::InterfaceDescriptor& iface, hostcfg::MappingDirections directions,
               hostcfg::MappingTable& outputs, hostcfg::MappingTable& inputs, const TwoWireMonitorData& d) {
  directions[0].table = &outputs;
  directions[1].table = &inputs;
  for (hostcfg::MappingDirection& dir : directions) {
    dir.names = nullptr;
    dir.count = kMappingPointLimit;
  }
  hostcfg::MappingHost host;
  host.twoWireCycle = d.UnitsShown();
  host.version = d.Host().version;
  LinkSession link;
  return hostcfg::ReadInterfaceMapping(link, iface, directions, host);
}

void MarkFromTables(TwoWireMonitorData& d, const hostcfg::MappingTable& outputs, const hostcfg::MappingTable* inputs) {
  for (int id = 0; id < kTwoWireUnits && id < hostcfg::kMappingRtus; ++id) {
    TwoWireUnitState& u = d.units[static_cast<std::size_t>(id)];
    if (u.mapped) continue;
    for (int point = 1; point <= 2; ++point)
      if (outputs.At(id, point) > 0 || (inputs && inputs->At(id, point) > 0)) u.mapped = 1;
  }
}

// "ivc show": 1 on, 0 off, -1 when the reply never said; false on failure.
bool IvcMappingOn(int& on) {
  LinkSession link;
  if (link.Send("ivc show") != LinkResult::Ok) return false;
  LinkListing src(link);
  return ReadIvcMappingSwitch(src, on);
}

// The links of the host's Elgal cards: a unit is used when a point of the
// first two lists takes one of its ports on the two-wire network.
bool TakeElgalLinks(TwoWireMonitorData& d) {
  hostcfg::ElgalCardSet set;
  {
    LinkSession link;
    if (hostcfg::ReadElgalCards(link, devicelink::LinkLinkType(), nullptr, set.cards, set.linkLists, nullptr))
      return true;
  }
  for (int id = 0; id < kTwoWireUnits; ++id) {
    TwoWireUnitState& u = d.units[static_cast<std::size_t>(id)];
    if (u.mapped) continue;
    for (int point = 0; point < 2 && !u.mapped; ++point)
      for (std::size_t l = 0; l < 2; ++l)
        if (set.linkLists[l].FindByPort(sysdef::kElgalTwoWire1, id, point)) u.mapped = 1;
  }
  return false;
}

}  // namespace

bool TwoWireMonitorData::ReadMappedUnits() {
  mappingKnown = 0;
  if (!devicelink::CommsIsConnected()) return true;
  const int mode = sysdef::ControlModes().controlMode.load();
  bool failed = false;
  switch (mode) {
    case sysdef::kControlIvcMux:
    case sysdef::kControlIvcPro:
    case sysdef::kControlIvc64: {
      int on = -1;
      if (!IvcMappingOn(on)) return true;
      if (on != 1) return false;
      // The mode names the variant: MUX, PRO, 64 in the variants' reverse order.
      const int variant = mode == sysdef::kControlIvcMux ? sysdef::kIvcVariantMux
                          : mode == sysdef::kControlIvcPro ? sysdef::kIvcVariantPro
                                                           : sysdef::kIvcVariant64;
      hostcfg::MappingTable outputs, inputs;
      failed = ReadTables(hostcfg::IvcInterface(variant), hostcfg::IvcDirections(variant), outputs, inputs, *this) != 0;
      if (!failed)
        MarkFromTables(*this, outputs, devicelink::VersionAtLeast(host_.version, "v1.42") ? &inputs : nullptr);
      break;
    }
    case sysdef::kControlParallel: {
      hostcfg::MappingTable outputs, inputs;
      failed = ReadTables(hostcfg::ParallelInterface(2), hostcfg::ParallelDirections(), outputs, inputs, *this) != 0;
      if (!failed) MarkFromTables(*this, outputs, nullptr);
      break;
    }
    case sysdef::kControlModbus:
    case sysdef::kControlKestrum: return false;
    case sysdef::kControlElgal: failed = TakeElgalLinks(*this); break;
    default: break;
  }
  mappingKnown = failed ? 0 : 1;
  return failed;
}

}  // namespace monitor
