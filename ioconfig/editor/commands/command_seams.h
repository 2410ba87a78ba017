#pragma once
// What the structural commands of the tree need of other features, as
// interfaces: the route functions, the card, platform, I/O, firmware and ESN
// commands, the mapping, playback and template commands, the copy and host
// launchers, the IO Configuration dialog and the MODBUS alias-mode choice of
// the new-system dialog. The window makes the real ones where the feature
// exists (the route functions are the route planner's, route_planning_link.h).
#include <memory>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

class IoConfigDlg;

// Route planning, for the unit commands (route/ behind route_planning_link.h).
struct RouteRoom {
  int result = 0;       // of loading the route-group table: 0 fits, -cycle needed, > 0 cannot be built
  int storedCycle = 0;  // the cycle the loaded table records as stored
  int unitsFree = 0;    // units that can still be added at that cycle
};
class RouteUnits {
public:
  virtual ~RouteUnits() = default;
  virtual RouteRoom LoadRouteRoom(int systemId) = 0;
  // -1 when the system has no base unit.
  virtual int BaseUnitId(int systemId) = 0;
  // 0 when the unit has no route parent.
  virtual int ParentUnitId(int unitId) = 0;
  virtual bool HasChildUnits(int unitId) = 0;
  // The system's unit with the ESN; 0 when none.
  virtual int UnitIdByEsn(int systemId, const CString& esn) = 0;
  // "Goto" on the Route tab: a new store-and-forward parent for the units chosen there.
  virtual void ChangeParent() = 0;
};

// Card, platform, I/O, firmware and ESN commands on the selected tree item.
class StructureCommands {
public:
  virtual ~StructureCommands() = default;
  virtual void NewPlatform() = 0;
  virtual void NewCard() = 0;
  virtual void MoveCard() = 0;
  virtual void ChangeCard() = 0;
  virtual void DeleteCard() = 0;
  virtual void DeletePlatform() = 0;
  virtual void ChangePlatform() = 0;
  virtual void ChangeFirmware() = 0;
  virtual void ReplaceEsn() = 0;
  virtual void NewScript() = 0;
  virtual void NewSerialArray() = 0;
  // Asks first; the I/O of the selected item.
  virtual void DeleteIO(int ioId) = 0;
};

// Mapping, playback and template commands.
class MappingCommands {
public:
  virtual ~MappingCommands() = default;
  virtual bool IsPlaybackEnabled(int systemId) = 0;
  // Removes every playback row of the system; Save on.
  virtual void ClearSystemPlayback(int systemId) = 0;
  // Switches the playback of the selected tree item's system on or off.
  virtual void PlaybackSupport() = 0;
  // The fixed map rows of drilldown and avail_units for the system's bus and
  // alias mode.
  virtual void MapFixedBlockParams(int systemId, int aliasMode) = 0;
  // The system of the selected tree item, or the systems list's when empty.
  virtual void ClearMap(const CString& systemName) = 0;
  virtual void ConfigElgalCards(int systemId) = 0;
  virtual void ConvertMappingToModbus(int systemId, const CString& busType) = 0;
  virtual void ManageTemplates() = 0;
  virtual void ImportTemplates() = 0;
};

// The copy launchers and the host configuration.
class LaunchCommands {
public:
  virtual ~LaunchCommands() = default;
  virtual void CopySystem() = 0;
  virtual void CopyUnits() = 0;
  virtual void ConfigureHost() = 0;
};

// The IO Configuration dialog of a card or an I/O.
struct IoConfigRequest {
  sqlite3* catalogue = nullptr;
  sqlite3* user = nullptr;
  int unitId = 0;
  int cardId = 0;
  int ioId = 0;      // 0 for a card item
  int headIoId = 0;  // the head of the I/O's serial array, 0 none
};
struct IoConfigOutcome {
  bool changed = false;
  bool wantsSave = false;  // no change, but Save is to be offered
  CString ioName;          // the I/O's name afterwards
};
class IoConfigDialogs {
public:
  virtual ~IoConfigDialogs() = default;
  virtual IoConfigOutcome Run(const IoConfigRequest& request) = 0;
};

// The MODBUS aliases dialog behind "View" of the new-system dialog: the
// alias mode afterwards (the current one when nothing was chosen). The
// window's is MakeAliasModeDialog (settings_openers.h).
class AliasModeDialog {
public:
  virtual ~AliasModeDialog() = default;
  virtual int Choose(sqlite3* catalogue, sqlite3* user, int currentMode) = 0;
};

// The mapping workspace's commands (ioconfig/mapping, through the window's
// mapping pages), the fixed map entries (ioconfig/addressing) and the
// template commands (ioconfig/params).
std::unique_ptr<MappingCommands> MakeMappingCommands(IoConfigDlg& dialog);
// "Configure host" runs the host configuration (settings_openers.h); the
// copy commands are copy_commands.h's (Copy System as job 102).
std::unique_ptr<LaunchCommands> MakeLaunchCommands(IoConfigDlg& dialog);
// Runs the IO Configuration dialog (ioconfig/params).
std::unique_ptr<IoConfigDialogs> MakeIoConfigDialogs();

}  // namespace ioconfig
