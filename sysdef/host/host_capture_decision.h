#pragma once
// What the user is offered when the capture in a connected v3 host, the
// activated system and the user database disagree. The decision is a plain
// function of what the caller found out (folders located, the host's archive
// list, the database comparison, the capture information read from the
// host); the main dialog shows its result in the choice dialog and carries
// out the choice.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sysdef {

// The values of the choices, as the choice dialog returns them.
enum CaptureChoice : int {
  kCaptureLookOnly = 0,
  kCaptureImportFromHost = 1,
  kCaptureReplaceInDatabase = 2,
  kCaptureImportActivated = 3,
  kCaptureProgramDatabaseVersion = 4,
  kCaptureUpdateInHost = 5,
  kCaptureStoreActivated = 6,
  kCaptureLoadForMonitor = 7,
  kCaptureLoadActivatedFiles = 8,
  kCaptureActivateHostSystem = 9,
  kCaptureOpenEditor = 10,
};

// Bits of the database comparison (the result word of the last-programmed
// lookup): the database holds the system, and how the versions stand.
constexpr int kComparisonInDatabase = 0x40;
constexpr int kComparisonVersionBits = 0x30;
constexpr int kComparisonHostNewer = 0x10;
constexpr int kComparisonDatabaseNewer = 0x20;
constexpr int kComparisonSameVersion = 0x30;

// `located` is the activated system's located result, plus this when its
// name differs from the host's; -1 when there is none.
constexpr int kLocatedOtherSystem = 80;

// Difference bits between the capture in the host and this program.
enum CaptureDifference : int {
  kDiffMadeElsewhere = 1,        // made by another program version
  kDiffProgrammedElsewhere = 2,  // programmed by another program version
  kDiffOtherHostFirmware = 4,    // compiled for another host firmware
  kDiffHostFilesLocal = 8,       // the host's system files exist here
};

struct CaptureDecisionInput {
  int located = -1;
  bool same = false;           // activated name and version equal the host's
  bool hostFiles = false;      // the host's version folder holds an archive
  bool hostHasSystem = false;  // the host reports a system name
  bool archiveListRead = true; // the host's archive list was read
  bool archiveChosen = false;  // an archive of the host was chosen for comparison
  int comparison = 0;          // negative: the comparison failed
  std::string activatedVersion;
  std::string hostVersion;
  // 1 when the capture's "Export:", "Program:" and "Host:" values match.
  int exportMatch = 0;
  int programMatch = 0;
  int hostMatch = 0;
  bool sequenceRunning = false;  // an automatic sequence is under way
  bool v1Capture = false;        // the host last ran a v1 capture
  bool noCaptureProblemSet = false;  // problem bit 0.0 as it stands
  // Selects the host's system in the host model; its located result. Only
  // called when the differences need it.
  std::function<int()> selectHostSystem;
};

enum class ProblemChange { Keep, Set, Clear };

struct CaptureDecision {
  std::string caption;  // empty keeps the choice dialog's own
  std::string title;    // likewise
  std::string situation;
  std::vector<std::pair<int, std::string>> choices;
  int preselected = -1;
  bool showCancel = false;
  int comparison = 0;    // the comparison, 0 when it failed
  int archiveError = 0;  // the failed comparison's code, made positive
  int differences = 0;
  ProblemChange noCapture = ProblemChange::Keep;  // problem bit 0.0
  ProblemChange outOfDate = ProblemChange::Keep;  // problem bit 0.8
};

// Nothing to ask when the situation is empty.
CaptureDecision DecideHostCapture(const CaptureDecisionInput& in);

}  // namespace sysdef
