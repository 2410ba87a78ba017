#include "ioconfig/editor/command_seams.h"

#include "configdb/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "dialogs/prompt_dlg.h"
#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/editor/io_config_ids.h"
#include "ioconfig/editor/tree_identity.h"
#include "ioconfig/jobs/unit_names.h"
#include "ioconfig/params/io_configuration_dlg.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 41070;

using configdb::IntToStr;

// Least form: replaced by the copy commands and the host configuration.
class LeastLaunchCommands final : public LaunchCommands {
public:
  void CopySystem() override {}
  void CopyUnits() override {}
  void ConfigureHost() override {}
};

class IoConfigurationDialogs final : public IoConfigDialogs {
public:
  IoConfigOutcome Run(const IoConfigRequest& request) override {
    IoConfigurationDlg dlg;
    dlg.catalogue = request.catalogue;
    dlg.user = request.user;
    dlg.unitId = request.unitId;
    dlg.cardId = request.cardId;
    dlg.ioId = request.ioId;
    dlg.headIoId = request.headIoId;
    dlg.DoModal();
    return {dlg.ioChanged, !dlg.ioChanged && dlg.templatesChanged, dlg.ioName};
  }
};

// Least form: replaced by the MODBUS aliases dialog of the system settings.
class LeastAliasModeDialog final : public AliasModeDialog {
public:
  int Choose(sqlite3* catalogue, sqlite3*, int currentMode) override {
    dialogs::PromptDlg prompt;
    prompt.caption = "MODBUS Aliases";
    prompt.prompt = "Please select the alias mode:";
    std::vector<int> modes;
    configdb::SqlRows rows(catalogue, "SELECT Mode, Description FROM MODBUS_PredefMode ORDER BY Mode", kTrace + 7);
    while (rows.Next()) {
      modes.push_back(rows.Int(0));
      prompt.choices.push_back(rows.Text(1).str());
      if (rows.Int(0) == currentMode) prompt.defaultText = rows.Text(1).str();
    }
    if (prompt.DoModal() != 1 || prompt.resultIndex < 0 || prompt.resultIndex >= static_cast<int>(modes.size())) {
      return currentMode;
    }
    return modes[static_cast<std::size_t>(prompt.resultIndex)];
  }
};

}  // namespace

std::unique_ptr<LaunchCommands> MakeLeastLaunchCommands() { return std::make_unique<LeastLaunchCommands>(); }
std::unique_ptr<IoConfigDialogs> MakeIoConfigDialogs() { return std::make_unique<IoConfigurationDialogs>(); }
std::unique_ptr<AliasModeDialog> MakeLeastAliasModeDialog() { return std::make_unique<LeastAliasModeDialog>(); }

}  // namespace ioconfig
