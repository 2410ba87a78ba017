// The configuration tool's timers and its steps of the automatic sequences
// the main program starts, on real widgets and real user databases, with
// the program's clock replaced: re-exporting a system, replacing a unit,
// importing a transcript, a fetched archive or a route table's transcript,
// and the step that ends a sequence.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "configdb/userdb/address_list_job.h"
#include "ioconfig/editor/window/io_config_dlg.h"
#include "ioconfig/editor/window/io_config_ids.h"
#include "sysdef/state/automation.h"
#include "tests/ioconfig/editor/editor_test_support.h"
#include "tests/ioconfig/editor/held_builder.h"
#include "tests/ioconfig/editor/recording_seams.h"
#include "tests/support/fake_clock.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/support/userdb/query.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace {

using namespace ioconfig;
using editortest::HeldBuilder;

class Sequences : public ::testing::Test {
protected:
  void SetUp() override {
    folder_.Build({editortest::Radio("Zeta", "MODBUS", 2), editortest::Radio("O'Neil", "IVC MUX", 1)});
  }

  // The stamp of a saved system, as the launcher keeps it.
  std::string Stamp(const std::string& name) {
    const std::string stamp = testsupport::QueryText(
        folder_.User(), "SELECT strftime('%Y%m%d_%H%M%S', LastModifyTime, 'localtime') FROM Systems WHERE SystemName = '" +
                            name + "'");
    folder_.CloseUser();
    return stamp;
  }

  // Runs the tool with the sequence set up, asked for `requested_`; `body`
  // runs in its window, which is expected to close by itself unless `leave`
  // says otherwise. `caption`: the window's title when it shows.
  void Run(const std::function<void(IoConfigDlg&)>& body, bool leave = false,
           const std::string& caption = "TavixIOConfig") {
    dlg_ = std::make_unique<IoConfigDlg>();
    dlg_->requestedName = requested_;
    if (builder_) {
      dlg_->Builder().SetBuilder(builder_);
    } else {
      dlg_->Builder().SetBuilder(nullptr);
    }
    dlg_->programVersion = "3.26.52";
    editortest::InstallRecorders(*dlg_, calls_);
    script_.ExpectDialog("Loading Systems", [](ui::Dialog&) {});
    script_.ExpectDialog(caption, [this, body, leave](ui::Dialog& d) {
      body(*dlg_);
      if (leave) {
        for (int i = 0; i < 3 && d.IsWindowVisible(); ++i) ui::user::Click(d, kExitButton);
      }
      if (d.IsWindowVisible()) {
        ADD_FAILURE() << "the window is still open";
        d.EndDialog(ui::IDCANCEL);
      }
    });
    dlg_->DoModal();
  }

  editortest::ProgramFolder folder_;
  testsupport::FakeClock clock_;
  testsupport::ScopedClock installed_{clock_};
  testsupport::ScriptedUi script_;
  std::shared_ptr<editortest::CallLog> calls_ = std::make_shared<editortest::CallLog>();
  std::shared_ptr<configdb::AddressListBuilder> builder_;
  std::string requested_;
  std::unique_ptr<IoConfigDlg> dlg_;
};

TEST_F(Sequences, ThePollTimerStartsTheSettleTimerOnceAndTimerIdsStepOnWhenRefused) {
  ui::SetTimerPolicy([](int id) { return id != kPollTimerAsk && id != kSettleTimerAsk; });
  script_.ExpectBox("Choose a system", ui::IDOK);
  Run(
      [&](IoConfigDlg& d) {
        EXPECT_EQ(d.PollTimer(), kPollTimerAsk + kTimerIdStep);
        d.FireTimer(d.PollTimer());
        EXPECT_EQ(d.PollTimer(), 0);
        const int settle = d.SettleTimer();
        EXPECT_EQ(settle, kSettleTimerAsk + kTimerIdStep);
        EXPECT_TRUE(d.HasTimer(settle));
        EXPECT_TRUE(d.Item(kEditButton).IsEnabled());
        EXPECT_TRUE(d.Item(kExitButton).IsEnabled());
        d.FireTimer(settle);
        EXPECT_FALSE(d.HasTimer(settle));
        EXPECT_EQ(d.SettleTimer(), 0);
        // The private message with no sequence does nothing.
        d.SendMessage(kWmAutomationStep);
        EXPECT_TRUE(d.IsWindowVisible());
      },
      true);
  ui::SetTimerPolicy(nullptr);
  EXPECT_EQ(sysdef::Automation().mode, sysdef::kAutoNone);
}

