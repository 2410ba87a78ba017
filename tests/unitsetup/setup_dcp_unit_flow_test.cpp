// The setup dialog's data-collection face driven as a user would, over the
// loader's fixture system with a logger unit (a 776 platform in slot 1) and
// a simulated data-collection radio: the examination on opening asks for an
// update, and "&Update Cfg" programs the unit.
#include <gtest/gtest.h>

#include <memory>

#include "devicelink/link/connection.h"
#include "sysdef/state/model_slots.h"
#include "sysdef/model/system_compiler.h"
#include "tests/devicelink/link_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/simunit/sim_dcp_unit.h"
#include "tests/support/ui/scripted_ui.h"
#include "tests/sysdef/capture_fixture.h"
#include "ui/interaction.h"
#include "ui/user_input.h"
#include "unitsetup/capture/dcp_unit_config.h"
#include "unitsetup/capture/dcp_unit_cards.h"
#include "unitsetup/system/setup_dcp_dlg.h"

namespace unitsetup {
namespace {

constexpr const char* kLoggerEsn = "7420000000000050";

class SetupDcpUnitFlowTest : public devicelink::LinkTest {
protected:
  void SetUp() override {
    LinkTest::SetUp();
    // A reply may be slow on a loaded machine: a silent poll counts as the whole
    // wait only after a real tenth of a second.
    clock_.SetRealPollSlice(100);
    sysdeftest::FixtureSystemOptions options;
    options.moreUnits = {{"Logger.tavix", sysdeftest::JoinLines({"SYSDEF( FORMAT_0 )", "CARDEF( CARD_742 )",
                                                                  std::string("CRDESN( ") + kLoggerEsn + " )",
                                                                  "CARDEC( CARD_776, v0 )", "CARDEC( CARD_826, v0 )"})}};
    ASSERT_EQ(sysdeftest::CompileFixtureSystem(load_, options), sysdef::kLoaded);
    sysdef::SetCurrentSystemModel(&load_.model);
    record_ = capture::FindConnectedUnit(&load_.model, kLoggerEsn);
    ASSERT_NE(record_, nullptr);
    dcp_->SetCard(0, kLoggerEsn);
    dcp_->SetCard(1, "7760000000000051");
    dcp_->SetCard(2, "8260000000000052");
    dcp_->SetStructure(capture::DcpStructureImage(load_.model, *record_));
    dcp_->SetValueCrc("0000");  // the unit's values are not the system's
    unit_ = std::make_unique<testsupport::SimUnit>(testsupport::SimDialect::Radio().With(dcp_->Rules()));
    dcp_->Attach(*unit_);
    Open(*unit_, devicelink::DeviceType::DcpRadio);
    opening_.connectedEsn = [] { return std::string(kLoggerEsn); };
    opening_.unitVersion = "3.21";
  }
  void TearDown() override {
    sysdef::SetCurrentSystemModel(nullptr);
    LinkTest::TearDown();
  }

  testsupport::FakeClock clock_;
  testsupport::ScopedClock scoped_{clock_};
  testsupport::ScriptedUi script_;
  sysdeftest::Load load_;
  sysdef::UnitRecord* record_ = nullptr;
  std::shared_ptr<testsupport::SimDcpUnit> dcp_ = std::make_shared<testsupport::SimDcpUnit>();
  std::unique_ptr<testsupport::SimUnit> unit_;
  SetupDcpOpening opening_;
};

TEST_F(SetupDcpUnitFlowTest, ChangedValuesAskForAnUpdateThatProgramsTheUnit) {
  script_.ExpectBox("WARNING !\n\nConfig needs to be updated", ui::IDOK);
  script_.ExpectBox("Unit programmed properly.", ui::IDOK);
  bool enabledAfterExamination = false, enabledAfterUpdate = true;
  script_.ExpectDialog("Check Plug-in cards and Config for:  Logger", [&](ui::Dialog& d) {
    auto& dlg = static_cast<CSetupDCPDlg&>(d);
    EXPECT_EQ(dlg.GetItemText(CardTypeId(1)), "776   Data Collection Platform");
    EXPECT_EQ(dlg.GetItemText(CardStatusId(1)), "Correct");
    EXPECT_TRUE(ui::PumpUntil([&] { return !dlg.ExaminationPending(); }, 5000));
    enabledAfterExamination = dlg.Item(kSdUpdateCfg).IsEnabled();
    ui::user::Click(dlg, kSdUpdateCfg);
    enabledAfterUpdate = dlg.Item(kSdUpdateCfg).IsEnabled();
    dlg.EndDialog(ui::IDOK);
  });
  CSetupDCPDlg dlg(nullptr, opening_);
  dlg.DoModal();
  EXPECT_TRUE(enabledAfterExamination);
  EXPECT_FALSE(enabledAfterUpdate);
  EXPECT_EQ(dcp_->ValueBlocks(), 1);
  EXPECT_EQ(dcp_->ValueCrc(), capture::DcpValueCrcText(*record_));
  EXPECT_TRUE(script_.Unused().empty());
}

}  // namespace
}  // namespace unitsetup
