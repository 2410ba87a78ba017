// What the structural commands of the tree need of other features, as
// interfaces (command_seams.h).
#include "ioconfig/editor/commands/command_seams.h"

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/transfer/copy_commands.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/commands/settings_openers.h"
#include "ioconfig/editor/tree/tree_identity.h"
#include "ioconfig/jobs/unit_names.h"
#include "ioconfig/params/io/io_configuration_dlg.h"

namespace ioconfig {
namespace {

using configdb::IntToStr;

// Each command is forwarded to the window's handler with the dialog this object was made with.
// Because only a reference is held, the dialog must outlive the object.
class WindowLaunchCommands final : public LaunchCommands {
public:
  explicit WindowLaunchCommands(IoConfigDlg& dialog) : dialog_(dialog) {}
  void CopySystem() override { OnCopySystem(dialog_); }
  void CopyUnits() override { OnCopyUnits(dialog_); }
  void ConfigureHost() override { OnConfigureHost(dialog_); }

private:
  IoConfigDlg& dialog_;
};

class IoConfigurationDialogs final : public IoConfigDialogs {
public:
  // A fresh dialog is built for each run, and every request field is copied into it before
  // DoModal.
  IoConfigOutcome Run(const IoConfigRequest& request) override {
    IoConfigurationDlg dlg;
    dlg.catalogue = request.catalogue;
    dlg.user = request.user;
    dlg.unitId = request.unitId;
    dlg.cardId = request.cardId;
    dlg.ioId = request.ioId;
    dlg.headIoId = request.headIoId;
    dlg.DoModal();
    // wantsSave is set only when templates changed but the I/O did not. ioName is whatever the
    // dialog holds after it closes.
    return {dlg.ioChanged, !dlg.ioChanged && dlg.templatesChanged, dlg.ioName};
  }
};

}  // namespace

std::unique_ptr<LaunchCommands> MakeLaunchCommands(IoConfigDlg& dialog) {
  // The returned object keeps a reference to `dialog`, not a copy of it.
  return std::make_unique<WindowLaunchCommands>(dialog);
}
std::unique_ptr<IoConfigDialogs> MakeIoConfigDialogs() { return std::make_unique<IoConfigurationDialogs>(); }

}  // namespace ioconfig
