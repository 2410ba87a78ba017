// The application run in-process over a temporary program folder and
// profile, with the interaction hook answering; the main dialog's wiring;
// and a screenshot of the main dialog in each device family.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "app/about_dlg.h"
#include "app/corvane_app.h"
#include "app/corvane_dlg.h"
#include "app/feature_launcher.h"
#include "app/shell_state.h"
#include "app/identification.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "hostcfg/control_mode_dlg.h"
#include "sysdef/state/control_mode.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "sysdef/state/automation.h"
#include "sysdef/model/system_compiler.h"
#include "tests/app/main_program_fixture.h"
#include "tests/app/scripted_program.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/standard_user_db.h"
#include "ui/interaction.h"
#include "ui/script_hook.h"
#include "ui/user_input.h"
#include "unitsetup/connect/comm_cfg_dlg.h"

namespace {

using namespace app;

// The access key of a caption ("&&" is a plain ampersand); 0 when none.
char AccessKey(const std::string& caption) {
  // Only pairs of characters are scanned, so a lone '&' at the end never reads past the string.
  // "Con&figure Controller" yields 'f' at index 3, while "A&&B" yields 0 because the doubled
  // ampersand is skipped as a whole.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    // Lowercasing makes "&Firmware" and "Con&figure" both give 'f'. The cast through unsigned char
    // keeps tolower defined for bytes above 127.
    if (caption[i + 1] != '&') return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
    // Steps over the second '&' of "&&" so it is not taken as the start of another access key.
    ++i;
  }
  return 0;
}

// Two shown buttons with one access key: neither opens from the keyboard.
void ExpectDistinctAccessKeys(CorvaneDlg& dlg, const std::string& family) {
  // Maps each access key to the caption of the first visible button that used it; each later
  // button is checked against that entry.
  std::map<char, std::string> taken;
  // Walks the controls the dialog template declares, then asks the live control whether it is
  // shown and what caption it has now.
  for (const ui::ControlTemplate& control : CorvaneDlgTemplate().controls) {
    // Only plain and default push buttons are compared; every other control kind is ignored.
    if (control.kind != ui::ControlKind::PushButton && control.kind != ui::ControlKind::DefPushButton) continue;
    const ui::Control button = dlg.Item(control.id);
    // A hidden button takes no Alt key, so a family that hides one side of a clash passes.
    if (!button.IsVisible()) continue;
    const std::string caption = button.GetText();
    const char key = AccessKey(caption);
    if (key == 0) continue;
    // On a clash emplace keeps the first caption, leaves added false and points at at the earlier
    // entry.
    const auto [at, added] = taken.emplace(key, caption);
    // Both of these captions are the program's own and keep their keys; Alt+F
    // moves between them. Any other shared key is a fault.
    const bool knownPair = (at->second == "Con&figure Controller" && caption == "&Firmware") ||
                           (at->second == "&Firmware" && caption == "Con&figure Controller");
    // The allowed pair is matched in either order, because template order decides which caption is
    // seen first.
    if (knownPair) continue;
    EXPECT_TRUE(added) << family << ": Alt+" << key << " belongs to \"" << at->second << "\" and \"" << caption << "\"";
  }
}

