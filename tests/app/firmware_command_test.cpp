// The main dialog's "&Firmware" button as a user meets it: the firmware
// manager opens over the main dialog, idle, then programs the simulated
// MSP430 loader on com3 with a real radflash build from OSRFW.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/corvane_dlg.h"
#include "tests/app/main_program_fixture.h"
#include "tests/support/msp430bsl/msp430_bsl_sim.h"
#include "tests/support/own_processes.h"
#include "tests/support/pty_pair.h"
#include "ui/interaction.h"
#include "ui/user_input.h"
#include "unitsetup/firmware_manager_dlg.h"

namespace app {
namespace {

// The loader simulator answers on the slave end of a pseudo-terminal, and CORVANE_PORTS maps port
// 3 to that slave. The profile's Comms Port of 3 then makes the firmware manager select it, so its
// list item reads "com3 = <slave path> ".
TEST_F(MainProgram, FirmwareButtonOpensTheFirmwareManagerAndProgramsTheLoaderOnCom3) {
  Settle();
  testsupport::PtyPair line;
  testsupport::Msp430BslSim loader(line);
  ::setenv("CORVANE_PORTS", ("3=" + line.SlavePath()).c_str(), 1);
  ::setenv("CORVANE_TIMEOUT_SCALE", "20", 1);
  profile_->WriteInt("Comms", "Port", 3);
  const std::string osrfw = home_ + "/OSRFW";
  std::filesystem::create_directories(osrfw);
  std::filesystem::copy_file(std::string(std::getenv("CORVANE_BIN_DIR")) + "/TavixRemote_v275", osrfw + "/TavixRemote_v275");

  // The port list names COM3 with its device.
  const std::string portItem = "com3 = " + line.SlavePath() + " ";
  CorvaneDlg dlg;
  ASSERT_TRUE(dlg.Create());
  std::string log;
  ui_.ExpectDialog("Corvane Firmware Manager", [&](ui::Dialog& d) {
    EXPECT_EQ(d.Template().id, unitsetup::kFirmwareManagerDlgId);
    EXPECT_EQ(d.Combo(unitsetup::kFwPortListId).GetItemText(d.Combo(unitsetup::kFwPortListId).GetCurSel()), portItem);
    EXPECT_EQ(d.GetItemText(unitsetup::kFwFileHintId), "File = TavixRemote_v275.exe");
    testsupport::CheckReadableScreenshot(d, "main_firmware_idle");
    ASSERT_TRUE(ui::user::Click(d, unitsetup::kFwProgramId));
    const auto& fw = static_cast<unitsetup::FirmwareManagerDlg&>(d);
    ASSERT_TRUE(ui::PumpUntil([&] { return fw.LogText().find("Establishing comms on com3") != std::string::npos; }, 60000))
        << fw.LogText();
    EXPECT_TRUE(d.Item(unitsetup::kFwStopId).IsEnabled());
    testsupport::CheckReadableScreenshot(d, "main_firmware_running");
    ASSERT_TRUE(ui::PumpUntil([&] { return d.Item(unitsetup::kFwProgramId).IsEnabled(); }, 120000));
    // The log is copied before Exit so the checks can read it after the dialog has closed.
    log = fw.LogText();
    ASSERT_TRUE(ui::user::Click(d, unitsetup::kFwExitId));
  });
  ASSERT_TRUE(ui::user::Click(dlg, kFirmwareId));
  // The simulator is stopped before its erase count is read.
  loader.Stop();
  ::unsetenv("CORVANE_PORTS");
  ::unsetenv("CORVANE_TIMEOUT_SCALE");
  // One mass erase is expected, and no "conrelay" or running process is left in OSRFW. The
  // profile's OstranaLabs Port keeps the exact list item text.
  EXPECT_NE(log.find("Programming succeeded!"), std::string::npos) << log;
  EXPECT_EQ(loader.MassErases(), 1);
  EXPECT_FALSE(std::filesystem::exists(osrfw + "/conrelay"));
  EXPECT_TRUE(testsupport::ProcessesRunningFrom(osrfw).empty());
  EXPECT_EQ(profile_->GetString("OstranaLabs", "Port"), portItem);
}

}  // namespace
}  // namespace app
