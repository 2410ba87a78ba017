// The main dialog's "Compl&iance" and "&Setup Tavix Surveyor" actions open
// the real dialogs, not stand-ins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/feature_launcher.h"
#include "app/shell_state.h"
#include "platform/profile.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"
#include "unitsetup/radiosetup/compliance_dlg.h"
#include "unitsetup/radio/compliance.h"

namespace app {
namespace {

// The compliance dialog is opened through the launcher with a scripted answer. The test then
// checks both the stored profile value and the compliance now in effect.
TEST(RadioSetupLaunch, ComplianceOpensTheRealDialogAndAppliesTheChoice) {
  testsupport::TempFolder temp;
  setenv("CORVANE_HOME", temp.Path().c_str(), 1);
  Shell().programFolder = temp.Path();
  platform::Profile profile(temp.File("Corvane.ini"));
  platform::SetAppProfile(&profile);
  testsupport::ScriptedUi script;
  // The script matches the dialog by its title, checks that the real class was built, and chooses
  // the second radio button before OK.
  script.ExpectDialog("Radio Compliance", [](ui::Dialog& d) {
    EXPECT_EQ(d.ClassName(), "ComplianceDlg");
    ASSERT_TRUE(ui::user::Click(d, unitsetup::kComplianceFirstRadioId + 1));  // "Australia"
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  // A null parent is accepted, and the launcher returns the dialog's result.
  EXPECT_EQ(LaunchFeature(nullptr, RoleAction::OpenCompliance), ui::IDOK);
  EXPECT_EQ(profile.GetInt("Radio", "Compliance", -1), 1);
  EXPECT_EQ(radio::DefaultCompliance().schemeName, "AUS CE");
  // The global profile, program folder, compliance limits and environment are put back so that
  // later tests in this process start clean.
  platform::SetAppProfile(nullptr);
  Shell().programFolder.clear();
  radio::ComplianceLimits() = {};
  unsetenv("CORVANE_HOME");
}

}  // namespace
}  // namespace app