// Runs the whole program in-process with "-reg". The script approves creating the user database,
// records the main dialog's caption and clicks Exit; the checks afterwards look at what the run
// left in the folder.
TEST_F(MainProgram, FirstStartInAnEmptyProgramFolder) {
  ui_.ExpectBox("User database has not been created yet.\n\nClick 'OK' to create the database.", platform::kIdOk);
  std::string caption;
  ui_.ExpectDialog("Corvane (", [&](ui::Dialog& d) {
    caption = d.GetCaption();
    EXPECT_TRUE(ui::user::Click(d, kExitId));
  });
  EXPECT_EQ(RunCorvane("-reg"), 0);
  EXPECT_EQ(caption, "Corvane (Tavix Host v3 - disconnected)");
  EXPECT_TRUE(Shell().timingTraceEnabled);
  EXPECT_TRUE(platform::FileExists(home_ + "/TavixIOUser.TVX"));
  EXPECT_TRUE(platform::FolderExists(home_ + "/OSRFW"));
  EXPECT_EQ(testsupport::ReadFileText(home_ + "/SystemsInfo.txt"),
            "ActiveSystem: ?\r\nActiveSysVer: ?\r\nActiveSysDir: ?\r\nHostSystem: ?\r\nHostSysVer: ?\r\nHostSysDir: ?\r\n");
  const std::string log = testsupport::ReadFileText(home_ + "/corvane_debug.txt");
  const auto start = log.find("[[[Starting Corvane ");
  // A missing marker gives npos, which is larger than every position, so a missing middle marker
  // fails the comparison after it. The ASSERT on start and the EXPECT on exiting cover the two
  // ends.
  const auto options = log.find("[[[-reg ");
  const auto version = log.find("\r\n[[Corvane Version v3.26.52 ]]\r\n");
  const auto dialog = log.find("\r\n[[[Dialog CCorvaneDlg ");
  const auto exiting = log.find("[[[Exiting Corvane ");
  ASSERT_NE(start, std::string::npos) << log;
  EXPECT_LT(start, options);
  EXPECT_LT(options, version);
  EXPECT_LT(version, dialog);
  EXPECT_LT(dialog, exiting);
  EXPECT_NE(exiting, std::string::npos) << log;
  // The compliance scheme was looked up once and stored.
  EXPECT_TRUE(profile_->HasValue("Radio", "Compliance"));
  // The activated slot must be empty once the run has returned.
  EXPECT_EQ(sysdef::ModelInSlot(sysdef::kSlotActivated), nullptr) << "models are freed at exit";
}

