#pragma once
// The jobs that save the working copy: the Save button's (job 100) and the
// save-and-export of one system that an automatic update starts (job 105).
// Each worker ends its job with the message that tells how the save went,
// as its last act.
#include <cstdint>
#include <functional>

#include "ioconfig/jobs/system_copy.h"
#include "ioconfig/jobs/working_copy_save.h"

namespace ioconfig {

struct SaveJobContext {
  SaveContext save;
  int saveButtonId = 0;  // disabled by a save that was not cancelled
  int editButtonId = 0;  // enabled with it
  // 1 when the save runs on behalf of leaving the system: the end handler
  // then goes back to the systems list.
  int refreshFlag = 0;
};

// Job 100: SaveSystem with no system and no name. Ends with kWmJobSaved
// (wParam the refresh flag), kWmJobSaveFailed (the same) or kWmJobCanceled
// (wParam 0).
void RunSaveSystemWorker(const SaveJobContext& context, SaveOutcome& outcome);

// Job 105: SaveWorkingCopy with the system's name. Ends with kWmJobSaved
// (wParam 0), kWmJobSaveFailed (wParam 0) or, posted, kWmJobCanceled (wParam 0).
void RunSaveExportWorker(const SaveJobContext& context, const CString& systemName, SaveOutcome& outcome);

// How the copy job (102) ended: the wParam of kWmJobCopied.
enum CopyJobResult : std::uintptr_t {
  kCopyJobDone = 0,
  kCopyJobFailed = 1,      // nothing copied (the copy reported why)
  kCopyJobSaveFailed = 2,  // copied into the working copy, not saved (reported)
};

// Job 102: the Copy System command's copy inside the working copy, then the
// save that makes it permanent and exports it. Ends with kWmJobCopied, or
// kWmJobCanceled (wParam 0) when the export was cancelled.
void RunCopySystemWorker(JobRunner& runner, sqlite3* user, sqlite3* catalogue, const CopySystemRequest& request,
                         const std::function<SaveOutcome()>& save);

}  // namespace ioconfig
