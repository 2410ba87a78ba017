// The capture decision for a connected v3 host: each situation gives its
// caption, title, text, choices and preselection, and the problem bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysdef/host/host_capture_decision.h"

namespace sysdef {

namespace {

// Appended after the first situation line when the host holds the proper version.
constexpr const char* kProper = "Host contains the proper version of the Activated system.\r\r\n";
// Appended to the no-activated-system situation.
constexpr const char* kLimited = "Corvane can only Monitor the Host system in Limited mode.\r\r\n";

// A host that holds the system, whose capture this program made for this
// host firmware, with an archive of it.
CaptureDecisionInput MatchingHost() {
  // All three match flags are 1 and both version stamps are equal. Each test changes only the
  // fields its case needs.
  CaptureDecisionInput in;
  in.hostHasSystem = true;
  in.archiveChosen = true;
  in.exportMatch = in.programMatch = in.hostMatch = 1;
  in.activatedVersion = in.hostVersion = "20240101_120000";
  return in;
}

// Keeps only the choice values, in order, so tests compare both the set offered and its order.
std::vector<int> Values(const CaptureDecision& d) {
  std::vector<int> v;
  for (const auto& c : d.choices) v.push_back(c.first);
  return v;
}

// Returns an empty string when the value is not offered, so a missing choice shows up as a text
// mismatch.
std::string TextOf(const CaptureDecision& d, int value) {
  for (const auto& c : d.choices)
    if (c.first == value) return c.second;
  return "";
}

TEST(CaptureDecision, AHostWithoutCaptureIsAProblemWithTheEditorPreselected) {
  CaptureDecisionInput in;
  // Everything else stays at its default, so the host holds no system.
  in.located = 4;
  const CaptureDecision d = DecideHostCapture(in);
  EXPECT_EQ(d.caption, "Host has no Capture  -  Options");
  EXPECT_EQ(d.title, "PROBLEM");
  EXPECT_EQ(d.situation,
            "Tavix Host has no capture. You cannot use the radio system without a capture in the host.");
  EXPECT_EQ(Values(d), (std::vector<int>{6, 10, 0}));
  EXPECT_EQ(TextOf(d, 6), "Store the activated system into Host. (Restarts radio system.)");
  EXPECT_EQ(TextOf(d, 10), "Open database editor to choose, create or import a system");
  EXPECT_EQ(TextOf(d, 0), "Look at the system without any changes. (Fix things later.)");
  EXPECT_EQ(d.preselected, 10);
  EXPECT_TRUE(d.showCancel);
  EXPECT_EQ(d.noCapture, ProblemChange::Set);

  in.located = 3;  // the activated system's files are not here: nothing to store
  in.v1Capture = true;
  // With located 3 and a v1 capture, the test expects the store choice 6 to drop out and the
  // no-capture bit to stay unchanged.
  const CaptureDecision v1 = DecideHostCapture(in);
  EXPECT_EQ(Values(v1), (std::vector<int>{10, 0}));
  EXPECT_EQ(v1.noCapture, ProblemChange::Keep) << "a host on a v1 capture is not flagged";
}

TEST(CaptureDecision, AnArchiveTheDatabaseLacks) {
  CaptureDecisionInput in = MatchingHost();
  in.located = 4;
  in.same = true;
  CaptureDecision d = DecideHostCapture(in);
  EXPECT_EQ(d.situation, "Activated system is not in Database but can be imported from Host.\r\r\n");
  EXPECT_EQ(Values(d), (std::vector<int>{3}));
  EXPECT_EQ(d.preselected, 3);
  EXPECT_EQ(d.caption, "Host Capture  -  Options");
  EXPECT_EQ(d.title, "SITUATION");
  EXPECT_EQ(d.outOfDate, ProblemChange::Clear);

  in.same = false;
  // An offset from kLocatedOtherSystem rather than a plain location; here it gives the
  // import-and-store pair 1, 6.
  in.located = kLocatedOtherSystem + 5;
  d = DecideHostCapture(in);
  EXPECT_EQ(d.situation, "Host contains a system capture which is not in the database.\r\r\n");
  EXPECT_EQ(Values(d), (std::vector<int>{1, 6}));
  EXPECT_EQ(TextOf(d, 1), "Import the system from host into the database");
  EXPECT_EQ(d.preselected, 1);
}

TEST(CaptureDecision, NewerVersionsOnEitherSide) {
  CaptureDecisionInput in = MatchingHost();
  in.located = 4;
  in.same = true;
  // The comparison is a bit set: in the database, and the host's copy newer.
  in.comparison = kComparisonInDatabase | kComparisonHostNewer;
  CaptureDecision d = DecideHostCapture(in);
  EXPECT_EQ(d.situation, std::string("System in Host is a newer version of the system in database.\r\r\n") + kProper);
  EXPECT_EQ(Values(d), (std::vector<int>{2, 4, 8}));
  EXPECT_EQ(d.preselected, 8);

  in.same = false;
  in.activatedVersion = "20230101_000000";
  in.comparison = kComparisonInDatabase | kComparisonDatabaseNewer;
  in.exportMatch = 0;  // made by another program version
  d = DecideHostCapture(in);
  EXPECT_EQ(d.situation, "Database contains a newer version of the system in the Host.\r\r\n"
                         "System in Host was made by a different Corvane version.\r\r\n");
  EXPECT_EQ(Values(d), (std::vector<int>{4, 2, 5}));
  // The test expects -1 here, so no listed value is preselected.
  EXPECT_EQ(d.preselected, -1);
  // Only the export mismatch is set, so it is the only difference bit.
  EXPECT_EQ(d.differences, kDiffMadeElsewhere);
  EXPECT_EQ(d.outOfDate, ProblemChange::Set);
}

TEST(CaptureDecision, TheSameVersionInTheDatabase) {
  CaptureDecisionInput in = MatchingHost();
  in.comparison = kComparisonInDatabase | kComparisonSameVersion;
  in.located = 5;
  // The same-version comparison is combined with located 5 and an activated stamp earlier than the
  // host's.
  in.activatedVersion = "20231231_000000";  // older than the host's
  CaptureDecision d = DecideHostCapture(in);
  EXPECT_EQ(d.situation, "System in Host is a newer version of the Activated system.\r\r\n");
  EXPECT_EQ(Values(d), (std::vector<int>{9, 6}));
  EXPECT_EQ(TextOf(d, 9), "Set Corvane to activate the Host version of the system");

  in.activatedVersion = "20240202_000000";  // newer
  d = DecideHostCapture(in);
  EXPECT_EQ(d.situation, "System in Host is an older version of the Activated system.\r\r\n");
  EXPECT_EQ(Values(d), (std::vector<int>{6, 9}));

  // Equal stamps, same system and located 4 leave a single choice, with the proper-version line
  // alone as the situation.
  in.activatedVersion = in.hostVersion;
  in.same = true;
  in.located = 4;
  d = DecideHostCapture(in);
  EXPECT_EQ(d.situation, kProper);
  EXPECT_EQ(Values(d), (std::vector<int>{8}));
  EXPECT_EQ(d.preselected, 8);

  // Located with its archive and no archive in the host: program it, as a
  // problem with the closing choices.
  in.located = 5;
  in.archiveChosen = false;
  d = DecideHostCapture(in);
  EXPECT_EQ(d.situation, "Database contains the same version of the system in the Host.\r\r\n");
  EXPECT_EQ(Values(d), (std::vector<int>{4, 6, 10, 0}));
  EXPECT_EQ(d.preselected, 4);
  EXPECT_EQ(d.title, "PROBLEM");

  // Located with its archive, the host has one too, nothing differs: nothing to ask.
  in.archiveChosen = true;
  // An empty situation is the case where nothing needs asking.
  EXPECT_TRUE(DecideHostCapture(in).situation.empty());
}

TEST(CaptureDecision, NoActivatedSystemOrAnotherOne) {
  CaptureDecisionInput in = MatchingHost();
  in.comparison = kComparisonInDatabase | kComparisonSameVersion;
  // -1 means no system is activated; the text expects the limited-mode line appended.
  in.located = -1;
  CaptureDecision d = DecideHostCapture(in);
  EXPECT_EQ(d.situation, std::string("There is currently no system activated for use by Corvane.\r\r\n") + kLimited);
  EXPECT_EQ(Values(d), (std::vector<int>{9, 10, 7}));
  EXPECT_EQ(TextOf(d, 9), "Set Corvane to activate the system used by Host.");
  EXPECT_EQ(TextOf(d, 10), "Open database editor to activate a system");
  EXPECT_EQ(d.preselected, 7);

  // With the host files present and another system activated, the test expects 6 and 9 and no
  // preselection.
  in.located = kLocatedOtherSystem + 5;
  in.hostFiles = true;
  d = DecideHostCapture(in);
  EXPECT_EQ(d.situation, "System in Host is different to the activated system in Corvane.\r\r\n");
  EXPECT_EQ(Values(d), (std::vector<int>{6, 9}));
  EXPECT_EQ(d.preselected, -1);

  // Without an archive the closing choices follow; the editor is offered once.
  in.located = -1;
  in.archiveChosen = false;
  in.hostFiles = false;
  d = DecideHostCapture(in);
  EXPECT_EQ(Values(d), (std::vector<int>{9, 10, 0}));
  EXPECT_EQ(TextOf(d, 10), "Open database editor to activate a system");
  EXPECT_EQ(d.title, "PROBLEM");
}

TEST(CaptureDecision, DifferencesFromThisProgramAndThisHost) {
  CaptureDecisionInput in = MatchingHost();
  in.comparison = kComparisonInDatabase | kComparisonSameVersion;
  in.located = 5;
  in.programMatch = 0;
  in.hostMatch = 0;
  int selected = 0;
  // Counts the calls so the test can check when the host's files are looked up. The returned 4
  // sets kDiffHostFilesLocal in the expected differences.
  in.selectHostSystem = [&] {
    ++selected;
    return 4;
  };
  CaptureDecision d = DecideHostCapture(in);
  EXPECT_EQ(d.situation, "System in Host was compiled for a different version of Host.\r\r\n"
                         "System in Host was programmed by a different Corvane version.\r\r\n");
  EXPECT_EQ(Values(d), (std::vector<int>{5}));
  EXPECT_EQ(TextOf(d, 5), "Update the captured system in Host. (Restarts radio system)");
  EXPECT_EQ(d.preselected, 5) << "the only choice";
  EXPECT_EQ(d.differences, kDiffProgrammedElsewhere | kDiffOtherHostFirmware | kDiffHostFilesLocal);
  // Looked up exactly once for this decision.
  EXPECT_EQ(selected, 1);

  // A running sequence does not look for the host's files; a host without
  // capture keeps its own problem bit alone.
  in.sequenceRunning = true;
  in.noCaptureProblemSet = true;
  d = DecideHostCapture(in);
  EXPECT_EQ(d.differences, kDiffProgrammedElsewhere | kDiffOtherHostFirmware);
  // Still 1: with a sequence running the lookup is skipped, and the local-files bit is gone.
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(d.outOfDate, ProblemChange::Keep);
}

TEST(CaptureDecision, AnUnreadArchiveListOrAFailedComparisonReadsAsAnIncompleteCapture) {
  CaptureDecisionInput in = MatchingHost();
  in.archiveListRead = false;
  in.archiveChosen = false;
  // A failed comparison, together with an unread archive list, is expected to read as an
  // incomplete capture.
  in.comparison = -1;  // the database did not open
  in.located = 4;
  const CaptureDecision d = DecideHostCapture(in);
  EXPECT_EQ(d.caption, "Host has incomplete Capture  -  Options");
  EXPECT_EQ(d.situation, "System Capture in Tavix Host is incomplete and should be replaced.\r\r\n");
  EXPECT_EQ(d.archiveError, 1);
  // The decision reports comparison 0 and archiveError 1 instead of passing the -1 through.
  EXPECT_EQ(d.comparison, 0);
  EXPECT_EQ(Values(d), (std::vector<int>{6, 10, 0}));
  EXPECT_EQ(d.preselected, 10);
}

}  // namespace

}  // namespace sysdef
