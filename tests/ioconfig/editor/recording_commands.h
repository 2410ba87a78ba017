/*
 * InstallCommandRecorders swaps the window's structure, mapping, launch, IO Configuration and
 * route-unit seams for the recorders below. Most recorder methods only append one line of text to
 * the shared CallLog and do nothing else. RecordingMapping instead passes the playback query and
 * the playback clear to the window's own mapping commands. RecordingRouteUnits passes every route
 * question to the least form, then overwrites up to two fields of the room it returns. The window
 * owns each recorder once it is installed, so the returned raw pointers are how a test sets
 * answers after installing them.
 */
#pragma once
// Stand-ins for the command seams of the structural editing that record
// every call in the session's log: the card, platform, I/O, firmware and ESN
// commands, the mapping, playback and template commands, the launchers, the
// IO Configuration dialog and the route functions. The playback flag and
// rows answer as the window's own commands do, and the route functions as
// their least form does; the route room can be set.
#include <memory>
#include <string>

#include "configdb/sql_helpers.h"
#include "ioconfig/editor/commands/command_seams.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/route/route_planning_link.h"
#include "tests/ioconfig/editor/recording_seams.h"

namespace editortest {

// Each override appends a fixed phrase and makes no change to any data. Only DeleteIO carries its
// argument: DeleteIO(12) logs "delete io 12".
class RecordingStructure final : public ioconfig::StructureCommands {
public:
  explicit RecordingStructure(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void NewPlatform() override { log_->Add("new platform"); }
  void NewCard() override { log_->Add("new card"); }
  void MoveCard() override { log_->Add("move card"); }
  void ChangeCard() override { log_->Add("change card"); }
  void DeleteCard() override { log_->Add("delete card"); }
  void DeletePlatform() override { log_->Add("delete platform"); }
  void ChangePlatform() override { log_->Add("change platform"); }
  void ChangeFirmware() override { log_->Add("change firmware"); }
  void ReplaceEsn() override { log_->Add("replace esn"); }
  void NewScript() override { log_->Add("new script"); }
  void NewSerialArray() override { log_->Add("new serial array"); }
  void DeleteIO(int id) override { log_->Add("delete io " + std::to_string(id)); }

private:
  std::shared_ptr<CallLog> log_;
};

class RecordingMapping final : public ioconfig::MappingCommands {
public:
  // The real commands are built from the same window, so playback answers come from that window's
  // own data.
  RecordingMapping(std::shared_ptr<CallLog> log, ioconfig::IoConfigDlg& dlg)
      : log_(std::move(log)), real_(ioconfig::MakeMappingCommands(dlg)) {}
  // This is a query, so it is answered by the real commands and is not logged.
  bool IsPlaybackEnabled(int id) override { return real_->IsPlaybackEnabled(id); }
  // The call is logged and then really performed, so a later IsPlaybackEnabled for the same id
  // sees the clear.
  void ClearSystemPlayback(int id) override {
    log_->Add("clear playback " + std::to_string(id));
    real_->ClearSystemPlayback(id);
  }
  void PlaybackSupport() override { log_->Add("playback support"); }
  // For example, MapFixedBlockParams(3, 1) logs "fixed blocks 3 1".
  void MapFixedBlockParams(int id, int mode) override {
    log_->Add("fixed blocks " + std::to_string(id) + " " + std::to_string(mode));
  }
  // str() turns the CString into a std::string so it can be joined to the prefix.
  void ClearMap(const CString& name) override { log_->Add("clear map " + name.str()); }
  void ConfigElgalCards(int id) override { log_->Add("elgal cards " + std::to_string(id)); }
  void ConvertMappingToModbus(int id, const CString& bus) override {
    log_->Add("convert " + std::to_string(id) + " " + bus.str());
  }
  void ManageTemplates() override { log_->Add("manage templates"); }
  void ImportTemplates() override { log_->Add("import templates"); }

private:
  std::shared_ptr<CallLog> log_;
  std::unique_ptr<ioconfig::MappingCommands> real_;
};

class RecordingLaunch final : public ioconfig::LaunchCommands {
public:
  explicit RecordingLaunch(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void CopySystem() override { log_->Add("copy system"); }
  void CopyUnits() override { log_->Add("copy units"); }
  void ConfigureHost() override { log_->Add("configure host"); }

private:
  std::shared_ptr<CallLog> log_;
};

class RecordingIoConfig final : public ioconfig::IoConfigDialogs {
public:
  explicit RecordingIoConfig(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  // The request's three ids are logged, for example "io config unit 4 card 2 io 7". The public
  // outcome is returned, and it stays default-built unless the test sets it through the pointer.
  ioconfig::IoConfigOutcome Run(const ioconfig::IoConfigRequest& r) override {
    log_->Add("io config unit " + std::to_string(r.unitId) + " card " + std::to_string(r.cardId) + " io " +
              std::to_string(r.ioId));
    return outcome;
  }
  ioconfig::IoConfigOutcome outcome;

private:
  std::shared_ptr<CallLog> log_;
};

// The route planner's route functions, with the room reported settable.
class RecordingRouteUnits final : public ioconfig::RouteUnits {
public:
  // This recorder holds no CallLog, so none of its calls appear in the log.
  explicit RecordingRouteUnits(ioconfig::IoConfigDlg& dlg) : least_(ioconfig::MakeRouteUnits(dlg)) {}
  ioconfig::RouteRoom LoadRouteRoom(int id) override {
    // The least form's room is loaded first, so any field not overridden below keeps its real
    // value.
    ioconfig::RouteRoom room = least_->LoadRouteRoom(id);
    // A negative unitsFree keeps the real value. Setting it to 0 or more forces that count of free
    // units.
    if (unitsFree >= 0) room.unitsFree = unitsFree;
    // A result of 0 means "do not override", so this recorder cannot force a zero result over a
    // non-zero real one.
    if (result != 0) room.result = result;
    return room;
  }
  int BaseUnitId(int id) override { return least_->BaseUnitId(id); }
  int ParentUnitId(int id) override { return least_->ParentUnitId(id); }
  bool HasChildUnits(int id) override { return least_->HasChildUnits(id); }
  int UnitIdByEsn(int id, const CString& esn) override { return least_->UnitIdByEsn(id, esn); }
  // Moving a parent does nothing here and is not logged.
  void ChangeParent() override {}
  int unitsFree = -1;  // -1: as the least form says
  int result = 0;

private:
  std::unique_ptr<ioconfig::RouteUnits> least_;
};

// Both pointers point into objects the window owns after InstallCommandRecorders. They stay valid
// only while the window keeps those seams.
struct CommandRecorders {
  RecordingIoConfig* ioConfig = nullptr;
  RecordingRouteUnits* route = nullptr;
};

// The mapping recorder gets dlg so it can build the real mapping commands. The two recorders whose
// answers a test may change are handed back as raw pointers.
inline CommandRecorders InstallCommandRecorders(ioconfig::IoConfigDlg& dlg, const std::shared_ptr<CallLog>& log) {
  CommandRecorders recorders;
  dlg.SetStructureCommands(std::make_unique<RecordingStructure>(log));
  dlg.SetMappingCommands(std::make_unique<RecordingMapping>(log, dlg));
  dlg.SetLaunchCommands(std::make_unique<RecordingLaunch>(log));
  auto io = std::make_unique<RecordingIoConfig>(log);
  // The pointer is taken before the move, because io is empty once ownership passes to the window.
  recorders.ioConfig = io.get();
  dlg.SetIoConfigDialogs(std::move(io));
  auto route = std::make_unique<RecordingRouteUnits>(dlg);
  recorders.route = route.get();
  dlg.SetRouteUnits(std::move(route));
  return recorders;
}

}  // namespace editortest
