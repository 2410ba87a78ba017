// The system problems report from the problem table, its files below the
// host system's folder, and dialog 484 showing it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/shared/problem_table.h"
#include "platform/files.h"
#include "sysdef/host/host_capture_info.h"
#include "sysdef/tree/system_tree.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"
#include "unitsetup/system/system_problems_dlg.h"
#include "unitsetup/system/system_problems_report.h"

namespace unitsetup {
namespace {

constexpr const char* kHeader =
    "CURRENT PROBLEMS FOR TAVIX SYSTEM: Riverside - 20240101_120000\nReported on: 2026-12-13  10:04:05\n";

class SystemProblemsTest : public ::testing::Test {
protected:
  // The problem table is global, so it is cleared on both sides of each test, and CORVANE_HOME is
  // pointed at a temporary folder where the report files land.
  void SetUp() override {
    devicelink::ProblemClearAll();
    context_.hostSystemName = "Riverside";
    context_.hostSystemVersion = "20240101_120000";
    // tm_year counts from 1900 and tm_mon from 0, so the header's date reads 2026-12-13.
    context_.now.tm_year = 126;
    context_.now.tm_mon = 11;
    context_.now.tm_mday = 13;
    context_.now.tm_hour = 10;
    context_.now.tm_min = 4;
    context_.now.tm_sec = 5;
    if (const char* home = std::getenv("CORVANE_HOME")) previousHome_ = home;
    setenv("CORVANE_HOME", home_.Path().c_str(), 1);
  }
  void TearDown() override {
    devicelink::ProblemClearAll();
    // This clears the capture system that the dialog test sets.
    sysdef::SetHostCaptureSystem("", "");
    // A previous value that was empty ends unset, the same as none.
    if (previousHome_.empty()) unsetenv("CORVANE_HOME");
    else setenv("CORVANE_HOME", previousHome_.c_str(), 1);
  }
  std::string File(const std::string& relative) {
    std::string text;
    platform::ReadWholeFile(home_.Path() + "/" + relative, text);
    return text;
  }

