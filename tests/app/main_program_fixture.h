#pragma once
// The application run in-process over a temporary program folder and
// profile, with the interaction hook answering every question.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/shell_state.h"
#include "app/identification.h"
#include "devicelink/settings/comms_settings.h"
#include "devicelink/link/link_state.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "sysdef/state/activated_system.h"
#include "sysdef/state/automation.h"
#include "sysdef/state/control_mode.h"
#include "sysdef/model/system_compiler.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"

namespace app {

// The serial port the tests' units are reached on: COM7 names the unit's
// pseudo-terminal while the object lives.
constexpr int kUnitPort = 7;
// The port list's item for the unit's port, as a UI script chooses it.
inline std::string UnitPortItem(const std::string& path) { return "com" + std::to_string(kUnitPort) + " = " + path; }
class ScopedPorts {
public:
  explicit ScopedPorts(const std::string& path) {
    ::setenv("CORVANE_PORTS", (std::to_string(kUnitPort) + "=" + path).c_str(), 1);
  }
  ~ScopedPorts() { ::unsetenv("CORVANE_PORTS"); }
};

class MainProgram : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = temp_.File("home");
    setenv("CORVANE_HOME", home_.c_str(), 1);
    setenv("LANG", "en_AU.UTF-8", 1);
    profile_ = std::make_unique<platform::Profile>(temp_.File("Corvane.ini"));
    platform::SetAppProfile(profile_.get());
    devicelink::ResetLinkState();
    Shell() = ShellState{};
    devicelink::Comms() = devicelink::CommsSettings{};
    sysdef::Activated() = sysdef::ActivatedSystem{};
    sysdef::Automation() = sysdef::AutomationRecord{};
    sysdef::ResetEditTargets();
    Shell().programFolder = home_;
    Identified() = devicelink::UnitIdentity{};
    sysdef::SetControlMode(sysdef::kControlNone);
  }
  void TearDown() override {
    platform::SetAppProfile(nullptr);
    unsetenv("CORVANE_HOME");
    sysdef::DeleteAllModels();
  }
  // A program folder in which the first-start questions are already settled.
  void Settle() {
    platform::CreateFolder(home_);
    std::ofstream(home_ + "/TavixIOUser.TVX");
    profile_->WriteInt("Radio", "Compliance", 0);
  }
  testsupport::TempFolder temp_;
  std::string home_;
  std::unique_ptr<platform::Profile> profile_;
  testsupport::ScriptedUi ui_;
};

}  // namespace app
