// The route planner (route/) behind the window's seams
// (route_planning_link.h).
#include "ioconfig/editor/route/route_planning_link.h"

#include <optional>

#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "ioconfig/editor/route/route_export_run.h"
#include "ioconfig/editor/route/route_tab_page.h"
#include "ioconfig/jobs/job_owner.h"
#include "platform/thread_owner.h"
#include "route/route_planner.h"
#include "route/unit_queries.h"

namespace ioconfig {
namespace {

// The Route tab's choice of optimisation: the position of the catalogue's
// RouteOptimise row, "fastest response" until the tab chooses.
constexpr int kDefaultOptimisePosition = 1;

// The planner's view of the window. Every call may come from a save job's
// worker; the combo text and the boxes go through the JobOwner, which asks
// the UI thread and waits.
class EditorRouteLink final : public route::RouteDialogLink {
public:
  explicit EditorRouteLink(JobOwner& owner) : owner_(owner) {}
  std::string SystemComboText() override { return owner_.ComboText(kSystemsCombo); }
  int OptimisationPosition() override { return optimisePosition; }
  int RouteViewIndex() override { return ioconfig::RouteViewIndex(); }
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    return owner_.JobMessageBox(text, caption, flags);
  }
  // Read by a job's worker only while the UI thread waits for it.
  int optimisePosition = kDefaultOptimisePosition;

private:
  JobOwner& owner_;
};

route::RoutePlanner PlannerOf(IoConfigDlg& dialog, route::RouteDialogLink* link) {
  configdb::DbConnectionSet& db = dialog.Connections();
  return route::RoutePlanner(db.CurrentUser(), db.Catalogue(), link);
}

// A save job's worker plans while the window waits for it: it drives the
// planner for the call.
class DrivingForTheCall {
public:
  DrivingForTheCall() {
    if (!platform::OnUiThread()) scope_.emplace();
  }

private:
  std::optional<route::RouteDriverScope> scope_;
};

class PlannedRoutePage final : public RoutePage {
public:
  PlannedRoutePage(IoConfigDlg& dialog, JobOwner& owner)
      : d_(dialog), link_(owner), tab_(MakeRouteTabPage(dialog)) {}

  int OptimiseRoute(int systemId) override {
    const DrivingForTheCall driving;
    return PlannerOf(d_, &link_).OptimiseRoute(systemId);
  }
  int MinRouteCycle(int systemId) override {
    const DrivingForTheCall driving;
    return PlannerOf(d_, &link_).MinRouteCycle(systemId);
  }
  int LoadRouteGroupTable(int systemId) override {
    const DrivingForTheCall driving;
    return PlannerOf(d_, &link_).LoadRouteGroupTable(systemId);
  }

  // The tab itself: its tree, lists, combos and status (route_tab_page.cpp).
  void RefreshRouteTab(bool rebuild) override { tab_->RefreshRouteTab(rebuild); }
  void ShowRouteCycleStatus() override { tab_->ShowRouteCycleStatus(); }
  void RefreshRouteChildList() override { tab_->RefreshRouteChildList(); }
  void FillOptimiseCombo() override { tab_->FillOptimiseCombo(); }
  void FillCycleCombo() override { tab_->FillCycleCombo(); }
  void ExportRouteFile(const CString& systemName, const CString& folder, const CString& text) override {
    RunRouteExport(d_, link_, systemName, folder, text);
  }
  void RequestTreeRebuild() override { tab_->RequestTreeRebuild(); }
  void OnRouteTreeSelChanged() override { tab_->OnRouteTreeSelChanged(); }
  void OnListAllUnits() override { tab_->OnListAllUnits(); }
  void OnRouteCycleChange() override { tab_->OnRouteCycleChange(); }
  void OnRouteListRightClick(int rowHit, int screenX, int screenY) override {
    tab_->OnRouteListRightClick(rowHit, screenX, screenY);
  }
  void ChangeParent() override { tab_->ChangeParent(); }
  route::RouteDialogLink* DialogLink() override { return &link_; }

private:
  IoConfigDlg& d_;
  EditorRouteLink link_;
  std::unique_ptr<RoutePage> tab_;
};

class PlannerRouteUnits final : public RouteUnits {
public:
  explicit PlannerRouteUnits(IoConfigDlg& dialog) : d_(dialog) {}
  RouteRoom LoadRouteRoom(int systemId) override {
    const DrivingForTheCall driving;
    route::RoutePlanner planner = PlannerOf(d_, nullptr);
    RouteRoom room;
    room.result = planner.LoadRouteGroupTable(systemId);
    room.storedCycle = planner.Table().cycle;
    room.unitsFree = planner.Table().freeUnits;
    return room;
  }
  int BaseUnitId(int systemId) override { return route::BaseUnitId(User(), systemId); }
  int ParentUnitId(int unitId) override { return route::ParentUnitId(User(), unitId); }
  bool HasChildUnits(int unitId) override { return route::HasChildUnits(User(), unitId); }
  int UnitIdByEsn(int systemId, const CString& esn) override { return route::UnitIdByEsn(User(), esn, systemId); }
  // "Goto" on the Route tab: the tab's change of parent.
  void ChangeParent() override { d_.Route().ChangeParent(); }

private:
  sqlite3* User() { return d_.Connections().CurrentUser(); }
  IoConfigDlg& d_;
};

}  // namespace

int& RouteViewIndex() {
  static int index = 0;
  platform::AssertUiThread("ioconfig::RouteViewIndex()");
  return index;
}

std::unique_ptr<RouteUnits> MakeRouteUnits(IoConfigDlg& dialog) { return std::make_unique<PlannerRouteUnits>(dialog); }

std::unique_ptr<RoutePage> MakePlannedRoutePage(IoConfigDlg& dialog, JobOwner& owner) {
  return std::make_unique<PlannedRoutePage>(dialog, owner);
}

}  // namespace ioconfig