TEST_F(Sequences, AnAutoUpdateReexportsTheRequestedSystemOnceAndCloses) {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  automation.mode = sysdef::kAutoUpdateFiles;
  automation.step = 1;
  automation.flags = 0x80;  // the launcher reads mode and step afterwards
  const std::string stamp = Stamp("Zeta");
  requested_ = "Zeta";
  Run([&](IoConfigDlg& d) {
    ASSERT_NE(d.PollTimer(), 0);
    // Lists ready: the system is found and shown, and the same tick goes on
    // to save and export it.
    script_.ExpectDialog("Saving and Exporting", [](ui::Dialog&) {});
    d.FireTimer(d.PollTimer());
  });
  EXPECT_EQ(calls_->Of("export"), std::vector<std::string>{"export Zeta"});
  EXPECT_EQ(automation.mode, sysdef::kAutoUpdateFiles);
  EXPECT_EQ(automation.step, 4);
  EXPECT_TRUE(dlg_->reloadRequested[0]);
  EXPECT_EQ(dlg_->requestedVersion, stamp);
}

TEST_F(Sequences, AnAutoUpdateOfAMissingSystemFailsAndCloses) {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  automation.mode = sysdef::kAutoUpdateFiles;
  automation.step = 1;
  script_.ExpectBox("Couldn't find specified tavix system in the database.", ui::IDOK);
  Run([&](IoConfigDlg& d) { d.FireTimer(d.PollTimer()); });
  EXPECT_EQ(automation.step, 6);
  EXPECT_TRUE(calls_->Of("export").empty());
}

TEST_F(Sequences, ReplacingAUnitOpensTheSystemAndSaysWhatToDoOnce) {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  automation.mode = sysdef::kAutoReplaceUnit;
  automation.step = 0;
  automation.text = "7421000000000099";
  requested_ = "Zeta";
  Run(
      [&](IoConfigDlg& d) {
        // Waiting at step 0: the poll timer goes on.
        d.FireTimer(d.PollTimer());
        EXPECT_NE(d.PollTimer(), 0);
        EXPECT_FALSE(d.Item(kSystemTree).IsVisible());
        script_.ExpectDialog("Loading System", [](ui::Dialog&) {});
        script_.ExpectBox("Please select the unit to be replaced by unit 7421000000000099.\nThen right-click it with "
                          "the mouse and choose 'Replace ESN'.\nAuto Replace will assist you.",
                          ui::IDOK);
        automation.step = 1;
        d.FireTimer(d.PollTimer());
        EXPECT_EQ(automation.step, 2);
        EXPECT_TRUE(d.Item(kSystemTree).IsVisible());
        EXPECT_EQ(d.CurrentSystem(), "Zeta");
        // Step 2 is the Replace ESN command's: no second box.
        d.FireTimer(d.PollTimer());
        d.SendMessage(kWmAutomationStep);
      },
      true);
}

