// End to end: the firmware manager runs a real radflash build from OSRFW,
// through the relay, against the simulated MSP430 loader on com3, after
// closing the device link's hold on that port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "platform/profile.h"
#include "tests/support/msp430bsl/msp430_bsl_sim.h"
#include "tests/support/own_processes.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"
#include "unitsetup/firmware_manager_dlg.h"

namespace unitsetup {
namespace {

// Copies the TavixRemote_v275 build from CORVANE_BIN_DIR into OSRFW, the same name under which the
// dialog lists it as Tavix Remote 2.75.
class FirmwareManagerRadflash : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("CORVANE_HOME", home_.Path().c_str(), 1);
    ::setenv("CORVANE_PORTS", ("3=" + line_.SlavePath()).c_str(), 1);
    // The loader answers from a thread of this process; a loaded machine
    // may answer late, which only stretches the programmer's waits.
    ::setenv("CORVANE_TIMEOUT_SCALE", "20", 1);
    std::filesystem::create_directories(home_.File("OSRFW"));
    const char* bin = std::getenv("CORVANE_BIN_DIR");
    std::filesystem::copy_file(std::string(bin ? bin : "") + "/TavixRemote_v275", home_.File("OSRFW/TavixRemote_v275"));
    profile_ = std::make_unique<platform::Profile>(home_.File("Corvane.ini"));
    platform::SetAppProfile(profile_.get());
    devicelink::ResetLinkState();
    devicelink::Comms() = devicelink::CommsSettings{};
  }
  // The test opens the link's port itself. Closing it and resetting link state here keeps a failed
  // test from leaving com3 held for the next one.
  void TearDown() override {
    devicelink::CommsClosePort();
    devicelink::ResetLinkState();
    for (const char* v : {"CORVANE_HOME", "CORVANE_PORTS", "CORVANE_TIMEOUT_SCALE"}) ::unsetenv(v);
    platform::SetAppProfile(nullptr);
  }

  testsupport::TempFolder home_;
  testsupport::PtyPair line_;
  std::unique_ptr<platform::Profile> profile_;
  testsupport::ScriptedUi script_;
};

TEST_F(FirmwareManagerRadflash, ProgramsTheLoaderOnCom3AfterTheLinkLetsGoOfIt) {
  // The simulated loader answers on the pseudo-terminal that CORVANE_PORTS maps to port 3.
  testsupport::Msp430BslSim loader(line_);
  devicelink::ConnectionSettings settings;
  // "COM3" in upper case still names port 3. The open must succeed (returns 0) before the dialog
  // is shown, so that it has a hold to release.
  settings.port = "COM3";
  devicelink::ApplyConnectionSettings(settings);
  ASSERT_EQ(devicelink::CommsOpenPort(9600), 0);
  ASSERT_TRUE(devicelink::CommsIsConnected());

  FirmwareManagerDlg dlg;
  dlg.portText = "com3";
  dlg.productText = "TavixRemote";
  // The dialog gets the link's state and, as checked after it closes, clears the flag once it has
  // freed the port.
  dlg.connected = devicelink::CommsIsConnected();
  script_.ExpectDialog("Corvane Firmware Manager", [&](ui::Dialog& d) {
    ASSERT_EQ(d.GetItemText(kFwFileHintId), "File = TavixRemote_v275.exe");
    ASSERT_TRUE(ui::user::Click(d, kFwProgramId));
    // Checked straight after the click: the port is already closed before any output of the run
    // has been pumped.
    EXPECT_FALSE(devicelink::CommsPortIsOpen()) << "the link closed the port for the programmer";
    // Up to two minutes, since the environment's timeout scale stretches the programmer's waits.
    ASSERT_TRUE(ui::PumpUntil([&] { return d.Item(kFwProgramId).IsEnabled(); }, 120000));
    ASSERT_TRUE(ui::user::Click(d, kFwExitId));
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // The loader is stopped before its counters are read.
  loader.Stop();
  const std::string log = dlg.LogText();
  EXPECT_NE(log.find("Programming succeeded!"), std::string::npos) << log;
  EXPECT_NE(log.find("Program Completed !!"), std::string::npos) << log;
  // One mass erase, and a loader baud of 38400, the speed the High setting passes.
  EXPECT_EQ(loader.MassErases(), 1);
  EXPECT_EQ(loader.LoaderBaud(), 38400u);
  // Read from the dialog object after DoModal, so it reflects what the run did to the flag.
  EXPECT_FALSE(dlg.connected);
  EXPECT_FALSE(std::filesystem::exists(home_.File("OSRFW/conrelay")));
  EXPECT_TRUE(testsupport::ProcessesRunningFrom(home_.File("OSRFW")).empty());
}

}  // namespace
}  // namespace unitsetup
