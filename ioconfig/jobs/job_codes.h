#pragma once
// The jobs of the configuration tool: their codes, the title and progress
// range each starter gives the progress window, the numbered messages that
// end them, and the text that every layer of a cancelled save, export or
// generation passes up unchanged.
#include <string>

namespace ioconfig {

enum JobCode : int {
  kJobNone = 0,
  kJobSaveSystem = 100,
  kJobExportSave = 101,
  kJobCopySystem = 102,
  kJobImport = 103,
  kJobLoadSystems = 104,
  kJobSaveExport = 105,
  kJobMerge = 106,
};

// The status every starter shows first, unless it names another.
constexpr const char* kJobStatusInitial = "Initializing...";

struct JobSpec {
  JobCode code = kJobNone;
  std::string title;
  int range = 50;
  std::string status = kJobStatusInitial;
};

// Title and range of a job. The merge's range depends on the systems merged:
// pass their number of units; the other jobs ignore it.
JobSpec SpecOfJob(JobCode code, int mergeUnits = 0);

// What a cancelled save, export or generation returns up its call chain.
constexpr const char* kThreadCanceled = "Thread_Canceled";

// Results a job run can give besides the one its end handler chose.
constexpr int kJobNotStarted = -2;     // the worker could not be started: nothing ran
constexpr int kJobEndedUnreported = -3;  // the worker returned without ending the job
constexpr int kJobBusy = -4;           // another job was running: nothing started

// Messages that end a job, sent or posted to the dialog that runs it. They
// carry numbers only; what a worker asks of the dialog on its way (boxes,
// texts, controls) goes through JobOwner's typed calls instead.
enum JobMessage : unsigned {
  kWmJobRefresh = 0x8064,
  kWmJobSaved = 0x8065,        // wParam 1: refresh the dialog
  kWmJobExportSaved = 0x8066,
  kWmJobCopied = 0x806D,       // wParam: error count
  kWmJobCanceled = 0x806E,     // wParam 0 save, 1 transcript import, 255 export and save
  kWmJobImported = 0x8070,     // wParam: refresh flag or import kind
  kWmJobLoaded = 0x8071,       // wParam: result (1 the user database is not open)
  kWmJobMerged = 0x8073,       // wParam: the merge's result
  // A save that made nothing permanent (or that the user database did not
  // take back): reported already; wParam as for kWmJobSaved.
  kWmJobSaveFailed = 0x8074,
};

}  // namespace ioconfig