TEST_F(Sequences, ImportsOfATranscriptOnceTheListsAreReady) {
  struct Case {
    int mode;
    int step;
    int modeAfter;
    int stepAfter;
    bool textKept;
  } cases[] = {
      {sysdef::kAutoImportTranscript, 0, sysdef::kAutoNone, 0, false},
      {sysdef::kAutoAddRadioUnit, 0, sysdef::kAutoNone, 0, false},
      // A route table's transcript: mode 10, and the next step closes the tool.
      {sysdef::kAutoImportTranscript, 10, sysdef::kAutoLoadRouteTable, 11, true},
  };
  for (const Case& c : cases) {
    sysdef::AutomationRecord& automation = sysdef::Automation();
    automation = sysdef::AutomationRecord();
    automation.mode = c.mode;
    automation.step = c.step;
    automation.text = "/data/host {v3}.expv3";
    calls_->Clear();
    const bool closes = c.modeAfter == sysdef::kAutoLoadRouteTable;
    // Closing in mode 10 saves without asking.
    if (closes) script_.ExpectDialog("Saving System to database", [](ui::Dialog&) {});
    Run(
        [&](IoConfigDlg& d) {
          d.FireTimer(d.PollTimer());
          EXPECT_EQ(d.PollTimer(), 0);
          EXPECT_NE(d.SettleTimer(), 0);
        },
        !closes);
    EXPECT_EQ(calls_->Of("import"), std::vector<std::string>{"import /data/host {v3}.expv3|"}) << c.mode << "/" << c.step;
    EXPECT_EQ(automation.mode, c.modeAfter);
    EXPECT_EQ(automation.step, c.stepAfter);
    EXPECT_EQ(automation.text.empty(), !c.textKept);
  }
}

TEST_F(Sequences, AFetchedArchiveIsImportedBeforeTheListsAreReady) {
  struct Case {
    int importResult;
    int modeAfter;
    bool programHost;
  } cases[] = {
      {0, sysdef::kAutoActivateHostSystem, true},
      // A failed import is never programmed into the host.
      {-1, sysdef::kAutoNone, false},
  };
  for (const Case& c : cases) {
    sysdef::AutomationRecord& automation = sysdef::Automation();
    automation = sysdef::AutomationRecord();
    automation.mode = sysdef::kAutoImportHostArchive;
    automation.step = 0;
    automation.flags = 0x1 | sysdef::kAutoFlagProgramHost;
    automation.text = "/data/host.TVZ";
    calls_->Clear();
    calls_->importResult = c.importResult;
    auto held = std::make_shared<HeldBuilder>();
    builder_ = held;
    Run(
        [&](IoConfigDlg& d) {
          EXPECT_LT(d.Builder().State(), configdb::kAddressListFinished);
          d.FireTimer(d.PollTimer());
        },
        false, "Database: ");
    held->Release();
    EXPECT_EQ(calls_->Of("import"), std::vector<std::string>{"import /data/host.TVZ|"});
    EXPECT_EQ(automation.mode, c.modeAfter);
    EXPECT_EQ((automation.flags & sysdef::kAutoFlagProgramHost) != 0, c.programHost);
    dlg_.reset();
    builder_.reset();
  }
}

TEST_F(Sequences, AStepThatGoesOnWithAnAutoUpdate) {
  // An archive import whose step is followed by an auto update of the
  // requested system.
  sysdef::AutomationRecord& automation = sysdef::Automation();
  automation.mode = sysdef::kAutoImportHostArchive;
  automation.step = 0;
  automation.flags = 0x4 | 0x8;
  requested_ = "O'Neil";
  Run(
      [&](IoConfigDlg& d) {
        script_.ExpectDialog("Saving and Exporting", [](ui::Dialog&) {});
        d.FireTimer(d.PollTimer());
      },
      false, "Database: ");
  EXPECT_TRUE(calls_->Of("import").empty());
  EXPECT_EQ(calls_->Of("export"), std::vector<std::string>{"export O'Neil"});
  EXPECT_EQ(automation.mode, sysdef::kAutoNone);
  EXPECT_EQ(automation.flags & 0xC, 0u);
}

TEST_F(Sequences, AFinishedArchiveImportEndsWithTheNextStep) {
  sysdef::AutomationRecord& automation = sysdef::Automation();
  automation.mode = sysdef::kAutoActivateHostSystem;
  automation.flags = 0x1;
  Run([&](IoConfigDlg& d) {
    d.FireTimer(d.PollTimer());
    if (d.IsWindowVisible()) d.SendMessage(kWmAutomationStep);
  });
  EXPECT_EQ(automation.mode, sysdef::kAutoNone);
}

}  // namespace
