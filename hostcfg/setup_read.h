#pragma once
// How the MODBUS and IVC setup dialogs read the host's settings: over one
// link session, with the playback state taken as it opens. A link that is
// not connected ends the dialog; a lost one says "Connection lost", releases
// the port and ends it.
#include <optional>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "devicelink/link/transcript.h"
#include "hostcfg/logic/fieldbus/modbus_settings.h"
#include "platform/message_box.h"
#include "ui/dialog.h"
#include "ui/interaction.h"

namespace hostcfg {

template <class Read>
std::optional<Read> ReadSetupFromHost(ui::Dialog& dlg, FieldbusHost& host,
                                      std::optional<Read> (*read)(devicelink::LinkSession&, const FieldbusHost&)) {
  if (devicelink::CommsCheckConnected() != 0) {
    dlg.EndDialog(ui::IDCANCEL);
    return std::nullopt;
  }
  std::optional<Read> result;
  {
    devicelink::LinkSession link;
    host.playback = devicelink::PlaybackIsOpen();
    result = read(link, host);
  }
  if (!result) {
    ui::MessageBox("Connection lost", "Corvane", platform::kMbOk | platform::kMbIconWarning, &dlg);
    devicelink::CommsRelease(true);
    dlg.EndDialog(ui::IDCANCEL);
  }
  return result;
}

}  // namespace hostcfg
