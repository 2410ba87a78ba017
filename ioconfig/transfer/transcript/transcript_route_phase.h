#pragma once
// Units from the host's route table: the base and the remotes with their
// RIDs, their parents from the via lines, the route slot and group parent
// tables from the dump lines, and the route cycle. After every phase the
// fix-ups settle the base and give each remote the parent the table shows.
#include "ioconfig/transfer/transcript/transcript_import_state.h"

namespace ioconfig {

class TranscriptRoutePhase {
public:
  explicit TranscriptRoutePhase(ImportContext& context) : c_(context) {}
  void CreateUnits();
  void RecordCycle();
  void FixParents();

private:
  bool OpenListing();
  void AddUnit(const std::string& line, std::size_t esnAt, int& nextUnitId);
  void ReadViaOrDump(const std::string& line);
  ImportContext& c_;
};

// Adds TempBaseUnit's RID column when the working copy lacks it.
void EnsureRidColumn(ImportSql& sql);

}  // namespace ioconfig
