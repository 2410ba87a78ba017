#pragma once
// What the field-bus dialogs need of the connected host and of the program
// around them. The opener in app/ fills it from the last identification;
// hostcfg/ cannot reach app/ or unitsetup/, so the restart and "Check Live
// Comms" come in as functions.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostcfg/logic/fieldbus/interface_map_view.h"

namespace dialogs {
class BusyDlg;
}
namespace ui {
class Dialog;
}

namespace hostcfg {

struct FieldbusContext {
  std::string version;            // ConnectedVersion
  int twoWireCycle = kMappingRtus;  // TwoWireCycle
  bool ivcMuxSupported = false;   // IvcMuxSupported
  bool liveCommsCapable = false;  // LiveCommsCapable
  bool twoWire = false;           // the link is the two-wire host's
  bool v3 = false;                // a Host v3
  int autoActionState = 0;        // 9: the automatic restore of a v1 host
  std::vector<int> hostCardCodes; // for the designer a v1 host's Setup opens
  // The host restart with a progress box (may be null); true when it came back.
  std::function<bool(dialogs::BusyDlg*)> restart;
  // "Check Live Comms".
  std::function<int(ui::Dialog*)> openCommStats;
  // The presence source of "Only show Available/Used Units".
  std::function<std::unique_ptr<RtuPresenceSource>()> presence;
};

}  // namespace hostcfg
