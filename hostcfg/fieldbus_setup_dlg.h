#pragma once
// What the MODBUS and IVC setup dialogs share: the host they talk to, the
// mapping tables and point names their "Setup" edits, the write of the
// changed settings under a busy box, the automatic step's timer and how
// they close. Each setup keeps its own fields, checks and layout.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hostcfg/fieldbus_context.h"
#include "hostcfg/logic/fieldbus/interface_mapping.h"
#include "hostcfg/logic/fieldbus/modbus_settings.h"
#include "hostcfg/setup_read.h"
#include "ui/dialog.h"

namespace hostcfg {

class FieldbusSetupDlg : public ui::Dialog {
protected:
  // `liveCommsId` is the setup's "Check Live Comms" button.
  FieldbusSetupDlg(ui::DialogTemplate tmpl, ui::Dialog* parent, std::string className, FieldbusContext context,
                   int liveCommsId);

  void OnCancel() override;

  void AddSpeedsAndParities(int speedId, int parityId);
  // The automatic step a quarter second after opening; `idStep` keeps the
  // two setups' timer ids apart.
  void StartAutoTimer(int idStep);
  // true when `id` is the automatic step's timer, which then stops: the
  // step runs once.
  bool TakeAutoTimer(int id);
  // Sends `stepped` (each command steps the box), then `more`, over one
  // terminal session, stopping at the first failure. A failure warns
  // `failure` and gives up the port; on success `written` runs while the
  // box still shows.
  bool WriteUnderBusyBox(const std::string& message, int steps, const std::vector<std::string>& stepped,
                         const std::vector<std::string>& more, const std::string& failure,
                         const std::function<void(dialogs::BusyDlg*)>& written = {});
  // A radio host's mapping is the I/O mapping designer's.
  void OpenDesigner();
  // The interface mapping over this setup's tables and point names.
  void OpenMapping(InterfaceDescriptor iface, MappingDirections directions);
  void Warn(const std::string& text);

  FieldbusContext context_;
  FieldbusHost host_;
  int timerId_ = 0;
  std::array<MappingTable, 2> tables_{};
  std::array<std::vector<std::string>, 2> names_;
};

// The settings as the host sent them and as the user has them now.
template <class Settings>
class FieldbusSetupOf : public FieldbusSetupDlg {
public:
  const Settings& Read() const { return read_; }
  const Settings& Edited() const { return edited_; }

protected:
  using FieldbusSetupDlg::FieldbusSetupDlg;

  // The host's settings, taken as both read and edited; none when the read
  // failed and the dialog is ending.
  template <class Read>
  std::optional<Read> ReadFromHost(std::optional<Read> (*read)(devicelink::LinkSession&, const FieldbusHost&)) {
    std::optional<Read> result = ReadSetupFromHost<Read>(*this, host_, read);
    if (result) {
      read_ = result->settings;
      edited_ = read_;
    }
    return result;
  }

  Settings read_, edited_;
};

}  // namespace hostcfg
