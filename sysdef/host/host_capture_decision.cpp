// The captions, texts and choices offered when a host's capture, the activated
// system and the user database disagree (host_capture_decision.h).
#include "sysdef/host/host_capture_decision.h"

namespace sysdef {

namespace {

constexpr const char* kIncompleteCaption = "Host has incomplete Capture  -  Options";
constexpr const char* kIncompleteText = "System Capture in Tavix Host is incomplete and should be replaced.\r\r\n";
constexpr const char* kProperVersion = "Host contains the proper version of the Activated system.\r\r\n";

// Fills `out_` in place from `in_`. Run is the only entry point; the helpers append to the
// situation text and the choice list, so the order of the calls sets the order in which choices
// are shown.
class Builder {
public:
  Builder(const CaptureDecisionInput& in, CaptureDecision& out) : in_(in), out_(out) {}

  void Run() {
    out_.comparison = in_.comparison;
    // The incomplete caption and text are set first; later branches either append to this text or
    // replace it.
    if (!in_.archiveListRead) {
      out_.caption = kIncompleteCaption;
      out_.situation = kIncompleteText;
    }
    // A failed comparison is kept in archiveError as a positive code and the comparison becomes 0,
    // so every bit test below finds the system not in the database. Example: -3 gives archiveError
    // 3 and comparison 0.
    if (out_.comparison < 0) {
      out_.archiveError = -out_.comparison;
      out_.comparison = 0;
    }
    // With no system in the host, only the closing choices are offered. The no-capture problem is
    // set unless the host last ran a v1 capture.
    if (!in_.hostHasSystem) {
      if (!in_.v1Capture) out_.noCapture = ProblemChange::Set;
      out_.situation = "Tavix Host has no capture. You cannot use the radio system without a capture in the host.";
      out_.caption = "Host has no Capture  -  Options";
      out_.preselected = kCaptureOpenEditor;
      ClosingChoices();
      return;
    }
    // The version bits read 0x10 when the host is newer, 0x20 when the database is newer and 0x30
    // when both are the same; 0 takes none of the branches below.
    const int versions = out_.comparison & kComparisonVersionBits;
    bool skipNoActivated = false;
    if (!(out_.comparison & kComparisonInDatabase)) {
      // With an archive chosen, this branch returns after Differences, so NoActivatedOrOther adds
      // none of its texts.
      if (in_.archiveChosen) {
        if (in_.same) {
          out_.situation += "Activated system is not in Database but can be imported from Host.\r\r\n";
          Offer(kCaptureImportActivated, "Import Activated system from Host into the database", true);
        } else {
          out_.situation += "Host contains a system capture which is not in the database.\r\r\n";
          Offer(kCaptureImportFromHost, "Import the system from host into the database", true);
          // The located result 5 plus kLocatedOtherSystem: the activated system's name differs
          // from the host's.
          if (in_.located == kLocatedOtherSystem + 5) OfferStore(false);
        }
        Differences();
        return;
      }
      out_.preselected = kCaptureOpenEditor;
      out_.caption = kIncompleteCaption;
      out_.situation = kIncompleteText;
      // The situation text was just replaced by the incomplete text, so NoActivatedOrOther does
      // not add the no-activated-system text.
      skipNoActivated = true;
    } else if (versions == kComparisonHostNewer || versions == kComparisonDatabaseNewer) {
      // Both choices are offered in either case; only their order follows which side holds the
      // newer version.
      if (versions == kComparisonHostNewer) {
        out_.situation += "System in Host is a newer version of the system in database.\r\r\n";
        Offer(kCaptureReplaceInDatabase, "Replace version in the Database with version from Host");
        Offer(kCaptureProgramDatabaseVersion, "Program database version into Host. (Restarts radio system)");
      } else {
        out_.situation += "Database contains a newer version of the system in the Host.\r\r\n";
        Offer(kCaptureProgramDatabaseVersion, "Program database version into Host. (Restarts radio system)");
        Offer(kCaptureReplaceInDatabase, "Replace version in the Database with version from Host");
      }
      if (in_.same) {
        out_.situation += kProperVersion;
        if (!in_.hostFiles) OfferLoadActivatedFiles();
      }
    } else if (versions == kComparisonSameVersion && in_.located >= 0 && in_.located < kLocatedOtherSystem) {
      SameVersionInDatabase();
    }
    NoActivatedOrOther(skipNoActivated);
  }

private:
  // Adds a choice once; a value already offered keeps its first text.
  void Offer(int value, const char* text, bool preselect = false) {
    // The first offer of a value wins, and preselection happens only when the value is actually
    // added.
    for (const auto& c : out_.choices)
      if (c.first == value) return;
    out_.choices.emplace_back(value, text);
    if (preselect) out_.preselected = value;
  }
  void OfferStore(bool finalStop) {
    Offer(kCaptureStoreActivated, finalStop ? "Store the activated system into Host. (Restarts radio system.)"
                                            : "Store the activated system into Host. (Restarts radio system)");
  }
  void OfferLoadActivatedFiles() {
    Offer(kCaptureLoadActivatedFiles, "Load system files for the Activated system from Host", true);
  }
  void OfferActivateHost(bool usedByHost) {
    Offer(kCaptureActivateHostSystem, usedByHost ? "Set Corvane to activate the system used by Host."
                                                 : "Set Corvane to activate the Host version of the system");
  }
  bool ArchiveUsable() const { return in_.archiveChosen && out_.archiveError == 0; }