// Shows the one box that matches as the window a person answers and presses
// Return on the keyboard once it is up; the script answers the rest.
class ReturnAnswersTheBox final : public ui::ScriptHook {
public:
  // Installs itself as the interaction hook on construction and keeps the previous hook, which the
  // destructor restores. The object must therefore outlive the run it answers.
  explicit ReturnAnswersTheBox(std::string match) : match_(std::move(match)), previous_(ui::SetInteractionHook(this)) {
    SetUnexpectedHandler([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
  }
  ~ReturnAnswersTheBox() override { ui::SetInteractionHook(previous_); }

  // Boxes whose text lacks match_ go to the script as usual; only the matching box is shown as a
  // real window.
  int MessageBox(const platform::MessageBoxRequest& request) override {
    if (request.text.find(match_) == std::string::npos) return ScriptHook::MessageBox(request);
    // Posted before the box is shown, so it runs once the box's modal loop pumps messages. It
    // captures the caption by value.
    ui::PostToUiThread([this, caption = request.caption] {
      // Runs in the box's own loop. A generous wait: the window system
      // activates a window when it gets to it.
      ui::PumpUntil([&] { return ui::user::ActiveWindowCaption() == caption; }, 10000);
      activeCaption = ui::user::ActiveWindowCaption();
      focused = ui::user::FocusedControlText();
      // If the box never became active or the key press fails, the box is closed instead so the
      // run cannot hang. The expectations on answer and activeCaption then report it.
      if (activeCaption != caption || !ui::user::PressKeyOnKeyboard(ui::VK_RETURN)) ui::user::CloseModalWindow();
    });
    // Blocks until the box closes, whether by Return or by the fallback close.
    answer = ui::ShowBoxWindow(request);
    return answer;
  }

  std::string activeCaption, focused;
  // Stays -1 unless a matching box was shown.
  int answer = -1;

private:
  std::string match_;
  ui::InteractionHook* previous_;
};

// A standard user database and a stored active system with an old version make the start-up raise
// the box that ReturnAnswersTheBox shows for real.
TEST_F(MainProgram, TheStartUpBoxTakesTheKeyboard) {
  Settle();
  platform::WriteFileAtomic(home_ + "/TavixIOUser.TVX", testsupport::userdb::StandardUserDbFiles().user);
  profile_->WriteString("TavixDCP", "CurrentSystem", "Modbus Default");
  profile_->WriteString("TavixDCP", "CurrentVersion", "20000101_000000");
  ReturnAnswersTheBox keyboard("Database contains an updated version of the Activated system");
  keyboard.ExpectDialog("Corvane (", [](ui::Dialog& d) { EXPECT_TRUE(ui::user::Click(d, kExitId)); });
  EXPECT_EQ(RunCorvane(""), 0);
  EXPECT_EQ(keyboard.activeCaption, "Corvane");
  EXPECT_EQ(keyboard.focused, "OK") << "the default button has the focus";
  EXPECT_EQ(keyboard.answer, platform::kIdOk) << "Return answered the box";
  // Empty only when every scripted expectation was consumed.
  EXPECT_TRUE(keyboard.Unused().empty());
}

// The program itself, as the run command starts it, answered by a UI script.
TEST(CorvaneProgram, FirstStartAsAChildProcess) {
  testsupport::TempFolder temp;
  const std::string home = temp.File("home");
  platform::WriteFileAtomic(temp.File("script.txt"),
                            "box User database has not been created => ok\ndialog Corvane ( => click 1\n");
  // Home, profile file and script come from the temporary folder, and "-sol" is the command-line
  // option. The run is bounded by the timeout given here, and timedOut reports whether it was hit.
  const platform::RunResult r =
      RunScriptedProgram({home, temp.File("Corvane.ini"), temp.File("script.txt"), "", "", {}, {"-sol"}}, 20000);
  ASSERT_EQ(r.startError, 0);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(platform::FileExists(home + "/TavixIOUser.TVX"));
  EXPECT_TRUE(platform::FolderExists(home + "/OSRFW"));
  // Compares only the first line: "ActiveSystem: ?\r\n" is exactly 17 characters.
  EXPECT_EQ(testsupport::ReadFileText(home + "/SystemsInfo.txt").substr(0, 17), "ActiveSystem: ?\r\n");
  const std::string log = testsupport::ReadFileText(home + "/corvane_debug.txt");
  EXPECT_NE(log.find("[[[-sol "), std::string::npos) << log;
  EXPECT_NE(log.find("[[[Exiting Corvane "), std::string::npos) << log;
}

TEST_F(MainProgram, ADateBefore2000EndsAtOnce) {
  Settle();
  // The fake clock starts before 2000 and is installed for the rest of the test. Only the date box
  // is expected, so any dialog the program opened would count as unexpected.
  testsupport::FakeClock clock(testsupport::FakeClock::Mode::Auto, 915148800 /* 1999-01-01 */);
  testsupport::ScopedClock scoped(clock);
  ui_.ExpectBox("Invalid system date (year < 2000)", platform::kIdOk);
  EXPECT_EQ(RunCorvane(""), 0);
}

TEST_F(MainProgram, RoleButtonsOpenTheirFeatureAndSettingsComeFromTheProfile) {
  // Profile values written before Create are the ones the dialog reads.
  Settle();
  profile_->WriteString("Comms", "System", "TavixV1");
  profile_->WriteString("Comms", "Device", "Host unit");
  profile_->WriteInt("Comms", "appearance", 1);
  CorvaneDlg dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.GetCaption(), "Corvane (Veltrane Host v1 - disconnected)");
  EXPECT_EQ(dlg.GetItemText(kUnitGroupId), "Veltrane Host v1");
  // Line speed, like the caption, follows from the system and device stored under "Comms".
  EXPECT_EQ(dlg.LineSpeed(), 57600u);
  EXPECT_FALSE(dlg.ActivatedGroupShown());
  EXPECT_EQ(dlg.TimerId(), kMainTimerId);
  EXPECT_FALSE(dlg.Item(3025).IsVisible()) << "no Clear Capture outside advanced mode";
  EXPECT_TRUE(dlg.Item(3006).IsEnabled());
  EXPECT_FALSE(dlg.Item(3028).IsEnabled());

  // "&Select control mode" offline: the modes without Kestrum; Cancel
  // keeps the mode in force (none).
  std::vector<std::string> offered;
  // Records each row the mode list offers, then cancels.
  ui_.ExpectDialog("Select Control Mode", [&](ui::Dialog& d) {
    for (int row = 0; row < d.ListBox(hostcfg::kControlModeList).GetCount(); ++row)
      offered.push_back(d.ListBox(hostcfg::kControlModeList).GetItemText(row));
    ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  // Both expectations are queued before the click, because clicking 3006 raises the offline
  // question and then the mode dialog.
  ui_.ExpectBox("You are currently not connected to a unit.\nDo you want to work Offline?", platform::kIdYes);
  // Set to 4 beforehand so the later check for 1 shows that the offline path rewrote it.
  sysdef::ReloadMask() = 4;
  dlg.ShowWindow(true);
  EXPECT_TRUE(ui::user::Click(dlg, 3006));
  EXPECT_EQ(offered, (std::vector<std::string>{"IVC MUX", "IVC PRO", "IVC 64", "Parallel Controller", "Modbus", "Elgal"}));
  EXPECT_EQ(sysdef::ControlModes().controlMode.load(), sysdef::kControlNone);
  EXPECT_EQ(sysdef::ReloadMask(), 1);
  EXPECT_EQ(sysdef::EditSource(), 1);
  // Offline now: no question, but the controller needs a control mode first.
  ui_.ExpectBox("You must specify the control mode\nbefore you can configure the controller.", platform::kIdOk);
  // Clicking 3020 with no control mode raises only the box queued just above.
  EXPECT_TRUE(ui::user::Click(dlg, 3020));
  // The work-offline flag is link state outside the dialog, so it is cleared before the test ends.
  devicelink::SetWorkOffline(false);
}

// A first start stores the scheme of the user's country; every country the
// catalogue has a scheme for is found from its locale.
TEST_F(MainProgram, FirstStartTakesTheSchemeOfTheLocalesCountry) {
  platform::CreateFolder(home_);
  // Creates an empty user database file before any dialog is built.
  std::ofstream(home_ + "/TavixIOUser.TVX");
  const struct {
    const char* locale;
    int scheme;
  } cases[] = {{"he_IL.UTF-8", 5}, {"en_AU.UTF-8", 1}, {"en_GB.UTF-8", 2}, {"en_US.UTF-8", 6},
               {"fr_CA.UTF-8", 7}, {"de_DE.UTF-8", 0}, {"C", 0}};
  // Deleting the stored scheme before each Create makes every case a first start. Both
  // "de_DE.UTF-8" and "C" are expected to give 0.
  for (const auto& c : cases) {
    setenv("LC_ALL", c.locale, 1);
    profile_->DeleteValue("Radio", "Compliance");
    CorvaneDlg dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(profile_->GetInt("Radio", "Compliance", -1), c.scheme) << c.locale;
  }
  // Clears LC_ALL so later tests run in the default locale.
  unsetenv("LC_ALL");
}

// "Configure Connection" opens the connection settings; the main dialog
// reads the section "Comms" back whatever the outcome, so OK applies the
// choice and Cancel undoes what the dialog changed at once.
TEST_F(MainProgram, ConfigureConnectionAppliesOkAndCancelRestoresTheStoredSettings) {
  Settle();
  CorvaneDlg dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.GetCaption(), "Corvane (Tavix Host v3 - disconnected)");
  // The script picks a family and a device and presses OK. The main dialog then re-reads "Comms",
  // which the following checks confirm in the profile, the caption, the link type and the line
  // speed.
  ui_.ExpectDialog("Connect a Device to your PC", [](ui::Dialog& d) {
    ASSERT_TRUE(ui::user::Click(d, unitsetup::kFamily3Id));
    ASSERT_TRUE(ui::user::Click(d, unitsetup::kDevice2Id));
    EXPECT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  ASSERT_TRUE(ui::user::Click(dlg, kConfigureConnectionId));
  EXPECT_EQ(profile_->GetString("Comms", "System"), "Twowire");
  EXPECT_EQ(profile_->GetString("Comms", "Device"), "RTU");
  EXPECT_EQ(dlg.GetCaption(), "Corvane (Two-wire RTU - disconnected)");
  EXPECT_EQ(devicelink::Link().linkType, devicelink::DeviceType::TwoWireRtu);
  EXPECT_EQ(dlg.LineSpeed(), 9600u);

  // Appearance, advanced mode and family are changed live in the dialog, then Cancel is pressed.
  // Re-reading "Comms" must bring back the stored values.
  ui_.ExpectDialog("Connect a Device to your PC", [](ui::Dialog& d) {
    ASSERT_TRUE(ui::user::Click(d, unitsetup::kAppearanceCustomerId));
    ASSERT_TRUE(ui::user::Click(d, unitsetup::kAdvancedOnId));
    ASSERT_TRUE(ui::user::Click(d, unitsetup::kFamilyFirstId));
    EXPECT_TRUE(ui::user::Click(d, ui::IDCANCEL));
  });
  ASSERT_TRUE(ui::user::Click(dlg, kConfigureConnectionId));
  EXPECT_EQ(dlg.GetCaption(), "Corvane (Two-wire RTU - disconnected)") << "the stored appearance again";
  EXPECT_EQ(devicelink::Comms().appearance, 0);
  EXPECT_FALSE(devicelink::Comms().advancedMode);
  EXPECT_EQ(devicelink::Comms().systemKind, devicelink::SystemKind::TwoWire);
}

TEST_F(MainProgram, AboutBoxWithoutAUnit) {
  // The parent is never created, and no unit is connected, so the unit line reports that it is
  // unavailable.
  CorvaneDlg parent;
  AboutDlg about(&parent);
  ASSERT_TRUE(about.Create());
  EXPECT_EQ(about.GetItemText(kAboutVersionId), "Corvane Version v3.26.52  ");
  EXPECT_EQ(about.GetItemText(kAboutUnitId), "(Unit version unavailable: it is not connected)");
  // Bounding the client height by twice the template height catches a layout that grows far beyond
  // its template.
  EXPECT_LT(about.GetClientRect().Height(), AboutDlg::MakeTemplate().height * 2);
  testsupport::CheckReadableScreenshot(about, "about_not_connected");
}

TEST_F(MainProgram, ScreenshotInEachDeviceFamily) {
  Settle();
  struct Family {
    const char* system;
    const char* device;
    const char* name;
  } families[] = {{"TavixV3", "Host unit", "main_tavix_v3_host"},  {"TavixV1", "Host unit", "main_tavix_v1_host"},
                  {"TavixV3", "Radio unit", "main_tavix_radio"},   {"Twowire", "Host unit", "main_twowire_host"},
                  {"Twowire", "RTU", "main_twowire_rtu"},          {"TavixV1", "Surveyor", "main_surveyor"}};
  // Advanced mode is on for every family, so controls shown only in advanced mode appear in the
  // screenshots and in the access-key check.
  profile_->WriteInt("Comms", "advanced", 1);
  for (const Family& f : families) {
    profile_->WriteString("Comms", "System", f.system);
    profile_->WriteString("Comms", "Device", f.device);
    CorvaneDlg dlg;
    ASSERT_TRUE(dlg.Create());
    // CheckReadableScreenshot returns the path of the file it wrote; the next line checks that the
    // file exists.
    const std::string file = testsupport::CheckReadableScreenshot(dlg, f.name);
    EXPECT_TRUE(platform::FileExists(file)) << f.name;
    ExpectDistinctAccessKeys(dlg, f.name);
  }
}

}  // namespace
