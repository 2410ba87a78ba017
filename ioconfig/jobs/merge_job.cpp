/*
 * Runs a system merge on a job's worker thread, passing the merge's status, progress, message
 * boxes, routing, result display and save through the job runner and the job context.
 */
#include "ioconfig/jobs/merge_job.h"

#include "ioconfig/jobs/job_codes.h"
#include "ioconfig/jobs/job_owner.h"
#include "ioconfig/jobs/job_runner.h"
#include "route/merged_routing.h"
#include "route/planner_state.h"
#include "route/route_planner.h"

namespace ioconfig {
namespace {

// Adapts MergeServices to the job. It holds only a reference to the context, which must outlive
// it, as it does inside RunMergeWorker.
class JobMergeServices final : public MergeServices {
public:
  explicit JobMergeServices(const MergeJobContext& context) : c_(context) {}
  void SetStatus(const CString& status) override { c_.runner->SetJobStatus(status.str()); }
  void StepProgress() override { c_.runner->StepProgress(); }
  void ShowMessage(const CString& text, const CString& caption, unsigned style) override {
    c_.runner->Owner().JobMessageBox(text.str(), caption.str(), style);
  }
  // A new route planner is built on each call from the user and catalogue connections, and its
  // result text goes back to the merge as it is.
  CString RouteMergedSystem(int mergedId, int referenceId, int subsidiaryId, unsigned options) override {
    route::RoutePlanner planner(c_.user, c_.catalogue, c_.routeLink);
    return route::RouteMergedSystem(planner, mergedId, referenceId, subsidiaryId, options);
  }
  // Optional callbacks: an unset one is skipped.
  void ShowResult(const std::string& reportPath) override {
    if (c_.showResult) c_.showResult(reportPath);
  }
  void SaveMergedSystem(int mergedId) override {
    if (c_.save) c_.save(mergedId);
  }

private:
  const MergeJobContext& c_;
};

}  // namespace

void RunMergeWorker(const MergeJobContext& context, const MergeRequest& request, MergeOutcome& outcome) {
  {
    // The planner's state belongs to the thread that drives the window; the
    // window waits for this job meanwhile.
    route::RouteDriverScope driving;
    JobMergeServices services(context);
    outcome = MergeSystems(context.user, context.catalogue, request, services, context.programFolder);
  }
  // Sent after the scope closes, so the driver scope has ended and outcome is filled before the
  // window learns the job has finished.
  context.runner->SendEnd(kWmJobMerged, 0);
}

}  // namespace ioconfig