  void SameVersionInDatabase() {
    // The version texts are compared as strings; with stamps in the form yyyymmdd_hhmmss this is
    // time order, so a negative result means the host's version is the later one.
    const int order = in_.activatedVersion.compare(in_.hostVersion);
    const bool locatedWithArchive = in_.located == 5;
    if (order < 0) {
      out_.situation += "System in Host is a newer version of the Activated system.\r\r\n";
      OfferActivateHost(false);
      if (locatedWithArchive) OfferStore(false);
    } else if (order > 0) {
      out_.situation += "System in Host is an older version of the Activated system.\r\r\n";
      if (locatedWithArchive) OfferStore(false);
      OfferActivateHost(false);
    } else if (in_.located < 5) {
      if (in_.same) {
        out_.situation += kProperVersion;
        if (ArchiveUsable()) OfferLoadActivatedFiles();
      }
    } else if (!in_.archiveChosen) {
      if (in_.same) out_.situation += "Database contains the same version of the system in the Host.\r\r\n";
      Offer(kCaptureProgramDatabaseVersion, "Program database version into Host. (Restarts radio system)", true);
    }
  }

  void NoActivatedOrOther(bool skipNoActivated) {
    const bool sameVersions = (out_.comparison & kComparisonVersionBits) == kComparisonSameVersion;
    // A located result below 0 means no system is activated.
    if (in_.located < 0 && !skipNoActivated) {
      out_.situation += "There is currently no system activated for use by Corvane.\r\r\n";
      if (sameVersions) OfferActivateHost(true);
      Offer(kCaptureOpenEditor, "Open database editor to activate a system");
    } else if (in_.located >= kLocatedOtherSystem) {
      out_.situation += "System in Host is different to the activated system in Corvane.\r\r\n";
      if (in_.located == kLocatedOtherSystem + 5) OfferStore(false);
      if (sameVersions && ArchiveUsable()) OfferActivateHost(true);
    }
    // Limited-mode monitoring applies when there is no activated system or a different one, and
    // the host's files are not here.
    if ((in_.located < 0 || in_.located >= kLocatedOtherSystem) && !in_.hostFiles) {
      out_.situation += "Corvane can only Monitor the Host system in Limited mode.\r\r\n";
      // This choice is preselected only when nothing has been preselected yet.
      if (ArchiveUsable())
        Offer(kCaptureLoadForMonitor, "Load data from Host so can Monitor without Limited mode",
              out_.preselected < 0);
    }
    if (in_.archiveChosen)
      Differences();
    else
      ClosingChoices();
  }

  void ClosingChoices() {
    out_.showCancel = true;
    out_.title = "PROBLEM";
    if (in_.archiveChosen) {
      out_.situation += "\r\nHowever, host has a backup for a system which can be imported into the database.";
      Offer(kCaptureImportFromHost, "Import the backup system from host into the database", true);
    }
    // Any located result of 4 or more, which includes every kLocatedOtherSystem value, adds the
    // store choice. Offer keeps an earlier store text that was already offered.
    if (in_.located >= 4) OfferStore(true);
    Offer(kCaptureOpenEditor, "Open database editor to choose, create or import a system");
    Offer(kCaptureLookOnly, "Look at the system without any changes. (Fix things later.)");
  }

  void Differences() {
    int d = 0;
    // Any match value other than 1, including the default 0, counts as a difference.
    if (in_.exportMatch != 1) d |= kDiffMadeElsewhere;
    if (in_.programMatch != 1) d |= kDiffProgrammedElsewhere;
    if (in_.hostMatch != 1) {
      d |= kDiffOtherHostFirmware;
      out_.situation += "System in Host was compiled for a different version of Host.\r\r\n";
    }
    // The host-system callback runs only outside an automatic sequence, when program or host
    // values differ and a callback was given. A result of 3 to 5 marks the host's files as present
    // here.
    if (!in_.sequenceRunning && (in_.programMatch != 1 || in_.hostMatch != 1) && in_.selectHostSystem) {
      const int found = in_.selectHostSystem();
      if (found >= 3 && found <= 5) d |= kDiffHostFilesLocal;
    }
    if (d & (kDiffMadeElsewhere | kDiffProgrammedElsewhere)) {
      // When only bit 1 is set the text says "made"; with bit 2, alone or with bit 1, it says
      // "programmed".
      const bool madeOnly = (d & (kDiffMadeElsewhere | kDiffProgrammedElsewhere)) == kDiffMadeElsewhere;
      out_.situation += std::string("System in Host was ") + (madeOnly ? "made" : "programmed") +
                        " by a different Corvane version.\r\r\n";
    }
    if (d != 0) {
      Offer(kCaptureUpdateInHost, "Update the captured system in Host. (Restarts radio system)");
      // If the update is the only choice, it is preselected.
      if (out_.choices.size() == 1) out_.preselected = kCaptureUpdateInHost;
      // Out-of-date is set unless the no-capture problem already stands or was just set; no
      // differences clear it.
      if (!in_.noCaptureProblemSet && out_.noCapture != ProblemChange::Set) out_.outOfDate = ProblemChange::Set;
    } else {
      out_.outOfDate = ProblemChange::Clear;
    }
    out_.differences = d;
    out_.showCancel = true;
    out_.caption = "Host Capture  -  Options";
    out_.title = "SITUATION";
  }

  const CaptureDecisionInput& in_;
  CaptureDecision& out_;
};

}  // namespace

// Builder holds references only for the length of this call; the decision is returned by value.
CaptureDecision DecideHostCapture(const CaptureDecisionInput& in) {
  CaptureDecision out;
  Builder(in, out).Run();
  return out;
}

}  // namespace sysdef