  ProblemsReportContext context_;
  testsupport::TempFolder home_;
  std::string previousHome_;
};

TEST_F(SystemProblemsTest, CountsAndMasksInReportOrder) {
  EXPECT_EQ(BuildProblemsReport(context_, false), kHeader);
  // Asked for the separator, the report gets a line of dashes under the header even with no
  // problems.
  EXPECT_EQ(BuildProblemsReport(context_, true), std::string(kHeader) + "---------------------------------\n");
  // Appearance 1 changes the system word in the header; it is put back so the rest of the test
  // compares against kHeader.
  context_.appearance = 1;
  EXPECT_EQ(BuildProblemsReport(context_, false).substr(0, 38), "CURRENT PROBLEMS FOR VELTRANE SYSTEM: ");
  context_.appearance = 0;

  // For categories 5 and 6 the stored value is a count: 1 gives "Unit is" and 3 gives "Units are".
  // Each line is padded to a fixed width and followed by its explanation.
  devicelink::ProblemStore(5, 1);
  devicelink::ProblemStore(6, 3);
  EXPECT_EQ(BuildProblemsReport(context_, false),
            std::string(kHeader) +
                "\n   1 Unit is currently Missing              \n        - cannot be communicated with"
                "\n   3 Units are Extra (unknown) to the capture \n        - cards are unknown, IOs cannot be used");
  devicelink::ProblemClearAll();
  // Bit 10 of category 2 has no message: the heading and the request only.
  devicelink::ProblemStore(2, 1u << 10);
  EXPECT_EQ(BuildProblemsReport(context_, false),
            std::string(kHeader) +
                "\n\nHost is in Safe mode!! This condition will persist until the system/host is restarted"
                "\nPlease resolve any capture problems and then reprogram the capture in the host.");
  // Every bit set: each category's messages and nothing past its last.
  devicelink::ProblemClearAll();
  // Category 12 is stored after category 1 yet reported before it: the output follows report
  // order, not storage order.
  devicelink::ProblemStore(1, 0xFFFF);
  devicelink::ProblemStore(12, 2);
  EXPECT_EQ(BuildProblemsReport(context_, false),
            std::string(kHeader) +
                "\n   2 Units have unmapped Serial Read data      \n        - received serial data cannot be read by "
                "controller"
                "\n\nProblems with Route Table in Base\n - Route Table has not been programmed yet\n - Route Table "
                "needs to be updated");
}

TEST_F(SystemProblemsTest, BadCardsAreNamedCardByCard) {
  // Network 1 stays empty. On live unit 3, card 1 is live with another code, card 2 is not live so
  // reads Missing, and card 3 expects 0, shown as Blank. Card 4, live with what AddCard gives it,
  // is not listed.
  sysdef::SystemTree tree;
  sysdef::AddNetwork(tree, 1);
  sysdef::NetNode* net = sysdef::AddNetwork(tree, 2);
  sysdef::UnitNode* unit = sysdef::AddUnit(*net, 3);
  unit->name = "Pump North";
  unit->flags |= sysdef::kNodeLive;
  sysdef::CardNode* wrong = sysdef::AddCard(*unit, 1, 758, false);
  wrong->code = 791;
  wrong->flags |= sysdef::kNodeLive;
  sysdef::AddCard(*unit, 2, 753, false);  // not reported by a live unit: missing
  sysdef::CardNode* extra = sysdef::AddCard(*unit, 3, 0, false);
  extra->code = 826;
  extra->flags |= sysdef::kNodeLive;
  sysdef::CardNode* fine = sysdef::AddCard(*unit, 4, 782, false);
  fine->flags |= sysdef::kNodeLive;
  context_.tree = &tree;
  // Category 8 with count 1 brings the Bad Cards heading; the card lines come from the tree set in
  // the context.
  devicelink::ProblemStore(8, 1);
  EXPECT_EQ(BuildProblemsReport(context_, false),
            std::string(kHeader) +
                "\n   1 Unit has incorrect plug-in cards (Bad Cards)\n        - some IOs cannot be used"
                "\n        - Unit Pump North Card 1 should be 758 but is 791"
                "\n        - Unit Pump North Card 2 should be 753 but is Missing"
                "\n        - Unit Pump North Card 3 should be Blank but is 826");
}

TEST_F(SystemProblemsTest, FilesGoBelowTheHostSystemsFolderWhateverItsName) {
  const std::string report = BuildProblemsReport(context_, true);
  std::string last;
  // Without the last-viewed flag only the history file is written and last stays empty; with the
  // flag, last names the Last_Viewed file.
  ASSERT_TRUE(WriteProblemsReport(report, "Riverside", false, &last));
  EXPECT_TRUE(last.empty());
  ASSERT_TRUE(WriteProblemsReport(report, "Riverside", true, &last));
  const std::string folder = "Tavix_Systems/Riverside/Reports/Problems/";
  EXPECT_EQ(last, home_.Path() + "/" + folder + "Last_Viewed_System_Problems.txt");
  // History grows by a newline, the report and a newline per write, so two writes give two copies,
  // while Last_Viewed holds only the latest.
  EXPECT_EQ(File(folder + "History_Viewed_System_Problems.txt"), "\n" + report + "\n\n" + report + "\n");
  EXPECT_EQ(File(folder + "Last_Viewed_System_Problems.txt"), report + "\n");
  struct Case {
    const char* name;
    const char* folder;
  };
  // Each name maps to one folder level: empty or blank names go to UnknownSystems, slashes become
  // underscores, and a name of just ".." becomes "__".
  for (const Case& c : {Case{"", "UnknownSystems"}, Case{" ", "UnknownSystems"}, Case{"../../..", ".._.._.."},
                        Case{"..", "__"}}) {
    EXPECT_EQ(ProblemsFolder(c.name), std::string("Tavix_Systems/") + c.folder + "/Reports/Problems") << c.name;
    // A null last path is accepted when the Last_Viewed file is not asked for.
    ASSERT_TRUE(WriteProblemsReport(report, c.name, false, nullptr)) << c.name;
    EXPECT_TRUE(platform::FileExists(home_.Path() + "/Tavix_Systems/" + c.folder +
                                     "/Reports/Problems/History_Viewed_System_Problems.txt"))
        << c.name;
  }
}

TEST_F(SystemProblemsTest, FlagsDecideFilesViewerAndDisplay) {
  testsupport::ScriptedUi script;
  // The dialog takes the name and version for its header from the capture system set here.
  sysdef::SetHostCaptureSystem("Riverside", "20240101_120000");
  devicelink::ProblemStore(5, 2);
  const std::string folder = home_.Path() + "/Tavix_Systems/Riverside/Reports/Problems";
  SystemProblemsDlg quiet;
  // With flags 0 the report has no separator and no file or folder is written.
  const std::string snapshot = quiet.BuildReport(0);
  EXPECT_EQ(snapshot.find("---"), std::string::npos);
  EXPECT_NE(snapshot.find("   2 Units are currently Missing"), std::string::npos);
  EXPECT_FALSE(platform::FolderExists(folder));

  SystemProblemsDlg viewed;
  // With kProblemsOpenLastViewed the returned text still lacks the separator, but the Last_Viewed
  // file has it, and the script records that file being opened.
  const std::string shown = viewed.BuildReport(kProblemsOpenLastViewed);
  EXPECT_EQ(shown.find("---"), std::string::npos);
  EXPECT_TRUE(script.Transcribed("open [" + folder + "/Last_Viewed_System_Problems.txt]"));
  EXPECT_NE(File("Tavix_Systems/Riverside/Reports/Problems/Last_Viewed_System_Problems.txt")
                .find("---------------------------------\n"),
            std::string::npos);

  // Opened, the dialog shows the report (without the separator) in a box
  // and in its text.
  std::string text;
  script.ExpectBox("Units are currently Missing", ui::IDOK);
  script.ExpectDialog("System Problems", [&](ui::Dialog& d) {
    text = d.GetItemText(kSystemProblemsTextId);
    testsupport::CheckReadableScreenshot(d, "SystemProblems");
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  SystemProblemsDlg dlg;
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(text, dlg.Report());
  EXPECT_EQ(text.find("---"), std::string::npos);
  EXPECT_NE(text.find("CURRENT PROBLEMS FOR TAVIX SYSTEM: Riverside - 20240101_120000"), std::string::npos);
  std::string history;
  platform::ReadWholeFile(folder + "/History_Viewed_System_Problems.txt", history);
  // Both shown reports went to the history, separator and all.
  std::size_t reports = 0;
  // Each search restarts one past the last hit. The quiet report wrote nothing, so the two
  // separators come from the viewed report and the dialog's.
  for (std::size_t at = history.find("\n---------------------------------\n"); at != std::string::npos;
       at = history.find("\n---------------------------------\n", at + 1))
    ++reports;
  EXPECT_EQ(reports, 2u);
}

}  // namespace
}  // namespace unitsetup
