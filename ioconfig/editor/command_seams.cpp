/*
 * Binds three editor interfaces to the I/O configuration dialog. Route-unit queries read the Temp
 * tables on the dialog's current user connection. Of the launch commands, only host configuration
 * acts. The I/O-configuration request runs IoConfigurationDlg modally and passes back its flags
 * and name. The factories hand each adapter to the caller as a unique_ptr, and the first two keep
 * a reference to the dialog, so it must outlive them.
 */
#include "ioconfig/editor/command_seams.h"

#include "configdb/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/editor/io_config_dlg.h"
#include "ioconfig/editor/io_config_ids.h"
#include "ioconfig/editor/settings_openers.h"
#include "ioconfig/editor/tree_identity.h"
#include "ioconfig/jobs/unit_names.h"
#include "ioconfig/params/io_configuration_dlg.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 41070;

using configdb::IntToStr;

// Least form: replaced by route planning.
class LeastRouteUnits final : public RouteUnits {
public:
  explicit LeastRouteUnits(IoConfigDlg& dialog) : dialog_(dialog) {}
  RouteRoom LoadRouteRoom(int systemId) override {
    sqlite3* db = User();
    RouteRoom room;
    room.storedCycle =
        configdb::SqlQueryInt(db, "SELECT Cycle FROM TempRouteCycles WHERE SystemID = " + IntToStr(systemId), kTrace + 1);
    // Clamped at 0, so a system at or over kMaxOrdinaryUnits reports no free room instead of a
    // negative count.
    const int free = kMaxOrdinaryUnits - CountSystemUnits(db, systemId);
    room.unitsFree = free > 0 ? free : 0;
    return room;
  }
  int BaseUnitId(int systemId) override {
    configdb::SqlRows rows(User(), "SELECT UnitID FROM TempBaseUnit WHERE SystemID = " + IntToStr(systemId) +
                                       " AND IsBase = 1",
                           kTrace + 2);
    // -1 when the system has no row marked as base.
    return rows.Next() ? rows.Int(0) : -1;
  }
  int ParentUnitId(int unitId) override {
    return configdb::SqlQueryInt(User(), "SELECT ParentID FROM TempBaseUnit WHERE UnitID = " + IntToStr(unitId),
                                 kTrace + 3);
  }
  bool HasChildUnits(int unitId) override {
    configdb::SqlRows rows(User(), "SELECT ParentID FROM TempBaseUnit WHERE ParentID = " + IntToStr(unitId), kTrace + 4);
    // True as soon as any row names this unit as its parent.
    return rows.Next();
  }
  int UnitIdByEsn(int systemId, const CString& esn) override {
    return ioconfig::UnitIdByEsn(User(), systemId, esn);
  }
  // Does nothing: parents are not changed in this form.
  void ChangeParent() override {}

private:
  // Asked for on each call rather than kept, so every query follows the dialog's current user
  // connection.
  sqlite3* User() { return dialog_.Connections().CurrentUser(); }
  IoConfigDlg& dialog_;
};

class WindowLaunchCommands final : public LaunchCommands {
public:
  explicit WindowLaunchCommands(IoConfigDlg& dialog) : dialog_(dialog) {}
  // Least form: replaced by the copy commands.
  void CopySystem() override {}
  void CopyUnits() override {}
  // The only launch command that acts: it hands the dialog to OnConfigureHost.
  void ConfigureHost() override { OnConfigureHost(dialog_); }

private:
  IoConfigDlg& dialog_;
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
    // A templates change is reported only when the I/O itself did not change, so at most one of
    // the two flags is set.
    return {dlg.ioChanged, !dlg.ioChanged && dlg.templatesChanged, dlg.ioName};
  }
};

}  // namespace

// Each call makes a fresh adapter bound to the given dialog. MakeIoConfigDialogs needs no dialog,
// because its request carries the connections and IDs.
std::unique_ptr<RouteUnits> MakeLeastRouteUnits(IoConfigDlg& dialog) { return std::make_unique<LeastRouteUnits>(dialog); }
std::unique_ptr<LaunchCommands> MakeLaunchCommands(IoConfigDlg& dialog) {
  return std::make_unique<WindowLaunchCommands>(dialog);
}
std::unique_ptr<IoConfigDialogs> MakeIoConfigDialogs() { return std::make_unique<IoConfigurationDialogs>(); }

}  // namespace ioconfig
