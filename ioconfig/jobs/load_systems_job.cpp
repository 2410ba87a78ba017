/*
 * Carries out the load job on the worker thread. When the user database opened, it prepares the
 * database, builds its address lists inline, records the file, sets the caption and counts the
 * systems. Otherwise it closes the parent connection, re-enables the load button and records
 * result 1. Both paths then rebuild the byte-range and Elgal tables when user and scratch
 * connections exist, start the poll timer and send kWmJobLoaded. The opened path steps the bar
 * four times itself, plus the preparation's own steps; the failed path steps it twice. Both then
 * step it twice more, all within the load job's range of 100.
 */
#include "ioconfig/jobs/load_systems_job.h"

#include "configdb/userdb/address_list_job.h"
#include "configdb/connections/db_connections.h"
#include "configdb/sql_helpers.h"
#include "configdb/userdb/user_prepare.h"
#include "ioconfig/addressing/buses/byte_show.h"
#include "ioconfig/addressing/connections.h"
#include "ioconfig/addressing/buses/elgal_points.h"
#include "ioconfig/jobs/job_runner.h"
#include "platform/paths.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 91020;
constexpr int kPollPeriodMs = 100;

}  // namespace

void RunLoadSystemsWorker(const LoadJobContext& context, LoadJobParams& params) {
  configdb::DbConnectionSet& set = *context.set;
  JobRunner& runner = *context.runner;
  JobOwner& owner = runner.Owner();
  int result = 0;

  if (params.openStatus == 0) {
    runner.SetJobStatus("Preparing User Database......");
    configdb::PrepareHooks hooks;
    // The preparation steps the same progress bar through this hook.
    hooks.stepProgress = [&runner] { runner.StepProgress(); };
    hooks.restoreAutoRenamedSystems = context.restoreAutoRenamedSystems;
    configdb::PrepareStats stats;
    configdb::PrepareUserDb(set, *context.builder, false, hooks, &stats);
    // Kept in params so the dialog can read it after the job has ended.
    params.exportAllOnSave = stats.exportAllOnSave;

    // The builder runs here, on the job's thread, on connections of its
    // own; nothing else runs beside it.
    runner.SetJobStatus("Preparing Memory Tables......");
    runner.StepProgress();
    context.builder->Job().skip = set.pickerMode;
    context.builder->RunInline();
    runner.StepProgress();

    set.userFolder = params.folder;
    set.userFileName = params.fileName;
    owner.SetWindowCaption("Database: " + platform::JoinPath(params.folder.str(), params.fileName.str()));
    runner.StepProgress();

    params.systemCount = configdb::SqlQueryInt(set.CurrentUser(), "SELECT COUNT(*) FROM Systems", kTrace + 1);
    runner.StepProgress();
  } else {
    runner.StepProgress();
    // After this close, the null check below skips the table builds if no user or scratch
    // connection remains.
    set.CloseUserConnection(configdb::DbPair::kParent);
    owner.EnableControl(context.loadButtonId, true);
    runner.StepProgress();
    result = 1;
  }

  runner.StepProgress();
  const Connections db{set.Catalogue(), set.CurrentUser(), set.CurrentScratch()};
  if (db.user != nullptr && db.scratch != nullptr) {
    BuildByteShowTable(db);
    BuildElgalAddrList(db);
  }
  runner.StepProgress();
  // StartTimer runs on the user-interface thread and returns the granted id, which is 0 when no
  // timer was granted.
  params.pollTimer = owner.StartTimer(context.pollTimerId, kPollPeriodMs);
  // The result is written before the end message is sent, because SendEnd waits for the end
  // handler, which may read params.
  params.result = result;
  runner.SendEnd(kWmJobLoaded, static_cast<std::uintptr_t>(result));
}

}  // namespace ioconfig
