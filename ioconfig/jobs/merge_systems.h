#pragma once
// Merging two systems of the working copy into a new one, in one
// transaction: the reference supplies the design (unit names and versions,
// mappings, playback, templates, host records, radio settings), the
// subsidiary what is installed (unit types, ESNs, firmware, cards). The
// merge writes "MergeReport_<name>.txt" into the program folder, shows the
// result and saves; a failure rolls everything back.
#include <string>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

struct MergeRequest {
  CString referenceName;
  CString subsidiaryName;
  int referenceId = 0;
  int subsidiaryId = 0;
  CString busType;  // the reference's, as stored
  unsigned options = 0;
};

// What the merge needs of the job that runs it.
class MergeServices {
public:
  virtual ~MergeServices() = default;
  virtual void SetStatus(const CString& /*status*/) {}
  virtual void StepProgress() {}
  virtual void ShowMessage(const CString& text, const CString& caption, unsigned style);
  // The route planner's result text for the merged system.
  virtual CString RouteMergedSystem(int mergedId, int referenceId, int subsidiaryId, unsigned options) = 0;
  // The result dialog with the report (kind 10), after the commit.
  virtual void ShowResult(const std::string& /*reportPath*/) {}
  // Saves the working copy once the merge is committed.
  virtual void SaveMergedSystem(int /*mergedId*/) {}
};

struct MergeOutcome {
  bool committed = false;
  CString name;           // the merged system's name (the one the systems list selects)
  int mergedId = 0;
  CString report;         // the report text
  std::string reportPath; // "" when not written
};

// `db`: the user connection with MemDB and the catalogue (SysDB) attached;
// `catalogue`: the catalogue connection; `programFolder`: where the report goes.
MergeOutcome MergeSystems(sqlite3* db, sqlite3* catalogue, const MergeRequest& request, MergeServices& services,
                          const std::string& programFolder);

}  // namespace ioconfig
