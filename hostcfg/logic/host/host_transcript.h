#pragma once
// Host transcripts: the file that records a host's answers to a fixed list
// of console commands, for the importer to rebuild the host's system from.
// The folder and names, the head lines, the sections by firmware, the unit
// a transcript records, the recorded export over the link (one link session
// per stage, none between them, so a thread that shares the port gets it in
// between) and the made-up transcript of a stand-alone radio unit.
#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "configdb/utilities/time_utils.h"
#include "devicelink/unit/host_restart.h"

namespace hostcfg {

constexpr const char* kTranscriptFolderName = "expv1v3 files";

// The path of the last transcript written.
std::string& TranscriptPath();

// Why a typed name cannot name a transcript file; "" when it can. The name
// becomes a file name in the transcripts' folder: no path separators, no
// "..", and not empty (the stamp alone would make a hidden file).
std::string TranscriptNameProblem(const std::string& name);
// "<name>.<yymmdd>_<HHMMSS>.expv<n>".
std::string StampedTranscriptName(const std::string& name, const std::tm& local, unsigned version);
// Lines 3 to 6: "GMT=", "GMTOff=", "DSTOff=", "Info=", each with CR LF.
std::string TranscriptTimeLines(const configdb::TimeZoneInfo& zone);

// Creates "Tavix_Systems" and "expv1v3 files" under the program folder,
// opens the file (stamped, or <name>.expv3 when fixed) with agreement count
// 2 and writes its head. With `mergeQueue` and a unit queue pending, the
// fixed file is first copied to <name>Q.expv3 for the made-up writer to
// read. 0, or -2 / -3 when a folder cannot be made (after the message).
int OpenTranscriptFile(const std::string& programFolder, unsigned version, bool fixedName, const std::string& name,
                       bool mergeQueue, bool queuePending);

// One captured command of an export.
struct TranscriptCommand {
  std::string command;
  std::string endPattern;
  int passes = 0;  // the agreement count for this command; 0 the file's
  bool copyOut = false;
};
struct TranscriptStage {
  std::string text;  // the progress text
  int steps = 0;
  std::vector<std::string> before;  // sent without capture first
  std::vector<TranscriptCommand> commands;
  std::vector<std::string> after;   // sent without capture last
};
// The stages before the unit's (system, unit lists) and the last one (misc).
std::vector<TranscriptStage> TranscriptStagesBeforeUnit(unsigned version, const std::string& hostVersion);
TranscriptStage TranscriptMiscStage(const std::string& hostVersion);

// The unit whose answers the transcript records: of the "Net   1" units of
// a "show units" text, the first with the highest state, a state of 129
// at once; unit 1 when there is none.
unsigned ChooseTranscriptUnit(const std::string& showUnits);

// A recorded export of the connected host into the open transcript, then
// closed. `incomplete` names the commands whose answer timed out or never
// agreed. True when the file was closed.
struct RecordedTranscript {
  bool closed = false;
  std::vector<std::string> incomplete;
};
RecordedTranscript RecordHostTranscript(unsigned version, const std::string& hostVersion,
                                        devicelink::RestartProgress& progress);
// The warning that names the incomplete sections; "" when there are none.
std::string IncompleteSectionsWarning(const std::vector<std::string>& incomplete);
extern const char* const kExportFailedText;

// The stand-alone radio unit a made-up transcript adds.
struct RadioUnitForTranscript {
  std::string esn;            // the connected unit's ESN
  std::string esnZeroAnswer;  // its "esn 0" answer (the type follows the ESN)
  unsigned variantBits = 0;   // 1 Tot, 2 2x2
  std::string firmware;       // its version text
  std::array<std::string, 6> cards;  // positions 0-5 as read
};
// Writes <name>.expv3 with made-up host answers for the unit, after the
// units of the queue copy when one was prepared. The result of
// OpenTranscriptFile when not 0, else 1 closed, 0 no file was open.
int WriteRadioUnitTranscript(const std::string& programFolder, const std::string& name,
                             const RadioUnitForTranscript& unit, bool mergeQueue, bool queuePending);

}  // namespace hostcfg
