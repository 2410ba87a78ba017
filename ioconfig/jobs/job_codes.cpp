/*
 * Maps each job code to the title and progress range its window starts with. The merge's range is
 * its unit count plus 5 (for example, 40 units gives 45). kJobNone and any other code give
 * kJobNone, an empty title and 50.
 */
#include "ioconfig/jobs/job_codes.h"

namespace ioconfig {

JobSpec SpecOfJob(JobCode code, int mergeUnits) {
  switch (code) {
    case kJobSaveSystem: return {code, "Saving System to database", 50};
    case kJobExportSave: return {code, "Exporting and Saving", 50};
    case kJobCopySystem: return {code, "Copying and Exporting", 50};
    case kJobImport: return {code, "Importing System", 50};
    case kJobLoadSystems: return {code, "Loading Systems", 100};
    case kJobSaveExport: return {code, "Saving and Exporting", 50};
    case kJobMerge: return {code, "Merging two systems", mergeUnits + 5};
    case kJobNone: break;
  }
  return {kJobNone, "", 50};
}

}  // namespace ioconfig
