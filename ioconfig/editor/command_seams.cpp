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
#include "ioconfig/params/template_commands.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 41070;

using configdb::IntToStr;

class LeastRouteUnits final : public RouteUnits {
public:
  explicit LeastRouteUnits(IoConfigDlg& dialog) : dialog_(dialog) {}
  RouteRoom LoadRouteRoom(int systemId) override {
    sqlite3* db = User();
    RouteRoom room;
    room.storedCycle =
        configdb::SqlQueryInt(db, "SELECT Cycle FROM TempRouteCycles WHERE SystemID = " + IntToStr(systemId), kTrace + 1);
    const int free = kMaxOrdinaryUnits - CountSystemUnits(db, systemId);
    room.unitsFree = free > 0 ? free : 0;
    return room;
  }
  int BaseUnitId(int systemId) override {
    configdb::SqlRows rows(User(), "SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + IntToStr(systemId) +
                                       " AND IsBase = 1",
                           kTrace + 2);
    return rows.Next() ? rows.Int(0) : -1;
  }
  int ParentUnitId(int unitId) override {
    return configdb::SqlQueryInt(User(), "SELECT ParentID FROM TempBaseUnit WHERE UnitID = " + IntToStr(unitId),
                                 kTrace + 3);
  }
  bool HasChildUnits(int unitId) override {
    configdb::SqlRows rows(User(), "SELECT ParentID FROM TempBaseUnit WHERE ParentID = " + IntToStr(unitId), kTrace + 4);
    return rows.Next();
  }
  int UnitIdByEsn(int systemId, const CString& esn) override {
    return ioconfig::UnitIdByEsn(User(), systemId, esn);
  }
  void ChangeParent() override {}

private:
  sqlite3* User() { return dialog_.Connections().CurrentUser(); }
  IoConfigDlg& dialog_;
};

class LeastStructureCommands final : public StructureCommands {
public:
  void NewPlatform() override {}
  void NewCard() override {}
  void MoveCard() override {}
  void ChangeCard() override {}
  void DeleteCard() override {}
  void DeletePlatform() override {}
  void ChangePlatform() override {}
  void ChangeFirmware() override {}
  void ReplaceEsn() override {}
  void NewScript() override {}
  void NewSerialArray() override {}
  void DeleteIO(int) override {}
};

class LeastMappingCommands final : public MappingCommands {
public:
  explicit LeastMappingCommands(IoConfigDlg& dialog) : dialog_(dialog) {}
  bool IsPlaybackEnabled(int systemId) override {
    return configdb::SqlQueryInt(User(), "SELECT Playback FROM TempSystems WHERE SystemID = " + IntToStr(systemId),
                                 kTrace + 5) != 0;
  }
  void ClearSystemPlayback(int systemId) override {
    configdb::SqlExec(User(),
                      "DELETE FROM TempPlayback WHERE IOID IN (SELECT IOID FROM TempIOs INNER JOIN TempBaseUnit ON "
                      "TempIOs.UnitID = TempBaseUnit.UnitID WHERE TempBaseUnit.SystemID = " +
                          IntToStr(systemId) + ")",
                      kTrace + 6);
  }
  void PlaybackSupport(int) override {}
  void MapFixedBlockParams(int, int) override {}
  void ClearMap(const CString&) override { dialog_.OnClearMap(); }
  void ConfigElgalCards(int) override {}
  void ConvertMappingToModbus(int systemId, const CString& target) override {
    dialog_.Mapping().ConvertMappingToModbus(systemId, target);
  }
  void ManageTemplates() override { RunForSelectedSystem(ManageSystemTemplates); }
  void ImportTemplates() override { RunForSelectedSystem(ImportSystemTemplates); }

private:
  sqlite3* User() { return dialog_.Connections().CurrentUser(); }
  // The system of combo 1086; Save is offered when the templates changed.
  void RunForSelectedSystem(bool (*run)(sqlite3*, int, ui::Dialog*)) {
    ui::ComboCtrl systems = dialog_.Combo(kSystemsCombo);
    const int selected = systems.GetCurSel();
    const CString name = selected >= 0 ? CString(systems.GetItemText(selected)) : CString();
    if (run(User(), configdb::GetSystemId(User(), name), &dialog_)) dialog_.Item(kSaveButton).Enable(true);
  }
  IoConfigDlg& dialog_;
};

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

class PromptAliasModeDialog final : public AliasModeDialog {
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

std::unique_ptr<RouteUnits> MakeLeastRouteUnits(IoConfigDlg& dialog) { return std::make_unique<LeastRouteUnits>(dialog); }
std::unique_ptr<StructureCommands> MakeLeastStructureCommands() { return std::make_unique<LeastStructureCommands>(); }
std::unique_ptr<MappingCommands> MakeLeastMappingCommands(IoConfigDlg& dialog) {
  return std::make_unique<LeastMappingCommands>(dialog);
}
std::unique_ptr<LaunchCommands> MakeLeastLaunchCommands() { return std::make_unique<LeastLaunchCommands>(); }
std::unique_ptr<IoConfigDialogs> MakeIoConfigDialogs() { return std::make_unique<IoConfigurationDialogs>(); }
std::unique_ptr<AliasModeDialog> MakeLeastAliasModeDialog() { return std::make_unique<PromptAliasModeDialog>(); }

}  // namespace ioconfig
