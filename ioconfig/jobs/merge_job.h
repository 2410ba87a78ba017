#pragma once
// Job 106: the merge on a job's worker. It drives the route planner while
// the window waits (a RouteDriverScope for the whole merge), shows its
// status, steps and boxes through the job runner, and ends the job with
// kWmJobMerged (wParam 0) as its last act.
#include <functional>
#include <string>

#include "ioconfig/jobs/merge_systems.h"

struct sqlite3;

namespace route {
class RouteDialogLink;
}

namespace ioconfig {

class JobRunner;

struct MergeJobContext {
  JobRunner* runner = nullptr;
  sqlite3* user = nullptr;       // the current user connection (MemDB and SysDB attached)
  sqlite3* catalogue = nullptr;
  route::RouteDialogLink* routeLink = nullptr;  // may be null
  std::string programFolder;
  // Run on the worker after the commit: the result dialog (the window shows
  // it on its own thread while the worker waits) and the save.
  std::function<void(const std::string& reportPath)> showResult;
  std::function<void(int mergedId)> save;
};

void RunMergeWorker(const MergeJobContext& context, const MergeRequest& request, MergeOutcome& outcome);

}  // namespace ioconfig
